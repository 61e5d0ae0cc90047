#!/usr/bin/env bash
# The board on screen: Pelmora started from a scratch root (with the
# checked-in window layout) shows the start position (every square, found through the layout dump, read back from a
# screenshot: the first player's pieces pointing up, the second player's
# down), and moving the real mouse over the pawn on (6, 6) tints its target
# (6, 5) in the first player's blue; moving away clears it. Then a polite
# close ends it with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
# Dozens of full-window screenshots: on a loaded machine with llvmpipe this
# runs past the library's 90 s (ctest allows 180).
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
source "$here/lib.sh"

e2e_pelmora_stage
# The windows as a person left them: views side by side, none on the board.
e2e_fixture windata.dat
# The title of a started program that has read its window layout.
e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID

# The record view starts over the board's corner: a person drags it aside.
e2e_wait_shown 2 Square48 >/dev/null
[[ -n $(e2e_layout_rect ViewRecord) ]] && e2e_move_view "$wid" ViewRecord 800 26
e2e_read_squares
# A body is ivory, not wood (wood's blue stays at most 135).
is_body() { # PNG X Y
  local r g b
  read -r r g b _ <<<"$(e2e_probe "$1" "$2" "$3")"
  ((b >= 200 && r >= 200))
}

# The first paint comes a moment after the map: wait for the king's body.
for ((i = 0; i < 100; ++i)); do
  png=$(e2e_shot "$wid" start)
  shown=$(e2e_board "$png" 200 200)
  [[ ${shown:8*9+4:1} == 1 ]] && break
  sleep 0.1
done
expected=(
  "2 2 2 2 2 2 2 2 2"
  "0 2 0 0 0 0 0 2 0"
  "2 2 2 2 2 2 2 2 2"
  "0 0 0 0 0 0 0 0 0"
  "0 0 0 0 0 0 0 0 0"
  "0 0 0 0 0 0 0 0 0"
  "1 1 1 1 1 1 1 1 1"
  "0 1 0 0 0 0 0 1 0"
  "1 1 1 1 1 1 1 1 1"
)
for y in {0..8}; do
  row=$(echo "${shown:y*9:9}" | sed 's/./& /g')
  [[ ${row% } == "${expected[y]}" ]] || e2e_fail "row $y reads \"${row% }\", expected \"${expected[y]}\""
done
# The first player's king points up: the body right under its tip.
is_body "$png" $(($(e2e_square_left 4) - 1 + 30)) $(($(e2e_square_top 8) + 1 + 7)) || e2e_fail "the king at (4, 8) does not point up"

# Hover with the real mouse: (6, 5) takes 0.66 of the first player's blue.
# The wood under the target is read once the frame has settled: a shot taken
# while the record view's drag still shows can be lighter everywhere.
tx=$(($(e2e_square_left 6) + 30)) ty=$(($(e2e_square_top 5) + 20))
for ((i = 0; i < 50; ++i)); do
  read -r r g b _ <<<"$(e2e_probe "$(e2e_shot "$wid" rest)" "$tx" "$ty")"
  ((b <= 135)) && break
  sleep 0.1
done
((b <= 135)) || e2e_fail "($tx, $ty) shows $r $g $b, not the board's wood"
e2e_move "$wid" $(($(e2e_square_left 6) + 30)) $(($(e2e_square_top 6) + 32))
e2e_wait_pixel "$wid" "$tx" "$ty" $((r * 34 / 100)) $((g * 34 / 100)) $((168 + b * 34 / 100)) 4 >/dev/null
e2e_move "$wid" 1100 800
e2e_wait_pixel "$wid" "$tx" "$ty" "$r" "$g" "$b" 2 >/dev/null

e2e_finish "$wid" 10
