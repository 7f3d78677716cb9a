#!/usr/bin/env bash
# Renders the demo into demo/: a synthesised drum pattern, and that pattern
# through three of Dorv's factory presets.
# Usage: scripts/demo.sh [BUILD_DIR]   (default build; its tools built first, quick when up to date)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

build=${1:-build}
dorv_build_tools "$build" dorv-drums dorv-render
mkdir -p demo

"$build/dorv-drums" demo/drums.wav
echo "Demo in $DORV_ROOT/demo:"
echo "  demo/drums.wav (the dry pattern)"
for preset in "Laser" "Kick Zap" "Pew Pew"; do
    out="demo/$(echo "$preset" | tr 'A-Z ' 'a-z-').wav"
    "$build/dorv-render" --plugin "$build/dorv.clap" --preset "$preset" demo/drums.wav "$out"
    echo "  $out (\"$preset\")"
done
