#!/usr/bin/env bash
# The LV2 bundle as hosts and validators read it: dorv.so exports only the
# two LV2 entry points, sord_validate finds nothing wrong with its Turtle
# against the LV2 specification Debian installs, and lv2info lists the
# plug-in, its controls and the fifteen factory presets.
#
# Usage: bundle_test.sh BUNDLE   (exit 77: sordi or lilv-utils is not installed)
set -euo pipefail

bundle=$1
lv2_data=/usr/lib/lv2
for tool in sord_validate lv2info nm; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() {
    echo "FAIL: $*"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exports=$(nm -D --defined-only "$bundle/dorv.so" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "lv2_descriptor lv2ui_descriptor " ] || fail "dorv.so exports: $exports"

# The LV2 specification's own bundles: every one without a plug-in binary.
schemas=()
for dir in "$lv2_data"/*.lv2; do
    compgen -G "$dir/*.so" >/dev/null || schemas+=("$dir"/*.ttl)
done
sord_validate "${schemas[@]}" "$bundle"/*.ttl >"$work/sord_validate.log" 2>&1 ||
    { cat "$work/sord_validate.log"; fail "sord_validate"; }

# lv2info reads the bundle from a folder of its own, next to the LV2 specification.
mkdir "$work/lv2"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/dorv.lv2"
info=$(LV2_PATH="$work/lv2:$lv2_data" lv2info https://tolvo.audio/dorv 2>&1)
# Checks on the output as one line, so a pattern may span lines.
flat=$(tr '\n\t' '  ' <<<"$info")
expect() {
    grep -qE "$1" <<<"$flat" || { echo "$info"; fail "lv2info shows no \"$1\""; }
}
expect 'Name: +Dorv +Class: +Filter Plugin +Author: +Tolvo'
expect 'Has latency:\s+yes, reported by port 12'
expect 'https://tolvo.audio/dorv#ui'
expect 'Required Features: http://lv2plug.in/ns/ext/urid#map +Optional'
expect 'Extension Data:\s+http://lv2plug.in/ns/ext/state#interface'
controls=$(grep -cE '^\s+Symbol:\s+(amount|frequency|pinch|direction|hits_only|sensitivity|mix|delta)$' <<<"$info")
[ "$controls" = 8 ] || fail "lv2info lists $controls of the eight controls"
expect 'Symbol: +frequency +Name: +Frequency +Minimum: +20.000000 +Maximum: +12000.000000 +Default: +1000.000000 +Properties: +http://lv2plug.in/ns/ext/port-props#logarithmic'
for point in '0.0 = "Down"' '1.0 = "Up"'; do
    expect "Scale Points: [^S]*$point[^S]* Symbol: +direction .{0,300}lv2core#integer +http://lv2plug.in/ns/lv2core#enumeration"
done
expect 'Symbol: +hits_only .{0,300}lv2core#toggled'
expect 'Symbol: +delta .{0,300}lv2core#toggled'
presets=$(sed -n '/Presets:/,/Port 0:/p' <<<"$info" | grep -v : | grep -cE '^\s+[A-Z]')
[ "$presets" = 15 ] || { echo "$info"; fail "lv2info lists $presets presets, not 15"; }
echo "PASS"
