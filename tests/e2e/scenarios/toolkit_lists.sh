#!/usr/bin/env bash
# The gallery's lists page as a whole program, driven through the X server:
# a click opens the drop-down selector and a click on its third row chooses
# it (the gallery prints 2, the list closes); a click and a Ctrl-click on
# list rows give the printed selection, and the selected rows show their
# dark frame; a wheel notch down scrolls the list by 120 and the selected
# row's frame moves up out of its old place. A polite close ends the
# program with status 0.
# Needs PEL_E2E_GALLERY (the gallery program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
e2e_gallery_start lists
wid=$E2E_WID
out=$E2E_ROOT/stdout.log
# Waits until the pixel is dark (1) or not dark (0); prints the shot.
wait_dark() {
  local want=$1 x=$2 y=$3 name=$4 i png
  for ((i = 0; i < 50; ++i)); do
    png=$(e2e_shot "$wid" "$name")
    # Dark: every channel below 80 (a selected row's frame is black shaded).
    if e2e_dark_at "$png" "$x" "$y" 80; then
      ((want == 1)) && { echo "$png"; return 0; }
    else
      ((want == 0)) && { echo "$png"; return 0; }
    fi
    sleep 0.1
  done
  e2e_fail "pixel $x,$y of $name: expected dark=$want"
}

# The selector: the list opens over it, its third row is chosen.
read -r sx sy <<<"$(e2e_gallery_at sel)"
read -r bx by <<<"$(e2e_gallery_at sel-below)"
# The first paint can reach the screen a moment after READY: until then the
# window is black.
for ((i = 0; i < 50; ++i)); do
  before=$(e2e_probe "$(e2e_shot "$wid" closed)" "$bx" "$by")
  [[ $before != "0 0 0 255" ]] && break
  sleep 0.1
done
[[ $before != "0 0 0 255" ]] || e2e_fail "the page is not drawn"
e2e_click "$wid" "$sx" "$sy"
opened=""
for ((i = 0; i < 50; ++i)); do
  now=$(e2e_probe "$(e2e_shot "$wid" open)" "$bx" "$by")
  [[ $now != "$before" ]] && { opened=1; break; }
  sleep 0.1
done
[[ -n $opened ]] || e2e_fail "the selector's list did not appear"
read -r rx ry <<<"$(e2e_gallery_at sel-row2)"
e2e_click "$wid" "$rx" "$ry"
e2e_wait_output "SELECTOR sel 2" 5
closed=""
for ((i = 0; i < 50; ++i)); do
  now=$(e2e_probe "$(e2e_shot "$wid" chosen)" "$bx" "$by")
  [[ $now == "$before" ]] && { closed=1; break; }
  sleep 0.1
done
[[ -n $closed ]] || e2e_fail "the selector's list stayed open"

# The list box: a click on row 1, a Ctrl-click on row 3.
read -r r1x r1y <<<"$(e2e_gallery_at list-row1)"
read -r e1x e1y <<<"$(e2e_gallery_at list-row1-edge)"
read -r r3x r3y <<<"$(e2e_gallery_at list-row3)"
read -r e3x e3y <<<"$(e2e_gallery_at list-row3-edge)"
e2e_click "$wid" "$r1x" "$r1y"
e2e_wait_output "LIST list 1" 5
e2e_wait_output "SELECTED list 1" 5
e2e_move "$wid" "$r3x" "$r3y"
xdotool keydown ctrl
xdotool click 1
xdotool keyup ctrl
e2e_wait_output "SELECTED list 1 3" 5
grep -q '^LIST list 3' "$out" && e2e_fail "a Ctrl-click notified"
wait_dark 1 "$e1x" "$e1y" selected >/dev/null
wait_dark 1 "$e3x" "$e3y" selected >/dev/null

# One wheel notch down over the list: the value rises by 120 and the rows
# move up, row 1's frame with them.
read -r cx cy <<<"$(e2e_gallery_at list-centre)"
e2e_move "$wid" "$cx" "$cy"
xdotool click 5
e2e_wait_output "VALUE list-bar 120" 5
wait_dark 0 "$e1x" "$e1y" scrolled >/dev/null

e2e_finish "$wid"
