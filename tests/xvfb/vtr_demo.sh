#!/usr/bin/env bash
# The demo under Xvfb: a click on square (2, 3), "abc" typed, a screenshot
# showing the tints and the typed text, then Escape and a clean exit.
set -euo pipefail
demo=$1
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$demo" > "$out/log" 2> "$out/err" &
pid=$!
for _ in $(seq 100); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/log" || { echo "no window within 10 s"; cat "$out/err"; exit 1; }
win=$(xdotool search --sync --name "vtr_demo" | head -1)
xdotool windowfocus --sync "$win"
sleep 0.3
xwd -root -silent > "$out/before.xwd"
# Square (column 2, row 3): the board starts at (16, 16) with squares of 48.
xdotool mousemove --window "$win" $((16 + 2 * 48 + 24)) $((16 + 3 * 48 + 24)) click 1
sleep 0.3
xdotool type --delay 60 abc
sleep 0.5
xwd -root -silent > "$out/after.xwd"
python3 "$here/xwd_demo.py" "$out/before.xwd" "$out/after.xwd" \
  "$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')" ${PEL_SCREENSHOT:+"$PEL_SCREENSHOT"}
xdotool key Escape
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "vtr_demo exited $status"; cat "$out/err"; exit 1; }
echo "demo checked"
