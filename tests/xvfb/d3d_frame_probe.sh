#!/usr/bin/env bash
# A red Direct3D frame under Xvfb (GLX): entirely red on a screenshot, and
# still entirely red at its new size after xdotool resizes it.
set -euo pipefail
probe=$1
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$probe" > "$out/log" 2> "$out/err" &
pid=$!
for _ in $(seq 100); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/log" || { cat "$out/err"; exit 1; }
win=$(xdotool search --sync --name "PelD3D red" | head -1)
sleep 0.5
xwd -root -silent > "$out/first.xwd"
python3 "$here/xwd_solid.py" "$out/first.xwd" "$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')" ff0000 200x150
xdotool windowsize --sync "$win" 320 240
sleep 1
xwd -root -silent > "$out/resized.xwd"
python3 "$here/xwd_solid.py" "$out/resized.xwd" "$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')" ff0000 320x240
xdotool windowfocus --sync "$win" key q
wait "$pid"
