#!/usr/bin/env bash
# Builds Dorv, installs dorv.clap into ~/.clap and dorv.vst3 into ~/.vst3, and
# renders a demo into demo/. Installs only what building and running need.
#
#   scripts/main.sh                    build, install, demo
#   scripts/main.sh --print-packages   list the Debian packages it installs when missing
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

case "${1:-}" in
    "") ;;
    --print-packages) dorv_packages build; exit 0 ;;
    *) echo "usage: scripts/main.sh [--print-packages]" >&2; exit 2 ;;
esac

dorv_install_packages build
dorv_build build "${DORV_MAIN_OPTIONS[@]}"
mkdir -p "$HOME/.clap"
install -m 755 build/dorv.clap "$HOME/.clap/dorv.clap"
echo "Installed $HOME/.clap/dorv.clap"
# The bundle is replaced whole, so no file of an older build stays inside.
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/dorv.vst3.new"
cp -r build/dorv.vst3 "$HOME/.vst3/dorv.vst3.new"
rm -rf "$HOME/.vst3/dorv.vst3"
mv "$HOME/.vst3/dorv.vst3.new" "$HOME/.vst3/dorv.vst3"
echo "Installed $HOME/.vst3/dorv.vst3"
if [ -x scripts/demo.sh ]; then scripts/demo.sh build; fi
