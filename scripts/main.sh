#!/usr/bin/env bash
# Builds Dorv, installs dorv.clap into ~/.clap, dorv.vst3 into ~/.vst3 and
# dorv.lv2 into ~/.lv2, and renders a demo into demo/. Installs only what
# building and running need.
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
# A bundle is replaced whole, so no file of an older build stays inside.
install_bundle() {  # install_bundle BUNDLE FOLDER
    local target=$2/$(basename "$1")
    mkdir -p "$2"
    rm -rf "$target.new"
    cp -r "$1" "$target.new"
    rm -rf "$target"
    mv "$target.new" "$target"
    echo "Installed $target"
}
install_bundle build/dorv.vst3 "$HOME/.vst3"
install_bundle build/dorv.lv2 "$HOME/.lv2"
if [ -x scripts/demo.sh ]; then scripts/demo.sh build; fi
