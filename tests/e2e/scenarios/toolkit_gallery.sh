#!/usr/bin/env bash
# The toolkit gallery as a whole program: the pointer rests 700 ms on a
# hinted label and an xwd screenshot shows its tooltip 2 pixels left of and
# 18 below the cursor; a press on the label reaches the page; a polite close
# ends the program with status 0 and, under LeakSanitizer (suppressions for
# system libraries only), without a leak of ours.
# Needs PEL_E2E_GALLERY (the gallery program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
e2e_gallery_start core
wid=$E2E_WID
read -r _ hx hy _ < <(grep -m1 '^HINT ' "$E2E_ROOT/stdout.log")
[[ -n $hx && -n $hy ]] || e2e_fail "the gallery named no hinted component"

# The first frame on the screen (the page's grey, RGB(96, 96, 104)), then the
# pointer away from every component, so that the label is entered anew.
e2e_wait_pixel "$wid" 5 5 96 96 104 >/dev/null
e2e_move "$wid" 630 390
sleep 0.8
xwd -root -silent > "$E2E_ROOT/shots/before.xwd"
e2e_move "$wid" "$hx" "$hy"
sleep 0.7
# A loaded machine may show it a little later: a few more shots.
geometry=$(xdotool getwindowgeometry --shell "$wid" | tr '\n' ' ')
shown=0
for _ in 1 2 3 4 5; do
  xwd -root -silent > "$E2E_ROOT/shots/after.xwd"
  if python3 "$here/../xvfb/xwd_tooltip.py" "$E2E_ROOT/shots/before.xwd" "$E2E_ROOT/shots/after.xwd" \
    "$geometry" "$hx" "$hy" "$E2E_ROOT/shots/tooltip.png"; then
    shown=1
    break
  fi
  sleep 0.5
done
[[ $shown == 1 ]] || e2e_fail "no tooltip below-left of the cursor"

xdotool click 1
e2e_wait_output "DOWN hint1" 5

e2e_finish "$wid"
