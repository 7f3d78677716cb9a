#!/usr/bin/env bash
# Builds Dorv, installs dorv.clap into ~/.clap and renders a demo into demo/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
cd "$DORV_ROOT"

dorv_install_packages
dorv_build build
mkdir -p "$HOME/.clap"
install -m 755 build/dorv.clap "$HOME/.clap/dorv.clap"
echo "Installed $HOME/.clap/dorv.clap"
if [ -x scripts/demo.sh ]; then scripts/demo.sh build; fi
