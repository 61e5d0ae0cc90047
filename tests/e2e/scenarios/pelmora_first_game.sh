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
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

e2e_stage "$PEL_E2E_PELMORA"
export PEL_LAYOUT_DUMP=$E2E_ROOT/layout.txt

# ---- the layout dump: "frame, userid, class, caption, l t r b", tab-separated

# rect_of FIELD VALUE: "l t r b" of the first visible component whose user id
# (FIELD 2) or caption (FIELD 4) is VALUE; fails when there is none.
rect_of() {
  local r
  r=$(awk -F'\t' -v f="$1" -v v="$2" '$f == v { print $5; exit }' "$PEL_LAYOUT_DUMP" 2>/dev/null)
  [[ -n $r ]] || return 1
  echo "$r"
}
# wait_for FIELD VALUE [SECONDS=10]: waits until the dump shows it; prints
# its rectangle.
wait_for() {
  local i
  for ((i = 0; i < ${3:-10} * 10; ++i)); do
    rect_of "$1" "$2" && return 0
    sleep 0.1
  done
  e2e_fail "the layout dump shows no \"$2\" within ${3:-10}s"
}
wait_gone() {
  local i
  for ((i = 0; i < ${3:-10} * 10; ++i)); do
    rect_of "$1" "$2" >/dev/null || return 0
    sleep 0.1
  done
  e2e_fail "\"$2\" is still shown after ${3:-10}s"
}
# click_rect WID "l t r b": a click at its centre.
click_rect() {
  local l t r b
  read -r l t r b <<<"$2"
  e2e_click "$1" $(((l + r) / 2)) $(((t + b) / 2))
}
# menu WID ID...: opens the menu bar's entry and each submenu in turn by
# clicking it, then clicks the last entry.
menu() {
  local wid=$1 id
  shift
  for id in "$@"; do
    click_rect "$wid" "$(wait_for 2 "$id")"
    sleep 0.3
  done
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
is_body() { # PNG X Y: ivory, not wood
  local r g b
  read -r r g b _ <<<"$(e2e_probe "$1" "$2" "$3")"
  ((b >= 200 && r >= 200))
}
occupant() { # PNG X Y -> 0 empty, 1 first player, 2 second player
  local l t up=0 down=0
  l=$(left "$2")
  t=$(top "$3")
  is_body "$1" $((l - 1 + 10)) $((t + 1 + 56)) && up=1
  is_body "$1" $((l - 1 + 49)) $((t + 1 + 7)) && down=1
  if ((up && !down)); then echo 1; elif ((down && !up)); then echo 2; elif ((up)); then echo 3; else echo 0; fi
}
# board PNG: the 81 occupants, row by row, from one reading of the shot
# (the up and the down probe of every square). A body is ivory, or reddish
# when it is the last move's piece; wood's blue stays at most 135.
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
    up=$((r >= 200 && b >= 145))
    read -r r g b _ <<<"${pixels[2 * i + 1]}"
    down=$((r >= 200 && b >= 145))
    if ((up && !down)); then out+=1; elif ((down && !up)); then out+=2; elif ((up)); then out+=3; else out+=0; fi
  done
  echo "$out"
}
# changed_of A B WHO: how many squares changed from or to WHO's pieces.
changed_of() {
  local a=$1 b=$2 who=$3 i n=0
  for ((i = 0; i < 81; ++i)); do
    [[ ${a:i:1} != "${b:i:1}" ]] || continue
    [[ ${a:i:1} == "$who" || ${b:i:1} == "$who" ]] && n=$((n + 1))
  done
  echo "$n"
}

title_has() { [[ $(e2e_title "$1") == *"$2"* ]]; }
wait_title() { # WID TEXT yes|no [SECONDS=10]
  local i
  for ((i = 0; i < ${4:-10} * 10; ++i)); do
    if title_has "$1" "$2"; then [[ $3 == yes ]] && return 0; else [[ $3 == no ]] && return 0; fi
    sleep 0.1
  done
  e2e_fail "the title \"$(e2e_title "$1")\" $([[ $3 == yes ]] && echo lacks || echo still has) \"$2\""
}

views=(ViewRecord ViewValues ViewComment ViewDebug ViewEvaluate ViewSearching ViewLearning)
declare -A view_entry=(
  [ViewRecord]=MID_View_Window_Record [ViewValues]=MID_View_Window_Values [ViewComment]=MID_View_Window_Comment
  [ViewDebug]=MID_View_Window_Debug [ViewEvaluate]=MID_View_Window_Evaluate [ViewSearching]=MID_View_Window_Search
  [ViewLearning]=MID_View_Window_Learning
)

# ==== first run

e2e_start ./Pelmora
wid=$(e2e_wait_window Pelmora 10)
wait_for 2 MID_Setup >/dev/null
sleep 0.5

# 1. The views over the board go, one menu entry each.
e2e_log "1. The views over the board go, one menu entry each."
for view in "${views[@]}"; do
  rect_of 2 "$view" >/dev/null || continue
  menu "$wid" MID_Setup MID_View MID_View_Window "${view_entry[$view]}"
  wait_gone 2 "$view"
done
# The AI editor has no entry: it is dragged by its caption to the right.
if r=$(rect_of 2 ViewAI); then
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
menu "$wid" MID_Setup MID_Engine
wait_for 2 EngineSetupDialog >/dev/null
add=$(e2e_layout_caption_in 追加 EngineSetupDialog)
[[ -n $add ]] || e2e_fail "no 追加 in the registration dialog"
click_rect "$wid" "$add"
for ((i = 0; i < 200; ++i)); do
  zenity_wid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n 1 || true)
  [[ -n $zenity_wid ]] && break
  sleep 0.1
done
[[ -n $zenity_wid ]] || e2e_fail "no file dialog"
sleep 1
xdotool windowfocus --sync "$zenity_wid"
xdotool key --delay 60 ctrl+l
sleep 0.3
xdotool type --delay 30 -- "$E2E_ROOT/engine/tovik"
sleep 0.3
xdotool key Return
# The dialog's list shows the engine's id name.
for ((i = 0; i < 200; ++i)); do
  [[ -n $(e2e_layout_caption_in Pelmora EngineSetupDialog) ]] && break
  sleep 0.1
done
((i < 200)) || e2e_fail "the registration list does not show tovik's id name"
dialog=$(rect_of 2 EngineSetupDialog)
close=$(awk -F'\t' -v d="$dialog" '$2 == "EngineSetupDialog" { on = 1 } on && $3 == "VTR::GUC::CloseButton" { print $5; exit }' "$PEL_LAYOUT_DUMP")
[[ -n $close ]] || e2e_fail "no close button on the registration dialog"
click_rect "$wid" "$close"
wait_gone 2 EngineSetupDialog

# 3. 対局 > 通常対局: tovik as 後手, OK.
e2e_log "3. 対局 > 通常対局: tovik as 後手, OK."
read_squares
png=$(e2e_shot "$wid" before)
before=$(board "$png")
menu "$wid" MID_Battle MID_BattleStart
click_rect "$wid" "$(wait_for 2 NewGameSecondPlayer)"
list=$(wait_for 3 VTR::GUC::ActiveSelectorList)
read -r l t r b <<<"$list"
# Two rows: the person, then tovik.
e2e_click "$wid" $(((l + r) / 2)) $((t + (b - t) * 3 / 4))
for ((i = 0; i < 50; ++i)); do
  [[ $(awk -F'\t' '$2 == "NewGameSecondPlayer" { print $4 }' "$PEL_LAYOUT_DUMP") == Pelmora ]] && break
  sleep 0.1
done
((i < 50)) || e2e_fail "後手 did not become tovik"
click_rect "$wid" "$(wait_for 4 OK)"

# 4. The game runs.
e2e_log "4. The game runs."
wait_title "$wid" " [対局中] " yes 20

# 5. 7g7f by two clicks.
e2e_log "5. 7g7f by two clicks."
read_squares
e2e_click "$wid" $(($(left 6) + 30)) $(($(top 6) + 32))
sleep 0.3
e2e_click "$wid" $(($(left 6) + 30)) $(($(top 5) + 32))
for ((i = 0; i < 50; ++i)); do
  png=$(e2e_shot "$wid" moved)
  mine=$(board "$png")
  # Square (x, y) is character y * 9 + x.
  [[ ${mine:5*9+6:1} == 1 && ${mine:6*9+6:1} == 0 ]] && break
  sleep 0.1
done
((i < 50)) || e2e_fail "7g7f is not on the board"
(($(changed_of "$before" "$mine" 2) == 0)) || e2e_fail "a second-player piece moved with the person's move"

# 6. tovik answers: exactly one of its pieces moves, within 40 s.
e2e_log "6. tovik answers: exactly one of its pieces moves, within 40 s."
for ((i = 0; i < 400; ++i)); do
  png=$(e2e_shot "$wid" answer)
  answer=$(board "$png")
  (($(changed_of "$mine" "$answer" 2) > 0)) && break
  sleep 0.1
done
((i < 400)) || e2e_fail "tovik did not answer within 40 s"
sleep 0.5
png=$(e2e_shot "$wid" answer)
answer=$(board "$png")
(($(changed_of "$mine" "$answer" 2) == 2)) || e2e_fail "tovik's answer changed $(changed_of "$mine" "$answer" 2) squares of its own, not a move's 2"
(($(changed_of "$mine" "$answer" 1) == 0)) || e2e_fail "tovik's answer took a piece at the start"

# 7. 中断: the game ends.
e2e_log "7. 中断: the game ends."
click_rect "$wid" "$(wait_for 2 MID_BattleBreak)"
wait_title "$wid" " [対局中] " no 20

# 8. Close.
e2e_log "8. Close."
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

# ==== second run: what the first left behind

[[ -f $E2E_ROOT/sysdata.dat && -f $E2E_ROOT/windata.dat ]] || e2e_fail "the close wrote no settings files"
rm -f "$PEL_LAYOUT_DUMP"
e2e_start ./Pelmora
wid=$(e2e_wait_window Pelmora 10)
wait_for 2 MID_Setup >/dev/null
sleep 0.5
again=$(xdotool getwindowgeometry "$wid" | awk '/Position|Geometry/ { print $2 }' | tr '\n' ' ')
[[ $again == "$geometry" ]] || e2e_fail "the window is at $again, not $geometry as before"
for view in "${views[@]}"; do
  rect_of 2 "$view" >/dev/null && e2e_fail "$view is shown again"
done
menu "$wid" MID_Battle MID_BattleStart
click_rect "$wid" "$(wait_for 2 NewGameSecondPlayer)"
list=$(wait_for 3 VTR::GUC::ActiveSelectorList)
read -r l t r b <<<"$list"
e2e_click "$wid" $(((l + r) / 2)) $((t + (b - t) * 3 / 4))
for ((i = 0; i < 50; ++i)); do
  [[ $(awk -F'\t' '$2 == "NewGameSecondPlayer" { print $4 }' "$PEL_LAYOUT_DUMP") == Pelmora ]] && break
  sleep 0.1
done
((i < 50)) || e2e_fail "the restarted program does not offer tovik as 後手"
click_rect "$wid" "$(wait_for 4 CANCEL)"
wait_gone 2 NewGameDialog

e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0
e2e_log "passed"
