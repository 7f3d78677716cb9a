#!/bin/sh
# Installs the Dorv plug-ins beside this script for the current user:
# dorv.clap into ~/.clap, each .vst3 bundle into ~/.vst3, each .lv2 bundle
# into ~/.lv2, where hosts look. A bundle is replaced whole.
#   ./install.sh             install
#   ./install.sh --uninstall remove them again
set -eu
here=$(cd "$(dirname "$0")" && pwd)
uninstall=0
case "${1:-}" in
    "") ;;
    --uninstall) uninstall=1 ;;
    *) echo "usage: ./install.sh [--uninstall]" >&2; exit 2 ;;
esac

for item in "$here"/*.clap "$here"/*.vst3 "$here"/*.lv2; do
    [ -e "$item" ] || continue
    name=$(basename "$item")
    folder="$HOME/.${name##*.}"
    if [ "$uninstall" -eq 1 ]; then
        rm -rf "${folder:?}/$name"
        echo "Removed $folder/$name"
        continue
    fi
    mkdir -p "$folder"
    rm -rf "$folder/$name.new"
    cp -R "$item" "$folder/$name.new"
    rm -rf "${folder:?}/$name"
    mv "$folder/$name.new" "$folder/$name"
    echo "Installed $folder/$name"
done
