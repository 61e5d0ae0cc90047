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
# A loaded machine running the sanitized build can take seconds to start.
for _ in $(seq 300); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/log" || { echo "no window within 30 s"; cat "$out/err"; exit 1; }
win=$(xdotool search --sync --name "vtr_demo" | head -1)
xdotool windowfocus --sync "$win"
sleep 0.3
xwd -root -silent > "$out/before.xwd"
# Square (column 2, row 3): the board starts at (16, 16) with squares of 48.
xdotool mousemove --window "$win" $((16 + 2 * 48 + 24)) $((16 + 3 * 48 + 24)) click 1
sleep 0.3
xdotool type --delay 60 abc
# The repaint may lag behind the input on a loaded machine: look again for
# up to 10 s before calling the picture wrong.
geometry=$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')
for try in $(seq 20); do
  sleep 0.5
  xwd -root -silent > "$out/after.xwd"
  if python3 "$here/xwd_demo.py" "$out/before.xwd" "$out/after.xwd" "$geometry" ${PEL_SCREENSHOT:+"$PEL_SCREENSHOT"} > "$out/check" 2>&1; then
    break
  fi
  [[ $try -lt 20 ]] || { cat "$out/check"; exit 1; }
done
cat "$out/check"
xdotool key Escape
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "vtr_demo exited $status"; cat "$out/err"; exit 1; }
echo "demo checked"
