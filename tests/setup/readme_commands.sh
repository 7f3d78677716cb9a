#!/usr/bin/env bash
# Runs the command blocks of README.md (lines indented by four spaces or more,
# a line ending in a backslash continued on the next) as a reader would on a fresh clone: a copy of the files git tracks, with the
# fonts of `npm ci` linked in. Configure commands run there as written; builds,
# test runs and packaging are slow, so their configure lines stand for them
# (scripts are checked for syntax); tool commands run as written in a scratch
# folder whose build/ is this build, which is also where CLAP_PATH points (as
# ~/.clap would after ./scripts/main.sh).
#
#   readme_commands.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dorv-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
clone=$scratch/clone
run=$scratch/run
mkdir -p "$clone" "$run"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && tar --null -T - -cf -) | tar -xf - -C "$clone"
ln -s "$source_dir/node_modules" "$clone/node_modules"
ln -s "$build_dir" "$run/build"
export CLAP_PATH=$build_dir

failed=0
check() {  # check WHERE COMMAND: runs COMMAND with bash in WHERE
    local log
    if ! log=$(cd "$1" && bash -c "$2" 2>&1); then
        echo "FAILED: $2"
        echo "$log" | tail -20
        failed=1
    else
        echo "ok: $2"
    fi
}

while IFS= read -r line; do
    # A line may chain commands with &&; each is judged on its own.
    while IFS= read -r command; do
        command=$(echo "$command" | sed -E 's/^ +//; s/ +$//; s/ +#.*$//')
        [ -z "$command" ] && continue
        case "$command" in
            "cmake -S "*) check "$clone" "$command >/dev/null" ;;
            "cmake --build "* | "ctest "* | "cpack"* | "npm ci"* | "sudo "*) echo "configure only: $command" ;;
            ./scripts/*)
                script=${command%% *}
                check "$clone" "test -x $script && bash -n $script" ;;
            build/bench/*) check "$run" "test -x ${command%% *}" ;;
            "taskset -c "*)  # a benchmark pinned to a core: as long as any
                pinned=${command#taskset -c * }
                check "$run" "test -x ${pinned%% *}" ;;
            *) check "$run" "$command" ;;
        esac
    done < <(echo "$line" | sed 's/ && /\n/g')
done < <(grep -E '^ {4,}[^ ]' "$clone/README.md" | sed -e ':a' -e '/\\$/N; s/\\\n *//; ta')
exit "$failed"
