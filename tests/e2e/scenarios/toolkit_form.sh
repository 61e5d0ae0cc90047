#!/usr/bin/env bash
# The gallery's form page as a whole program, driven through the X server:
# a click into a captioned text box and "abc 123" typed show text and caret
# in the box; a number with a decimal point typed into a one-decimal box is
# printed as its value; a colour slider dragged to the right changes the
# swatch; the typed name is selected, copied through the edit menu, pasted
# into the message dialog's box, and OK prints the dialog's text. A polite
# close ends the program with status 0.
# Needs PEL_E2E_GALLERY (the gallery program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
e2e_gallery_start form
wid=$E2E_WID
out=$E2E_ROOT/stdout.log
# Dark pixels (text, caret) in a rect of a shot.
dark() { "$E2E_X11_TOOL" dark "$1" "$2" "$3" "$4" "$5" 90 || e2e_fail "cannot count pixels of $1"; }
# How many times an edit menu entry was reported so far.
edit_count() { grep -c "^EDITMENU $1 " "$out" || true; }
# The centre of edit menu entry $1 once it is reported more than $2 times.
edit_entry() {
  local i
  for ((i = 0; i < 50; ++i)); do
    if (($(edit_count "$1") > $2)); then
      grep "^EDITMENU $1 " "$out" | tail -1 | cut -d' ' -f3-
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "no edit menu entry $1 was shown"
}

# The name box: empty, then "abc 123" typed after a click.
read -r nx ny <<<"$(e2e_gallery_at name)"
box="$((nx - 94)) $((ny - 6)) $((nx + 94)) $((ny + 6))" # inside the frame
# (the first frame reaches the screen a moment after READY)
before=$(dark "$(e2e_wait_pixel "$wid" $((nx + 60)) "$ny" 255 255 255 8)" $box)
e2e_click "$wid" "$nx" "$ny"
e2e_type "$wid" "abc 123"
sleep 0.5
after=$(dark "$(e2e_shot "$wid" name_typed)" $box)
((after > before + 25)) || e2e_fail "the typed text does not show (dark pixels $before -> $after)"

# A decimal typed into the one-decimal number box (two decimals shown).
read -r sx sy <<<"$(e2e_gallery_at seconds)"
e2e_click "$wid" "$sx" "$sy"
xdotool click --repeat 2 --delay 80 1 # a double click selects all
e2e_type "$wid" "12.5"
e2e_wait_output "VALUE seconds 12.5" 5

# The red slider's thumb dragged right: the value rises, the swatch reddens.
read -r swx swy <<<"$(e2e_gallery_at red-swatch)"
read -r r0 _ <<<"$(e2e_probe "$(e2e_shot "$wid" swatch_before)" "$swx" "$swy")"
read -r tx ty <<<"$(e2e_gallery_at red-thumb)"
e2e_move "$wid" "$tx" "$ty"
xdotool mousedown 1
for d in 10 20 30 40; do e2e_move "$wid" $((tx + d)) "$ty"; done
xdotool mouseup 1
e2e_wait_output "VALUE red " 5
last=$(grep '^VALUE red ' "$out" | tail -1 | cut -d' ' -f3)
awk -v v="$last" 'BEGIN { exit !(v > 40) }' || e2e_fail "the drag did not raise the red value (last $last)"
sleep 0.3
read -r r1 _ <<<"$(e2e_probe "$(e2e_shot "$wid" swatch_after)" "$swx" "$swy")"
((r1 > r0 + 40)) || e2e_fail "the red swatch did not change ($r0 -> $r1)"

# Select the name, copy it through the edit menu.
e2e_move "$wid" "$nx" "$ny"
xdotool click --repeat 2 --delay 80 1
sleep 0.2
seen=$(edit_count 36877)
xdotool click 3
read -r cx cy <<<"$(edit_entry 36877 "$seen")" # コピー
e2e_click "$wid" "$cx" "$cy"
sleep 0.2

# Open the dialog, paste into its box, press OK.
read -r ox oy <<<"$(e2e_gallery_at open-dialog)"
e2e_click "$wid" "$ox" "$oy"
sleep 0.3
read -r dx dy <<<"$(e2e_gallery_at dialog-text)"
e2e_click "$wid" "$dx" "$dy"
sleep 0.2
seen=$(edit_count 36878)
xdotool click 3
read -r px py <<<"$(edit_entry 36878 "$seen")" # 貼り付け
e2e_click "$wid" "$px" "$py"
sleep 0.2
read -r kx ky <<<"$(e2e_gallery_at dialog-ok)"
e2e_click "$wid" "$kx" "$ky"
e2e_wait_output "DIALOG OK abc 123" 5
e2e_shot "$wid" after_dialog >/dev/null

e2e_finish "$wid"
