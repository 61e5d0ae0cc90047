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
: "${PEL_E2E_GALLERY:?PEL_E2E_GALLERY names the toolkit gallery}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=0

e2e_stage "$PEL_E2E_GALLERY"
e2e_start ./toolkit_gallery editor
e2e_wait_output READY
wid=$(e2e_wait_window toolkit_gallery)
out=$E2E_ROOT/stdout.log
at() { grep -m1 "^AT $1 " "$out" | cut -d' ' -f3-; }
# Dark: every channel below 96.
is_dark() {
  local r g b
  read -r r g b _ <<<"$(e2e_probe "$1" "$2" "$3")"
  ((r < 96 && g < 96 && b < 96))
}

read -r sx sy <<<"$(at editor-start)"
read -r rx ry <<<"$(at editor-row3)"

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
is_dark "$png" "$rx" "$ry" || e2e_fail "view row 3 shows no square before the wheel"
# The typed text is drawn: some dark pixel on row 0 left of the row's squares.
dark=0
for ((x = sx; x < sx + 24; ++x)); do
  for ((y = sy - 4; y <= sy + 4; ++y)); do is_dark "$png" "$x" "$y" && dark=1 && break 2; done
done
((dark)) || e2e_fail "the typed line \"one\" is not drawn"

# One notch down: four lines.
e2e_move "$wid" "$rx" "$ry"
xdotool click 5
e2e_wait_output "VALUE editor-v 48" 5
sleep 0.3
png=$(e2e_shot "$wid" wheeled)
is_dark "$png" "$rx" "$ry" && e2e_fail "view row 3 still shows squares after the wheel"
# Row 0 now shows line 4, a row of squares.
is_dark "$png" "$rx" $((ry - 36)) || e2e_fail "view row 0 shows no square after the wheel"

e2e_close "$wid"
e2e_wait_exit 20
[[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
e2e_expect_status 0
e2e_log "passed"
