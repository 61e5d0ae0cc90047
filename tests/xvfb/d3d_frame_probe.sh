#!/usr/bin/env bash
# A red Direct3D frame under Xvfb (GLX): entirely red on a screenshot, and
# still entirely red at its new size after xdotool resizes it; then a blue
# box drawn as a partial frame shows on the red that the window kept.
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

# solid_within NAME SIZE: the window is all red at SIZE on a screenshot taken
# within 10 s (a loaded machine may present late).
solid_within() {
  for try in $(seq 20); do
    sleep 0.5
    xwd -root -silent > "$out/$1.xwd"
    python3 "$here/xwd_solid.py" "$out/$1.xwd" "$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')" ff0000 "$2" \
      > "$out/check" 2>&1 && { cat "$out/check"; return 0; }
  done
  cat "$out/check"
  return 1
}
solid_within first 200x150
xdotool windowsize --sync "$win" 320 240
solid_within resized 320x240
xdotool windowfocus --sync "$win" key b
geometry=$(xdotool getwindowgeometry --shell "$win" | tr '\n' ' ')
# region NAME X0 Y0 X1 Y1 R G B: the box is plain in that colour within 10 s.
region() {
  for try in $(seq 20); do
    sleep 0.5
    xwd -root -silent > "$out/$1.xwd"
    python3 "$here/xwd_region.py" "$out/$1.xwd" "$geometry" "${@:2}" plain > "$out/check" 2>&1 && return 0
  done
  echo "$1:"; cat "$out/check"
  return 1
}
region box 20 20 60 50 0 0 255
region above 0 0 320 19 255 0 0
region right 61 0 320 240 255 0 0
region below 0 51 320 240 255 0 0
xdotool windowfocus --sync "$win" key q
wait "$pid"
