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
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"

e2e_stage "$PEL_E2E_PELMORA"
# The windows as a person left them: views side by side, none on the board.
e2e_fixture windata.dat
export PEL_LAYOUT_DUMP=$E2E_ROOT/layout.txt
e2e_start ./Pelmora
# The title of a started program that has read its window layout.
wid=$(e2e_wait_window "Pelmora ver1.0RC2 " 10)

# Where the squares are: the layout dump names square (x, y) "Square<x><y>"
# with its rectangle in the client area (x = 0 the rightmost column). A
# piece is drawn one pixel left of and one below its square's corner; its
# body probe is (10, 56) pointing up, (49, 7) down.
for ((i = 0; i < 100; ++i)); do
  grep -q $'\tSquare48\t' "$PEL_LAYOUT_DUMP" 2>/dev/null && break
  sleep 0.1
done
# The record view starts over the board's corner: a person drags it aside.
[[ -n $(e2e_layout_rect ViewRecord) ]] && e2e_move_view "$wid" ViewRecord 800 26
# Fields are tab-separated and the caption field of a square is empty: awk
# keeps empty fields where the shell's read would merge the tabs.
declare -A square_left square_top
while read -r id l t; do
  [[ $id =~ ^Square([0-8])([0-8])$ ]] || continue
  square_left[${BASH_REMATCH[1]}${BASH_REMATCH[2]}]=$l
  square_top[${BASH_REMATCH[1]}${BASH_REMATCH[2]}]=$t
done < <(awk -F'\t' '{ split($5, r, " "); print $2, r[1], r[2] }' "$PEL_LAYOUT_DUMP")
((${#square_left[@]} == 81)) || e2e_fail "the layout dump names ${#square_left[@]} squares, not 81"
left() { echo "${square_left[${1}0]}"; }
top() { echo "${square_top[0${1}]}"; }
is_body() { # R G B: ivory, not wood (wood's blue stays at most 135)
  (($3 >= 200 && $1 >= 200))
}
# occupants PNG: fills occupant[xy] with 0 empty, 1 up (first player), 2 down
# (second), 3 both, from one probe of every square's two body points (one
# program run, not 162: on a loaded machine each run is slow).
declare -A occupant
occupants() {
  local points=() keys=() x y l t up down r g b
  for y in {0..8}; do
    for x in {0..8}; do
      l=$(left "$x") t=$(top "$y")
      points+=($((l - 1 + 10)) $((t + 1 + 56)) $((l - 1 + 49)) $((t + 1 + 7)))
      keys+=("$x$y")
    done
  done
  local -a pixels
  mapfile -t pixels < <("$E2E_X11_TOOL" probe "$1" "${points[@]}")
  ((${#pixels[@]} == 2 * ${#keys[@]})) || e2e_fail "the probe of $1 gave ${#pixels[@]} pixels"
  for i in "${!keys[@]}"; do
    up=0 down=0
    read -r r g b _ <<<"${pixels[2 * i]}"
    is_body "$r" "$g" "$b" && up=1
    read -r r g b _ <<<"${pixels[2 * i + 1]}"
    is_body "$r" "$g" "$b" && down=1
    occupant[${keys[i]}]=$((up + 2 * down))
  done
}

# The first paint comes a moment after the map: wait for the king's body.
for ((i = 0; i < 100; ++i)); do
  png=$(e2e_shot "$wid" start)
  occupants "$png"
  [[ ${occupant[48]} == 1 ]] && break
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
  row=""
  for x in {0..8}; do row+="${occupant[$x$y]} "; done
  [[ ${row% } == "${expected[y]}" ]] || e2e_fail "row $y reads \"${row% }\", expected \"${expected[y]}\""
done
# The first player's king points up: the body right under its tip.
read -r r g b _ <<<"$(e2e_probe "$png" $(($(left 4) - 1 + 30)) $(($(top 8) + 1 + 7)))"
is_body "$r" "$g" "$b" || e2e_fail "the king at (4, 8) does not point up"

# Hover with the real mouse: (6, 5) takes 0.66 of the first player's blue.
# The wood under the target is read once the frame has settled: a shot taken
# while the record view's drag still shows can be lighter everywhere.
tx=$(($(left 6) + 30)) ty=$(($(top 5) + 20))
for ((i = 0; i < 50; ++i)); do
  read -r r g b _ <<<"$(e2e_probe "$(e2e_shot "$wid" rest)" "$tx" "$ty")"
  ((b <= 135)) && break
  sleep 0.1
done
((b <= 135)) || e2e_fail "($tx, $ty) shows $r $g $b, not the board's wood"
e2e_move "$wid" $(($(left 6) + 30)) $(($(top 6) + 32))
e2e_wait_pixel "$wid" "$tx" "$ty" $((r * 34 / 100)) $((g * 34 / 100)) $((168 + b * 34 / 100)) 4 >/dev/null
e2e_move "$wid" 1100 800
e2e_wait_pixel "$wid" "$tx" "$ty" "$r" "$g" "$b" 2 >/dev/null

e2e_close "$wid"
e2e_wait_exit 10
e2e_expect_status 0
e2e_log "passed"
