#!/usr/bin/env bash
# The toolkit gallery under Xvfb: the pointer rests 700 ms on a hinted label
# and the screenshot shows its tooltip 2 pixels left of and 18 below the
# cursor; a close request then ends the program with status 0.
set -euo pipefail
gallery=$1
closer=$2
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$gallery" core > "$out/log" 2> "$out/err" &
pid=$!
for _ in $(seq 100); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/log" || { echo "no gallery within 10 s"; cat "$out/err"; exit 1; }
win=$(xdotool search --sync --name "toolkit_gallery" | head -1)
geometry=$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')
read -r _ hx hy _ < <(grep -m1 '^HINT ' "$out/log")
# Away from every component first, so that the hint's label is entered anew.
xdotool mousemove --window "$win" 620 390
sleep 0.8
xwd -root -silent > "$out/before.xwd"
xdotool mousemove --window "$win" "$hx" "$hy"
sleep 0.7
xwd -root -silent > "$out/after.xwd"
python3 "$here/xwd_tooltip.py" "$out/before.xwd" "$out/after.xwd" "$geometry" "$hx" "$hy" \
  ${PEL_SCREENSHOT:+"$PEL_SCREENSHOT"}
# A press on the label reaches the page.
xdotool click 1
sleep 0.3
grep -q '^DOWN hint1$' "$out/log" || { echo "the press did not reach the page"; cat "$out/log"; exit 1; }
"$closer" "$win"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "toolkit_gallery exited $status"; cat "$out/err"; exit 1; }
echo "gallery checked"
