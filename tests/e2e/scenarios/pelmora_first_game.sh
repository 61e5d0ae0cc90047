#!/usr/bin/env bash
# A first game against tovik, as a person plays it: the views that overlap
# the board are hidden through 設定 > 表示 > ウィンドウ; 設定 > エンジン登録 >
# 追加 registers the scratch root's engine/tovik through the file dialog
# (zenity: ctrl+L, the path, Return) and the list shows its name; 対局 >
# 通常対局 with tovik as 後手 starts the game (" [対局中] " in the title);
# the person plays 7g7f by clicking (6, 6) then (6, 5), and tovik answers
# with exactly one move of its own within 40 s, seen on screenshots; 中断
# ends the game (the hint leaves the title) and a polite close ends the
# program with status 0. Started again, the new-game dialog still offers
# tovik as 後手, the views stay hidden and the window keeps its rectangle.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
# Two runs of the program, an engine's start and a move of its own: more
# time than the library's default.
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

e2e_pelmora_stage

# changed_of A B WHO: how many squares of two e2e_board readings changed
# from or to WHO's pieces.
changed_of() {
  local a=$1 b=$2 who=$3 i n=0
  for ((i = 0; i < 81; ++i)); do
    [[ ${a:i:1} != "${b:i:1}" ]] || continue
    [[ ${a:i:1} == "$who" || ${b:i:1} == "$who" ]] && n=$((n + 1))
  done
  echo "$n"
}

views=(ViewRecord ViewValues ViewComment ViewDebug ViewEvaluate ViewSearching ViewLearning)
declare -A view_entry=(
  [ViewRecord]=MID_View_Window_Record [ViewValues]=MID_View_Window_Values [ViewComment]=MID_View_Window_Comment
  [ViewDebug]=MID_View_Window_Debug [ViewEvaluate]=MID_View_Window_Evaluate [ViewSearching]=MID_View_Window_Search
  [ViewLearning]=MID_View_Window_Learning
)

# ==== first run

e2e_pelmora_start
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5

# 1. The views over the board go, one menu entry each.
e2e_log "1. The views over the board go, one menu entry each."
for view in "${views[@]}"; do
  e2e_layout_find 2 "$view" >/dev/null || continue
  e2e_menu "$wid" MID_Setup MID_View MID_View_Window "${view_entry[$view]}"
  e2e_wait_gone 2 "$view"
done
# The AI editor has no entry: it is dragged by its caption to the right.
if r=$(e2e_layout_find 2 ViewAI); then
  read -r l t _ _ <<<"$r"
  e2e_move "$wid" $((l + 40)) $((t + 8))
  xdotool mousedown 1
  e2e_move "$wid" $((l + 60)) $((t + 10))
  e2e_move "$wid" 1000 $((t + 8))
  xdotool mouseup 1
fi
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Position|Geometry/ { print $2 }' | tr '\n' ' ')

# 2. Registration: 追加, the file dialog, the engine's path.
e2e_log "2. Registration: 追加, the file dialog, the engine's path."
e2e_register_engine "$wid" "$E2E_ROOT/engine/tovik"

# 3. 対局 > 通常対局: tovik as 後手, OK.
e2e_log "3. 対局 > 通常対局: tovik as 後手, OK."
e2e_read_squares
png=$(e2e_shot "$wid" before)
before=$(e2e_board "$png" 200)
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine_second "$wid"
e2e_click_rect "$wid" "$(e2e_wait_shown 4 OK)"

# 4. The game runs.
e2e_log "4. The game runs."
e2e_wait_title "$wid" " [対局中] " yes 20

# 5. 7g7f by two clicks.
e2e_log "5. 7g7f by two clicks."
e2e_read_squares
e2e_click_square "$wid" 6 6
sleep 0.3
e2e_click_square "$wid" 6 5
for ((i = 0; i < 50; ++i)); do
  png=$(e2e_shot "$wid" moved)
  mine=$(e2e_board "$png" 200)
  # Square (x, y) is character y * 9 + x.
  [[ ${mine:5*9+6:1} == 1 && ${mine:6*9+6:1} == 0 ]] && break
  sleep 0.1
done
((i < 50)) || e2e_fail "7g7f is not on the board"
(($(changed_of "$before" "$mine" 1) == 2)) || e2e_fail "the person's move changed more of the person's pieces than 7g7f"
# On a busy machine tovik may answer before a screenshot shows 7g7f: one
# move of its own (two squares) is then its answer; anything else of its
# pieces moved with the person's move. from: its pieces before its answer.
from=$mine
case $(changed_of "$before" "$mine" 2) in
  0) ;;
  2) from=$before && e2e_log "(tovik answered before 7g7f was seen)" ;;
  *) e2e_fail "a second-player piece moved with the person's move" ;;
esac

# 6. tovik answers: exactly one of its pieces moves, within 40 s.
e2e_log "6. tovik answers: exactly one of its pieces moves, within 40 s."
for ((i = 0; i < 400; ++i)); do
  png=$(e2e_shot "$wid" answer)
  answer=$(e2e_board "$png" 200)
  (($(changed_of "$from" "$answer" 2) > 0)) && break
  sleep 0.1
done
((i < 400)) || e2e_fail "tovik did not answer within 40 s"
sleep 0.5
png=$(e2e_shot "$wid" answer)
answer=$(e2e_board "$png" 200)
(($(changed_of "$from" "$answer" 2) == 2)) || e2e_fail "tovik's answer changed $(changed_of "$from" "$answer" 2) squares of its own, not a move's 2"
(($(changed_of "$mine" "$answer" 1) == 0)) || e2e_fail "tovik's answer took a piece at the start"

# 7. 中断: the game ends.
e2e_log "7. 中断: the game ends."
e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_BattleBreak)"
e2e_wait_title "$wid" " [対局中] " no 20

# 8. Close.
e2e_log "8. Close."
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

# ==== second run: what the first left behind

[[ -f $E2E_ROOT/sysdata.dat && -f $E2E_ROOT/windata.dat ]] || e2e_fail "the close wrote no settings files"
rm -f "$PEL_LAYOUT_DUMP"
e2e_pelmora_start
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
again=$(xdotool getwindowgeometry "$wid" | awk '/Position|Geometry/ { print $2 }' | tr '\n' ' ')
[[ $again == "$geometry" ]] || e2e_fail "the window is at $again, not $geometry as before"
for view in "${views[@]}"; do
  e2e_layout_find 2 "$view" >/dev/null && e2e_fail "$view is shown again"
done
# The restarted program still offers tovik as 後手.
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine_second "$wid"
e2e_click_rect "$wid" "$(e2e_wait_shown 4 CANCEL)"
e2e_wait_gone 2 NewGameDialog

e2e_finish "$wid"
