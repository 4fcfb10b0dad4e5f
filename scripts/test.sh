#!/usr/bin/env bash
# Builds Quillon with its tests and benchmarks and runs every test. Needs no display: the tests
# run on Qt's offscreen platform, and those that need an X server get a private Xvfb with the
# openbox window manager.
#
#   bash scripts/test.sh              the normal build in build/
#   bash scripts/test.sh --sanitize   a build with AddressSanitizer and UndefinedBehaviorSanitizer
#                                     in build-asan/; any report fails its test
#
# QUILLON_TEST_JOBS sets how many tests run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
case "${1:-}" in
    "") ;;
    --sanitize) sanitize=1 ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

if [ "$sanitize" -eq 0 ]; then
    # Warnings fail the build here.
    bash scripts/build.sh -DQUILLON_WERROR=ON
    build_dir=build
else
    bash scripts/install-deps.sh
    build_dir=build-asan
    launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON \
        -DQUILLON_BENCH=OFF -DQUILLON_WERROR=ON "${launcher[@]}" >/dev/null
    cmake --build "$build_dir" -j"$(nproc)"
    # Every report stops the program with a failure; leaks are looked for at every exit, apart
    # from those inside the system libraries that the suppression file names. The dynamic TLS of
    # loaded modules (the image plugins') is left out of the leak checker's roots: GCC 12's checker
    # misreads such a block where glibc puts it 16 bytes into a page and crashes at exit, failing
    # a passing test by where the heap happened to put it.
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi

# The private X server and its window manager end with this script, however it ends.
xvfb_pid=""
wm_pid=""
stop_servers() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    return 0
}
trap stop_servers EXIT
if command -v Xvfb >/dev/null 2>&1; then
    # The server picks a free display itself and writes its number once it accepts clients, so
    # runs side by side never share one. -noreset: it must not restart when its last client leaves.
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" \
        >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$display_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -s "$display_file" ]; then
        export QUILLON_TEST_DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    else
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    rm -f "$display_file"
fi
# A reparenting window manager on that server, as every desktop has: frames, focus and placement
# are tried as users meet them.
if [ -n "$xvfb_pid" ] && command -v openbox >/dev/null 2>&1; then
    DISPLAY="$QUILLON_TEST_DISPLAY" openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    # The manager names its check window on the root window once it is running.
    for _ in $(seq 1 50); do
        DISPLAY="$QUILLON_TEST_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null \
            | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
fi

cd "$build_dir"
ctest -j"${QUILLON_TEST_JOBS:-$(nproc)}" --output-on-failure --timeout 300
