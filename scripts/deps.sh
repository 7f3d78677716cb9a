#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by main.sh and test.sh; safe to run again (quick when all is there).
set -euo pipefail

DORV_PACKAGES=(
    build-essential cmake pkg-config git
    dpf-source libstb-dev
    libgl-dev libx11-dev libxext-dev libxrandr-dev libxcursor-dev
    libsndfile1-dev
    librtaudio-dev libjack-jackd2-dev libasound2-dev jackd2
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils
    clang-14 libclang-rt-14-dev
    nodejs npm
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine wine64
    ardour
)

dorv_missing_packages() {
    local p
    for p in "${DORV_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$p"
    done
}

dorv_install_packages() {
    local missing
    missing=$(dorv_missing_packages)
    # Node and npm may come from elsewhere than Debian: accept them when on PATH.
    if command -v node >/dev/null && command -v npm >/dev/null; then
        missing=$(echo "$missing" | grep -vxE 'nodejs|npm' || true)
    fi
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: $(echo $missing)"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# The npm packages the build embeds (the editor's fonts), installed exactly as
# package-lock.json pins them when node_modules is missing or older than the lock.
dorv_node_modules() {
    local stamp="$DORV_ROOT/node_modules/.package-lock.json"
    if [ ! -f "$stamp" ] || [ "$DORV_ROOT/package-lock.json" -nt "$stamp" ]; then
        (cd "$DORV_ROOT" && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

# Configures (once) and builds one build folder: dorv_build DIR [cmake options...]
dorv_build() {
    local dir=$1
    shift
    dorv_node_modules
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$DORV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$dir" -j "$(nproc)"
}

DORV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
