#!/usr/bin/env bash
# Configures and builds Quillon in build/ (installing missing packages first). Arguments are
# further CMake settings (scripts/test.sh passes -DQUILLON_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DQUILLON_WERROR=OFF "$@" >/dev/null
cmake --build build -j"$(nproc)"
