#!/usr/bin/env bash
# The gallery's editor page as a whole program, driven through the X server:
# three lines typed at the top of a text of squares and empty lines (the
# gallery prints the first lines after each keystroke, the screenshot shows
# the typed text), then one wheel notch down scrolls by four lines: the value
# printed is four line heights and view row 3, a row of squares before,
# shows an empty line after. A polite close ends the program with status 0.
# Needs PEL_E2E_GALLERY (the gallery program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
e2e_gallery_start editor
wid=$E2E_WID

read -r sx sy <<<"$(e2e_gallery_at editor-start)"
read -r rx ry <<<"$(e2e_gallery_at editor-row3)"

e2e_click "$wid" "$sx" "$sy"
e2e_type "$wid" "one"
e2e_key "$wid" Return
e2e_type "$wid" "two"
e2e_key "$wid" Return
e2e_type "$wid" "three"
e2e_key "$wid" Return
e2e_wait_output "EDITOR one|two|three" 10
# After the third Enter: row 3 holds the first line of squares again.
sleep 0.3
png=$(e2e_shot "$wid" typed)
e2e_dark_at "$png" "$rx" "$ry" || e2e_fail "view row 3 shows no square before the wheel"
# The typed text is drawn: some dark pixel on row 0 left of the row's squares.
dark=0
for ((x = sx; x < sx + 24; ++x)); do
  for ((y = sy - 4; y <= sy + 4; ++y)); do e2e_dark_at "$png" "$x" "$y" && dark=1 && break 2; done
done
((dark)) || e2e_fail "the typed line \"one\" is not drawn"

# One notch down: four lines.
e2e_move "$wid" "$rx" "$ry"
xdotool click 5
e2e_wait_output "VALUE editor-v 48" 5
sleep 0.3
png=$(e2e_shot "$wid" wheeled)
e2e_dark_at "$png" "$rx" "$ry" && e2e_fail "view row 3 still shows squares after the wheel"
# Row 0 now shows line 4, a row of squares.
e2e_dark_at "$png" "$rx" $((ry - 36)) || e2e_fail "view row 0 shows no square after the wheel"

e2e_finish "$wid"
