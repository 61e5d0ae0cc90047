#!/usr/bin/env bash
# The menu bar with the real mouse: a press on "設定" opens its page, resting
# on "表示" and then "盤サイズ" opens theirs, and a click on "小" reaches the
# main frame as the board-size command: the board is laid out again with
# smaller squares (layout dump) and drawn there (screenshot). Resting on
# "表示サポート" and clicking "移動先の強調表示" turns the destination
# highlight off, and again on: hovering the pawn on (6, 6) tints (6, 5) only
# while it is on. A polite close ends with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
# Each menu walk rests on two entries; under the sanitizers this takes a while.
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
source "$here/lib.sh"

e2e_pelmora_stage
e2e_pelmora_start
wid=$E2E_WID

wait_rect() { # USERID [SECONDS=5]: waits until it is shown, prints its rect
  e2e_wait_for "${2:-5}" e2e_main_rect "$1" || e2e_fail "no $1 in the layout dump within ${2:-5}s"
}
rest_on() { # USERID: the pointer on its centre long enough for its page to open
  local x y
  read -r x y <<<"$(e2e_centre "$(wait_rect "$1")")"
  e2e_move "$wid" "$x" "$y"
  sleep 0.8
}
width() { local l t r b; read -r l t r b <<<"$1"; echo $((r - l)); }

large=$(wait_rect Square44 10)
setup=$(wait_rect MID_Setup)
[[ -z $(e2e_main_rect MID_View) ]] || e2e_fail "the setup page shows before any click"
e2e_click_rect "$wid" "$setup"
wait_rect MID_View >/dev/null
rest_on MID_View
rest_on MID_BoardSize
e2e_click_rect "$wid" "$(wait_rect BoardSize_Small)"

# The command reached the frame: the board is laid out small.
for ((i = 0; i < 50; ++i)); do
  small=$(e2e_main_rect Square44)
  [[ -n $small ]] && (($(width "$small") < $(width "$large"))) && break
  sleep 0.1
done
(($(width "$small") < $(width "$large"))) ||
  e2e_fail "square (4, 4) is still $(width "$small") wide after choosing the small board (large: $(width "$large"))"
# And drawn there: the empty square (4, 4) shows wood where it now is.
read -r x y <<<"$(e2e_centre "$small")"
woody=0
for ((i = 0; i < 30; ++i)); do
  png=$(e2e_shot "$wid" small)
  read -r r g b _ <<<"$(e2e_probe "$png" "$x" "$y")"
  ((r > 150 && r > g && g > b)) && { woody=1; break; }
  sleep 0.1
done
((woody)) || e2e_fail "square (4, 4) at $x, $y of the small board shows $r $g $b, not wood"

# A second command, twice: the destination highlight (on at start) goes off
# and comes back from the menu; hovering the pawn on (6, 6) tints (6, 5)
# only while it is on.
toggle_highlight() {
  e2e_move "$wid" 1100 800
  sleep 1
  e2e_click_rect "$wid" "$(wait_rect MID_Setup)"
  rest_on MID_View
  rest_on MID_ViewSupport
  e2e_click_rect "$wid" "$(wait_rect MID_ViewSupport_ShowMoveTarget)"
  e2e_move "$wid" 1100 800
  sleep 1
}
read -r tl tt _ _ <<<"$(wait_rect Square65)"
read -r px py <<<"$(e2e_centre "$(wait_rect Square66)")"
tx=$((tl + 10)) ty=$((tt + 10))
read -r r g b _ <<<"$(e2e_probe "$(e2e_shot "$wid" plain)" "$tx" "$ty")"
toggle_highlight
e2e_move "$wid" "$px" "$py"
sleep 1.5
e2e_expect_pixel "$(e2e_shot "$wid" highlight-off)" "$tx" "$ty" "$r" "$g" "$b"
toggle_highlight
e2e_move "$wid" "$px" "$py"
# The first player's blue at 0.66 over the wood.
e2e_wait_pixel "$wid" "$tx" "$ty" $((r * 34 / 100)) $((g * 34 / 100)) $((168 + b * 34 / 100)) 4 >/dev/null

e2e_finish "$wid" 10
