#!/usr/bin/env bash
# ./scripts/main.sh installs no package that only the test run needs: what it
# would install (--print-packages) shares nothing with the test-only list,
# and ./scripts/test.sh installs both.
#
#   main_packages.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/deps.sh"
main=$("$1/scripts/main.sh" --print-packages | sort)
test_only=$(printf '%s\n' "${DORV_TEST_PACKAGES[@]}" | sort)
all=$("$1/scripts/test.sh" --print-packages | sort)
[ -n "$main" ] || { echo "main.sh lists no package"; exit 1; }
both=$(comm -12 <(echo "$main") <(echo "$test_only"))
if [ -n "$both" ]; then
    echo "main.sh would install test-only packages:" $both
    exit 1
fi
missing=$(comm -23 <(sort -u <<<"$main"$'\n'"$test_only") <(echo "$all"))
[ -z "$missing" ] || { echo "test.sh would not install:" $missing; exit 1; }
echo "main.sh installs" $main
