#!/usr/bin/env bash
# The packages of build/ (cpack): the .deb passes lintian without an error,
# installs system-wide with dpkg, where our own host finds dorv.clap in
# /usr/lib/clap and the installed dorv-render renders with it, and purges
# again without a trace; the .tar.gz's install.sh installs into ~/.clap,
# ~/.vst3 and ~/.lv2 and uninstalls again. Called by test.sh (which installs dpkg-dev,
# file and lintian); runs on its own as well. Installing needs root or sudo,
# and stops when a dorv package is installed already.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

echo "== packages"
dorv_build build "${DORV_TEST_OPTIONS[@]}" >/dev/null
version=$(dorv_version build)
out=$(cd build && cpack 2>&1) || { echo "$out"; exit 1; }
deb=build/dorv_${version}_amd64.deb
tgz=build/dorv-${version}-linux-x86_64.tar.gz
lintian --fail-on error "$deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "$deb is not version $version"; exit 1; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dorv-package.XXXXXX")
installed=0
cleanup() {
    [ "$installed" -eq 1 ] && $sudo dpkg --purge dorv >/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home"
build/dorv-drums "$scratch/drums.wav"
build/dorv-render --plugin build/dorv.clap --preset Laser "$scratch/drums.wav" "$scratch/built.wav"

# The archive, for the user's folders.
tar -xzf "$tgz" -C "$scratch"
unpacked=$scratch/dorv-${version}-linux-x86_64
HOME=$scratch/home "$unpacked/install.sh" >/dev/null
for f in .clap/dorv.clap .vst3/dorv.vst3/Contents/x86_64-linux/dorv.so .lv2/dorv.lv2/dorv.so; do
    [ -f "$scratch/home/$f" ] || { echo "install.sh did not install ~/$f"; exit 1; }
done
loaded=$(env -u CLAP_PATH HOME="$scratch/home" build/dorv-render --verbose --preset Laser \
    "$scratch/drums.wav" "$scratch/user.wav" 2>&1)
[ "$loaded" = "dorv-render: loaded $scratch/home/.clap/dorv.clap" ] || { echo "$loaded"; exit 1; }
cmp "$scratch/built.wav" "$scratch/user.wav"
HOME=$scratch/home "$unpacked/install.sh" --uninstall >/dev/null
[ -z "$(find "$scratch/home" -type f)" ] ||
    { echo "install.sh --uninstall left files behind"; exit 1; }

# The Debian package, system-wide.
if dpkg-query -W -f='${Status}' dorv 2>/dev/null | grep -q 'ok installed'; then
    echo "A dorv package is installed already: not replacing it."
    exit 1
fi
paths=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||')
before=$(for p in $paths; do [ -e "$p" ] && echo "$p"; done || true)
for _ in $(seq 30); do  # another apt or dpkg may hold the lock for a while
    if out=$($sudo dpkg -i "$deb" 2>&1); then break; fi
    echo "$out" | grep -q 'lock' || { echo "$out"; exit 1; }
    sleep 2
done
installed=1
dpkg-query -W -f='${Status}' dorv | grep -q 'ok installed'
[ "$(/usr/bin/dorv-render --version)" = "dorv-render $version" ]
[ "$(/usr/bin/dorv-view --version)" = "dorv-view $version" ]
for tool in dorv-render dorv-view; do
    zgrep -q "\"Dorv $version\"" "/usr/share/man/man1/$tool.1.gz"
done
# With no CLAP_PATH and an empty home, the search comes to /usr/lib/clap.
loaded=$(cd "$scratch" && env -u CLAP_PATH HOME="$scratch/home" /usr/bin/dorv-render --verbose \
    --preset Laser drums.wav system.wav 2>&1)
[ "$loaded" = "dorv-render: loaded /usr/lib/clap/dorv.clap" ] || { echo "$loaded"; exit 1; }
cmp "$scratch/built.wav" "$scratch/system.wav"
$sudo dpkg --purge dorv >/dev/null
installed=0
left=$(for p in $paths; do [ -e "$p" ] && echo "$p"; done || true)
if [ "$left" != "$before" ]; then
    echo "dpkg --purge dorv left behind:"
    comm -13 <(echo "$before") <(echo "$left")
    exit 1
fi
echo "packages: $deb (lintian: no error), $tgz"
