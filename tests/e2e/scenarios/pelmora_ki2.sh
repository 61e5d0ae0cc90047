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
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

e2e_stage "$PEL_E2E_PELMORA"
export PEL_LAYOUT_DUMP=$E2E_ROOT/layout.txt
record=$E2E_ROOT/game.ki2

# ---- the layout dump

# wait_for FIELD VALUE [SECONDS=10]: the rectangle of the first component
# whose user id (FIELD 2) or caption (FIELD 4) is VALUE, once shown.
wait_for() {
  local i r
  for ((i = 0; i < ${3:-10} * 10; ++i)); do
    r=$(awk -F'\t' -v f="$1" -v v="$2" '$f == v { print $5; exit }' "$PEL_LAYOUT_DUMP" 2>/dev/null || true)
    [[ -n $r ]] && { echo "$r"; return 0; }
    sleep 0.1
  done
  e2e_fail "the layout dump shows no \"$2\" within ${3:-10}s"
}
shown() { [[ -n $(e2e_layout_rect "$1") ]]; }
wait_gone() {
  local i
  for ((i = 0; i < 100; ++i)); do
    shown "$1" || return 0
    sleep 0.1
  done
  e2e_fail "$1 is still shown"
}
click_rect() {
  local l t r b
  read -r l t r b <<<"$2"
  e2e_click "$1" $(((l + r) / 2)) $(((t + b) / 2))
}
# menu WID ID...: clicks the menu bar's entry, each submenu, the last entry.
menu() {
  local wid=$1 id
  shift
  for id in "$@"; do
    click_rect "$wid" "$(wait_for 2 "$id")"
    sleep 0.3
  done
}
# The record view's rows, one caption a line.
record_rows() {
  awk -F'\t' '$3 == "OVV::RVListItem" || ($3 == "VTR::GUC::ListLabel" && $4 == "開始") { print $4 }' \
    "$PEL_LAYOUT_DUMP" 2>/dev/null || true
}

# ---- the board on screenshots (as the board scenario reads it)

declare -A square_left square_top
read_squares() {
  wait_for 2 Square48 >/dev/null
  while read -r id l t; do
    [[ $id =~ ^Square([0-8])([0-8])$ ]] || continue
    square_left[${BASH_REMATCH[1]}${BASH_REMATCH[2]}]=$l
    square_top[${BASH_REMATCH[1]}${BASH_REMATCH[2]}]=$t
  done < <(awk -F'\t' '{ split($5, r, " "); print $2, r[1], r[2] }' "$PEL_LAYOUT_DUMP")
  ((${#square_left[@]} == 81)) || e2e_fail "the layout dump names ${#square_left[@]} squares, not 81"
}
left() { echo "${square_left[${1}0]}"; }
top() { echo "${square_top[0${1}]}"; }
# board PNG: 81 digits, square (x, y) at y * 9 + x: 0 empty, 1 a first
# player's piece (pointing up), 2 a second player's (down). A body is ivory,
# or tinted in its side's colour when it made the last move (blue for the
# first player: red falls to about 175); wood's blue stays at most 135.
board() {
  local x y l t points=() pixels=() out="" i up down r g b
  for y in {0..8}; do
    for x in {0..8}; do
      l=$(left "$x")
      t=$(top "$y")
      points+=($((l - 1 + 10)) $((t + 1 + 56)) $((l - 1 + 49)) $((t + 1 + 7)))
    done
  done
  mapfile -t pixels < <("$E2E_X11_TOOL" probe "$1" "${points[@]}") || e2e_fail "cannot probe $1"
  ((${#pixels[@]} == 162)) || e2e_fail "probing $1 gave ${#pixels[@]} pixels"
  for ((i = 0; i < 81; ++i)); do
    read -r r g b _ <<<"${pixels[2 * i]}"
    up=$((r >= 150 && b >= 145))
    read -r r g b _ <<<"${pixels[2 * i + 1]}"
    down=$((r >= 150 && b >= 145))
    if ((up && !down)); then out+=1; elif ((down && !up)); then out+=2; elif ((up)); then out+=3; else out+=0; fi
  done
  echo "$out"
}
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
    menu "$1" MID_Setup MID_View MID_View_Window "${view_entry[$view]}"
    wait_gone "$view"
  done
  # Topmost first: the record view lies over the debug view's caption.
  shown ViewAI && e2e_move_view "$1" ViewAI 760 560
  shown ViewRecord || e2e_fail "the record view is not shown"
  e2e_move_view "$1" ViewRecord 760 30
  shown ViewDebug && e2e_move_view "$1" ViewDebug 980 30
}

# zenity_answer TEXT KEYS...: in the file dialog that opens, the keys, then
# the text, then Return.
zenity_answer() {
  local text=$1 zid i
  shift
  for ((i = 0; i < 200; ++i)); do
    zid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n 1 || true)
    [[ -n $zid ]] && break
    sleep 0.1
  done
  [[ -n $zid ]] || e2e_fail "no file dialog"
  sleep 1
  xdotool windowfocus --sync "$zid"
  xdotool key --delay 60 "$@"
  sleep 0.3
  xdotool type --delay 30 -- "$text"
  sleep 0.3
  xdotool key Return
}

# ==== first run: a game, then the save

e2e_start ./Pelmora
wid=$(e2e_wait_window Pelmora 10)
wait_for 2 MID_Setup >/dev/null
sleep 0.5
arrange_views "$wid"

e2e_log "tovik registered through the file dialog"
menu "$wid" MID_Setup MID_Engine
wait_for 2 EngineSetupDialog >/dev/null
add=$(e2e_layout_caption_in 追加 EngineSetupDialog)
[[ -n $add ]] || e2e_fail "no 追加 in the registration dialog"
click_rect "$wid" "$add"
zenity_answer "$E2E_ROOT/engine/tovik" ctrl+l
# The engine's row (tovik's id name) in the registration list.
for ((i = 0; i < 200; ++i)); do
  awk -F'\t' '$3 == "VTR::GUC::ListLabel" && $4 == "Pelmora" { f = 1 } END { exit !f }' "$PEL_LAYOUT_DUMP" && break
  sleep 0.1
done
((i < 200)) || e2e_fail "the registration list shows no tovik"
close=$(awk -F'\t' '$2 == "EngineSetupDialog" { on = 1 } on && $3 == "VTR::GUC::CloseButton" { print $5; exit }' "$PEL_LAYOUT_DUMP")
[[ -n $close ]] || e2e_fail "no close button on the registration dialog"
click_rect "$wid" "$close"
wait_gone EngineSetupDialog

e2e_log "a game against tovik as 後手"
menu "$wid" MID_Battle MID_BattleStart
click_rect "$wid" "$(wait_for 2 NewGameSecondPlayer)"
read -r l t r b <<<"$(wait_for 3 VTR::GUC::ActiveSelectorList)"
# Two rows: the person, then tovik.
e2e_click "$wid" $(((l + r) / 2)) $((t + (b - t) * 3 / 4))
for ((i = 0; i < 50; ++i)); do
  [[ $(awk -F'\t' '$2 == "NewGameSecondPlayer" { print $4 }' "$PEL_LAYOUT_DUMP") == Pelmora ]] && break
  sleep 0.1
done
((i < 50)) || e2e_fail "後手 did not become tovik"
click_rect "$wid" "$(wait_for 4 OK)"
for ((i = 0; i < 200; ++i)); do
  [[ $(e2e_title "$wid") == *" [対局中] "* ]] && break
  sleep 0.1
done
((i < 200)) || e2e_fail "the game did not start"

e2e_log "7g7f, and tovik's answer in the record view"
read_squares
e2e_click "$wid" $(($(left 6) + 30)) $(($(top 6) + 32))
sleep 0.3
e2e_click "$wid" $(($(left 6) + 30)) $(($(top 5) + 32))
for ((i = 0; i < 400; ++i)); do
  mapfile -t rows < <(record_rows)
  ((${#rows[@]} >= 3)) && break
  sleep 0.1
done
((i < 400)) || e2e_fail "the record view lists ${#rows[@]} rows after 40 s: ${rows[*]}"
[[ ${rows[1]} == "  1▲７六歩" ]] || e2e_fail "row 1 reads \"${rows[1]}\""
[[ ${rows[2]} == "  2△"* ]] || e2e_fail "row 2 reads \"${rows[2]}\""
click_rect "$wid" "$(wait_for 2 MID_BattleBreak)"
for ((i = 0; i < 200; ++i)); do
  [[ $(e2e_title "$wid") != *" [対局中] "* ]] && break
  sleep 0.1
done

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
menu "$wid" MID_MenuFile MID_SaveRecord
zenity_answer "$record" ctrl+a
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
e2e_start ./Pelmora
wid=$(e2e_wait_window Pelmora 10)
wait_for 2 MID_Setup >/dev/null
sleep 0.5
arrange_views "$wid"

e2e_log "棋譜 > 読込 of $record"
menu "$wid" MID_MenuFile MID_LoadRecord
zenity_answer "$record" ctrl+l
for ((i = 0; i < 100; ++i)); do
  mapfile -t rows < <(record_rows)
  ((${#rows[@]} >= 3)) && break
  sleep 0.1
done
[[ ${rows[0]} == "開始" && ${rows[1]} == "  1▲７六歩" && ${rows[2]} == "  2△"* ]] ||
  e2e_fail "the record view lists: ${rows[*]}"

e2e_log "row 1 shows the position after 7g7f"
read_squares
click_rect "$wid" "$(wait_for 4 "  1▲７六歩")"
for ((i = 0; i < 20; ++i)); do
  png=$(e2e_shot "$wid" row1)
  shown_board=$(board "$png")
  [[ $shown_board == "$after_7g7f" ]] && break
  sleep 0.2
done
[[ $shown_board == "$after_7g7f" ]] || e2e_fail "the board reads $shown_board, not $after_7g7f"

e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0
e2e_log "passed"
