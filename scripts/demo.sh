#!/usr/bin/env bash
# Renders the demo into demo/: a synthesised drum pattern, and that pattern
# through three of Dorv's factory presets.
# Usage: scripts/demo.sh [BUILD_DIR]   (default build; built first, quick when up to date)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

build=${1:-build}
dorv_build "$build" >/dev/null
mkdir -p demo

"$build/dorv-drums" demo/drums.wav
render() {
    local out=$1
    shift
    "$build/dorv-render" --plugin "$build/dorv.clap" "$@" demo/drums.wav "demo/$out"
}
render laser.wav --set amount=100 --set frequency=900 --set pinch=85 --set direction=down \
    --set hits_only=off --set sensitivity=50 --set mix=100 --set delta=off
render kick-zap.wav --set amount=60 --set frequency=180 --set pinch=60 --set direction=down \
    --set hits_only=on --set sensitivity=45 --set mix=100 --set delta=off
render pew-pew.wav --set amount=80 --set frequency=1500 --set pinch=95 --set direction=down \
    --set hits_only=on --set sensitivity=55 --set mix=100 --set delta=off

echo "Demo in $DORV_ROOT/demo:"
for f in drums laser kick-zap pew-pew; do echo "  demo/$f.wav"; done
