#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Sourced by main.sh and test.sh; safe to run again (quick when all is there).
set -euo pipefail

# What building and running Dorv need: all that ./scripts/main.sh installs.
DORV_BUILD_PACKAGES=(
    build-essential cmake pkg-config git
    dpf-source libstb-dev
    libgl-dev libx11-dev libxext-dev libxrandr-dev libxcursor-dev
    libsndfile1-dev
    librtaudio-dev libjack-jackd2-dev libasound2-dev
    nodejs npm
    lv2-dev
)

# What only the tests, benchmarks, packages and pictures need: ./scripts/test.sh
# installs these as well.
DORV_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils libxtst-dev
    clang-14 libclang-rt-14-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine wine64
    ardour
    file lintian jq
    liblilv-dev lilv-utils sordi jalv jackd2 imagemagick
    openbox wmctrl xdotool qtractor lv2file
)

# dorv_packages build|test: the packages a script needs (test: both lists).
dorv_packages() {
    printf '%s\n' "${DORV_BUILD_PACKAGES[@]}"
    [ "$1" = test ] && printf '%s\n' "${DORV_TEST_PACKAGES[@]}"
    return 0
}

# dorv_missing_packages build|test
dorv_missing_packages() {
    local p
    for p in $(dorv_packages "$1"); do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
            echo "$p"
    done
}

# dorv_install_packages build|test
dorv_install_packages() {
    local missing
    missing=$(dorv_missing_packages "$1")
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

# build/ as main.sh makes it (the plug-ins and tools) and as test.sh makes it
# (with the tests and benchmarks, which need the test packages).
DORV_MAIN_OPTIONS=(-DKIT_BUILD_TESTS=OFF -DKIT_BUILD_BENCH=OFF)
DORV_TEST_OPTIONS=(-DKIT_BUILD_TESTS=ON -DKIT_BUILD_BENCH=ON)

# Builds DIR for the demo and the picture: configured as main.sh does when it
# is new, then only the plug-in and the given tools are brought up to date.
dorv_build_tools() {
    local dir=$1
    shift
    [ -f "$dir/CMakeCache.txt" ] || dorv_build "$dir" "${DORV_MAIN_OPTIONS[@]}" >/dev/null
    cmake --build "$dir" -j "$DORV_JOBS" --target dorv "$@" >/dev/null
}

# Configures and builds one build folder: dorv_build DIR [cmake options...]. It
# configures again only when the options differ from the folder's last ones.
# Our own code builds with -Werror here; a later option may change the build type.
dorv_build() {
    local dir=$1
    shift
    dorv_node_modules
    local options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_WERROR=ON "$@")
    if [ ! -f "$dir/CMakeCache.txt" ] ||
        [ "$(cat "$dir/.dorv-options" 2>/dev/null)" != "${options[*]}" ]; then
        cmake -S "$DORV_ROOT" -B "$dir" "${options[@]}"
        echo "${options[*]}" >"$dir/.dorv-options"
    fi
    cmake --build "$dir" -j "$DORV_JOBS"
}

# The project version a configured build folder holds: dorv_version DIR
dorv_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# Starts a private X server on the first free display of FIRST..LAST when
# DISPLAY is unset (editor tests and snapshots need one); its process id is
# left in xvfb_pid for the caller to stop.
xvfb_pid=""
dorv_x_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local n
    for n in $(seq "$1" "$2"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        return 0
    done
}

# Parallel jobs for builds and test runs (DORV_JOBS, else one per core).
DORV_JOBS=${DORV_JOBS:-$(nproc)}

DORV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
