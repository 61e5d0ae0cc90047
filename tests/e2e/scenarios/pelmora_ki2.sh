#!/usr/bin/env bash
# Save a KI2 record and read it back, as a person does: tovik is registered
# through 設定 > エンジン登録 > 追加 (zenity), a game against it (tovik as 後手)
# starts from 対局 > 通常対局, the person plays 7g7f with two clicks and tovik
# answers; the debug view shows the engine's lines. 棋譜 > 保存 writes
# <scratch>/game.ki2 through the save dialog: it decodes as CP932 and holds
# "▲７六歩" and a "△" move. Started again, 棋譜 > 読込 reads it: the record
# view lists "開始", "  1▲７六歩" and "  2△…", and a click on row 1 shows
# the position after 7g7f on the board (read from a screenshot).
# The record and debug views are dragged beside the board by their
# captions; the other views are hidden through 設定 > 表示 > ウィンドウ.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
# Two runs of the program, an engine's start and a move of its own.
export E2E_TIMEOUT=${E2E_TIMEOUT:-200}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

e2e_pelmora_stage
record=$E2E_ROOT/game.ki2

# ---- the layout dump

shown() { [[ -n $(e2e_layout_rect "$1") ]]; }

# ---- the board (e2e_board's reading)

start_board=222222222020000020222222222$(printf '0%.0s' {1..27})111111111010000010111111111
# 7g7f: (6, 6) empties, (6, 5) takes the pawn.
after_7g7f=${start_board:0:51}1${start_board:52:8}0${start_board:61}

# ---- views and dialogs

views_to_hide=(ViewValues ViewComment ViewEvaluate ViewSearching ViewLearning)
declare -A view_entry=(
  [ViewValues]=MID_View_Window_Values [ViewComment]=MID_View_Window_Comment
  [ViewEvaluate]=MID_View_Window_Evaluate [ViewSearching]=MID_View_Window_Search
  [ViewLearning]=MID_View_Window_Learning
)
# The board uncovered: the record and debug views beside it, the AI editor
# (no menu entry) below them, every other view hidden.
arrange_views() {
  local view
  for view in "${views_to_hide[@]}"; do
    shown "$view" || continue
    e2e_menu "$1" MID_Setup MID_View MID_View_Window "${view_entry[$view]}"
    e2e_wait_gone 2 "$view"
  done
  # Topmost first: the record view lies over the debug view's caption.
  shown ViewAI && e2e_move_view "$1" ViewAI 760 560
  shown ViewRecord || e2e_fail "the record view is not shown"
  e2e_move_view "$1" ViewRecord 760 30
  shown ViewDebug && e2e_move_view "$1" ViewDebug 980 30
}

# ==== first run: a game, then the save

e2e_pelmora_start
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
arrange_views "$wid"

e2e_log "tovik registered through the file dialog"
e2e_register_engine "$wid" "$E2E_ROOT/engine/tovik"

e2e_log "a game against tovik as 後手"
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine_second "$wid"
e2e_click_rect "$wid" "$(e2e_wait_shown 4 OK)"
e2e_wait_title "$wid" " [対局中] " yes 20

e2e_log "7g7f, and tovik's answer in the record view"
e2e_read_squares
e2e_click_square "$wid" 6 6
sleep 0.3
e2e_click_square "$wid" 6 5
for ((i = 0; i < 400; ++i)); do
  mapfile -t rows < <(e2e_record_rows)
  ((${#rows[@]} >= 3)) && break
  sleep 0.1
done
((i < 400)) || e2e_fail "the record view lists ${#rows[@]} rows after 40 s: ${rows[*]}"
[[ ${rows[1]} == "  1▲７六歩" ]] || e2e_fail "row 1 reads \"${rows[1]}\""
[[ ${rows[2]} == "  2△"* ]] || e2e_fail "row 2 reads \"${rows[2]}\""
e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_BattleBreak)"
e2e_wait_title "$wid" " [対局中] " no 20

e2e_log "the debug view shows the engine's lines"
read -r l t r b <<<"$(awk -F'\t' '$2 == "ViewDebug" { on = 1 } on && $3 == "VTR::GUC::Editor" { print $5; exit }' "$PEL_LAYOUT_DUMP")"
[[ -n $b ]] || e2e_fail "no editor in the debug view"
png=$(e2e_shot "$wid" debug)
points=()
for ((y = t + 4; y < t + 60 && y < b; y += 2)); do
  for ((x = l + 4; x < r - 4; x += 3)); do points+=("$x" "$y"); done
done
dark=$("$E2E_X11_TOOL" probe "$png" "${points[@]}" | awk '$1 + $2 + $3 < 300 { n++ } END { print n + 0 }')
((dark > 0)) || e2e_fail "the debug view's editor is blank"

e2e_log "棋譜 > 保存 to $record"
e2e_menu "$wid" MID_MenuFile MID_SaveRecord
e2e_zenity_answer "$record" ctrl+a
for ((i = 0; i < 100; ++i)); do
  [[ -s $record ]] && break
  sleep 0.1
done
[[ -s $record ]] || e2e_fail "no $record"
text=$(iconv -f CP932 -t UTF-8 "$record") || e2e_fail "$record is no CP932 text"
[[ $text == *"▲７六歩"* ]] || e2e_fail "$record lacks ▲７六歩"
[[ $text == *"△"* ]] || e2e_fail "$record lacks a second player's move"

e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

# ==== second run: the record read back

rm -f "$PEL_LAYOUT_DUMP"
e2e_pelmora_start
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
arrange_views "$wid"

e2e_log "棋譜 > 読込 of $record"
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
e2e_zenity_answer "$record" ctrl+l
for ((i = 0; i < 100; ++i)); do
  mapfile -t rows < <(e2e_record_rows)
  ((${#rows[@]} >= 3)) && break
  sleep 0.1
done
[[ ${rows[0]} == "開始" && ${rows[1]} == "  1▲７六歩" && ${rows[2]} == "  2△"* ]] ||
  e2e_fail "the record view lists: ${rows[*]}"

e2e_log "row 1 shows the position after 7g7f"
e2e_read_squares
e2e_click_rect "$wid" "$(e2e_wait_shown 4 "  1▲７六歩")"
for ((i = 0; i < 20; ++i)); do
  png=$(e2e_shot "$wid" row1)
  shown_board=$(e2e_board "$png")
  [[ $shown_board == "$after_7g7f" ]] && break
  sleep 0.2
done
[[ $shown_board == "$after_7g7f" ]] || e2e_fail "the board reads $shown_board, not $after_7g7f"

e2e_finish "$wid"
