#!/usr/bin/env bash
# A red Direct3D frame with a green band along its top under Xvfb (GLX):
# shown as drawn on a screenshot, and again at its new size after xdotool
# resizes it; a blue box drawn as a partial frame shows on the red that the
# window kept. A resize after partial frames (shrink, then grow) shows the
# whole frame at the new size: the band once, at the top, and no part blank.
# Presents at an unchanged size ask for no server grab (other clients would
# wait on them).
set -euo pipefail
probe=$1
here=$(dirname "$0")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$probe" > "$out/log" 2> "$out/err" &
pid=$!
for _ in $(seq 300); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/log" || { cat "$out/err"; exit 1; }
win=$(xdotool search --sync --name "PelD3D red" | head -1)

# shows NAME W H BOX: within 10 s (a loaded machine may present late) the
# window is W x H and shows what a whole repaint draws: the band on rows
# 0-9, the box (20, 20)-(60, 50) in the colour BOX ("R G B"), red elsewhere.
# Each screenshot is decoded once for all its boxes.
shows() {
  local name=$1 w=$2 h=$3 geometry try
  read -r -a box <<<"$4"
  for try in $(seq 20); do
    sleep 0.5
    xwd -root -silent > "$out/$name.xwd"
    geometry=$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')
    [[ $geometry == *"WIDTH=$w "*"HEIGHT=$h "* ]] || { echo "$name: geometry $geometry" > "$out/check"; continue; }
    python3 "$here/xwd_region.py" "$out/$name.xwd" "$geometry" \
      0 0 "$w" 10 0 255 0 plain \
      20 20 60 50 "${box[@]}" plain \
      0 10 "$w" 20 255 0 0 plain \
      0 20 20 50 255 0 0 plain \
      60 20 "$w" 50 255 0 0 plain \
      0 50 "$w" "$h" 255 0 0 plain > "$out/check" 2>&1 && return 0
  done
  echo "$name:"; cat "$out/check"
  return 1
}
# box_drawn NAME W H: "b" paints the box as a partial frame.
box_drawn() {
  xdotool windowfocus --sync "$win" key b
  shows "$1" "$2" "$3" "0 0 255"
}

shows first 200 150 "255 0 0"
# Presents at an unchanged size, whole and in parts, grab nothing.
xdotool windowfocus --sync "$win" key g
for _ in $(seq 100); do grep -q "^GRABS" "$out/log" && break; sleep 0.1; done
grep -qx "GRABS 0" "$out/log" || { echo "presents at an unchanged size grabbed the server: $(grep GRABS "$out/log")"; exit 1; }
xdotool windowsize --sync "$win" 320 240
shows resized 320 240 "255 0 0"
box_drawn box 320 240
# Partial frames since the last whole one: the window is shrunk, then grown.
xdotool windowsize --sync "$win" 240 180
shows shrunk 240 180 "0 0 255"
box_drawn box_shrunk 240 180
xdotool windowsize --sync "$win" 360 270
shows grown 360 270 "0 0 255"
xdotool windowfocus --sync "$win" key q
wait "$pid"
