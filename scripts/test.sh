#!/usr/bin/env bash
# Builds Quillon with its tests and benchmarks and runs every test. Needs no display: the tests
# run on Qt's offscreen platform, and those that need an X server get a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

xvfb_pid=""
if command -v Xvfb >/dev/null 2>&1; then
    for n in $(seq 90 130); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: the server must not restart (and refuse connections) when its last client leaves.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        export QUILLON_TEST_DISPLAY=":$n"
        break
    done
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

cd build
ctest -j"$(nproc)" --output-on-failure --timeout 300
