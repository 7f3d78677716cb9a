#!/usr/bin/env bash
# Makes docs/dorv.png, the picture at the top of the README: the editor in
# dorv-view with the demo drums playing through the factory preset "Laser",
# photographed by the editor's own snapshot mode. The audio advances 1/60 s a
# frame, so the same build draws the same picture; run it again when the look
# changes.
#
#   scripts/picture.sh [BUILD_DIR]   (default build; its tools built first)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

build=${1:-build}
dorv_build_tools "$build" dorv-drums dorv-view
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dorv-picture.XXXXXX")
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
dorv_x_display 151 180

"$build/dorv-drums" "$scratch/drums.wav"
# Frame 70 shows the drums 1.15 s in, while the sweep of the hit before falls.
"$build/tools/viewer/dorv-view" --plugin "$build/dorv.clap" --preset Laser \
    --play "$scratch/drums.wav" --frames 70 --shot docs/dorv.png
echo "Wrote docs/dorv.png ($(($(stat -c %s docs/dorv.png) / 1024)) KB)"
