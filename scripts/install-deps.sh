#!/usr/bin/env bash
# Installs the Debian packages that building and testing Quillon need, when any is missing.
set -euo pipefail
packages=(
    cmake g++ pkg-config ninja-build clang-format
    qt6-base-dev libqt6svg6
    libgtest-dev libgmock-dev libbenchmark-dev
    libzip-dev zip libsqlite3-dev libsodium-dev libicu-dev
    libxcb1-dev libxcb-ewmh-dev
    xvfb xauth x11-utils openbox shared-mime-info desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
