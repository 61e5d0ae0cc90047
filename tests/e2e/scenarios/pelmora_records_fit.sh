#!/usr/bin/env bash
# Records that cannot be read, and a dialog that must fit its screen, on a
# screen 1,000 pixels high with the main window as large. 棋譜 > 読込 of a
# PNG renamed .ki2 shows a message box ("エラー", zenity) and leaves the
# record view as it was ("開始" alone); 読込 of a 香落ち record then lists
# its moves and the board on the screenshot shows its start (上手's lance on
# 1一 gone). An engine declaring 30 options (the fake engine, registered
# under the name Pelmora) as 後手 in 対局 > 通常対局: the dialog and its OK
# stay on the screen, the option rows scroll by one row per wheel notch over
# them and per click on ▼ or ▲ (seen in the layout and on screenshots), and
# OK starts the game.
# Needs PEL_E2E_PELMORA and PEL_E2E_FAKE_ENGINE besides the library's
# variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-200}
export E2E_SCREEN=1600x1000x24
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
: "${PEL_E2E_FAKE_ENGINE:?PEL_E2E_FAKE_ENGINE names the fake USI engine}"

e2e_pelmora_stage
# The views beside the board, the main window as high as the screen.
e2e_windata_with_main_rect 0 0 1600 1000
damaged=$E2E_ROOT/picture.ki2
printf '\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89' >"$damaged"
good=$E2E_ROOT/lance.ki2
printf '手合割：香落ち\n上手：甲\n下手：乙\n△３四歩 ▲７六歩\n' >"$good"
# The fake engine under the name it then gives as its id name.
mkdir -p "$E2E_ROOT/fake"
e2e_link "$PEL_E2E_FAKE_ENGINE" "$E2E_ROOT/fake/Pelmora"
export FAKE_USI_MODE=manyoptions

# The id of the visible zenity window titled $1, waiting up to 20 s.
zenity_titled() {
  local i zid
  for ((i = 0; i < 200; ++i)); do
    for zid in $(xdotool search --onlyvisible --class zenity 2>/dev/null || true); do
      [[ $(xdotool getwindowname "$zid" 2>/dev/null) == "$1" ]] && { echo "$zid"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

start_board=222222222020000020222222222$(printf '0%.0s' {1..27})111111111010000010111111111
# 香落ち: square (0, 0), 1一, is empty.
lance_board=0${start_board:1}

e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
mapfile -t rows < <(e2e_record_rows)
[[ ${#rows[@]} == 1 && ${rows[0]} == "開始" ]] || e2e_fail "the record view starts with: ${rows[*]}"

e2e_log "棋譜 > 読込 of a PNG renamed .ki2: a message box, the record kept"
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
e2e_zenity_answer "$damaged" ctrl+l
box=$(zenity_titled エラー) || e2e_fail "no message box titled エラー"
sleep 0.5
e2e_shot root damaged_box >/dev/null
xdotool windowfocus --sync "$box"
xdotool key Return
for ((i = 0; i < 100; ++i)); do
  xdotool search --onlyvisible --class zenity >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.5
mapfile -t rows < <(e2e_record_rows)
[[ ${#rows[@]} == 1 && ${rows[0]} == "開始" ]] || e2e_fail "after the damaged file the record view lists: ${rows[*]}"

e2e_log "棋譜 > 読込 of a 香落ち record: its moves, its start on the board"
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
e2e_zenity_answer "$good" ctrl+l
for ((i = 0; i < 100; ++i)); do
  mapfile -t rows < <(e2e_record_rows)
  ((${#rows[@]} >= 3)) && break
  sleep 0.1
done
[[ ${rows[0]} == "開始" && ${rows[1]} == "  1△３四歩" && ${rows[2]} == "  2▲７六歩" ]] ||
  e2e_fail "the record view lists: ${rows[*]}"
e2e_read_squares
for ((i = 0; i < 20; ++i)); do
  png=$(e2e_shot "$wid" lance_start)
  shown_board=$(e2e_board "$png")
  [[ $shown_board == "$lance_board" ]] && break
  sleep 0.2
done
[[ $shown_board == "$lance_board" ]] || e2e_fail "the board reads $shown_board, not $lance_board"

e2e_log "an engine of 30 options as 後手: the new-game dialog fits the screen"
e2e_register_engine "$wid" "$E2E_ROOT/fake/Pelmora"
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine_second "$wid"
sleep 0.5
read -r l t r b <<<"$(e2e_wait_shown 2 NewGameDialog)"
((t >= 0 && b <= 1000)) || e2e_fail "the dialog spans $t..$b on a screen 1000 high"
ok=$(e2e_wait_shown 4 OK)
read -r l t r b <<<"$ok"
((t >= 0 && b <= 1000)) || e2e_fail "OK spans $t..$b on a screen 1000 high"
# A vertical bar beside the option rows, inside the dialog.
read -r dl dt dr db <<<"$(e2e_layout_find 2 NewGameDialog)"
bars=$(awk -F'\t' -v l="$dl" -v t="$dt" -v r="$dr" -v b="$db" '$3 == "VTR::GUC::ScrollBar" {
    split($5, q, " "); if (q[1] >= l && q[3] <= r && q[2] >= t && q[4] <= b && q[4] - q[2] > q[3] - q[1]) n++ }
    END { print n + 0 }' "$PEL_LAYOUT_DUMP")
((bars > 0)) || e2e_fail "the option rows show no scroll bar"
e2e_shot "$wid" new_game >/dev/null

e2e_log "the option rows scroll a row per wheel notch and per click on ▼"
read -r bl bt br bb <<<"$(awk -F'\t' -v l="$dl" -v t="$dt" -v r="$dr" -v b="$db" '$3 == "VTR::GUC::ScrollBar" {
    split($5, q, " "); if (q[1] >= l && q[3] <= r && q[2] >= t && q[4] <= b && q[4] - q[2] > q[3] - q[1]) { print $5; exit } }' \
  "$PEL_LAYOUT_DUMP")"
# The top of the option row named $1, as the last paint left it.
row_top() { awk -F'\t' -v c="$1" '$4 == c { split($5, q, " "); print q[2]; exit }' "$PEL_LAYOUT_DUMP"; }
# wait_row_top NAME TOP WHAT: the row's top reaches TOP within 5 s.
wait_row_top() {
  local i
  for ((i = 0; i < 50; ++i)); do
    [[ $(row_top "$1") == "$2" ]] && return 0
    sleep 0.1
  done
  e2e_fail "$3: the row \"$1\" stands at $(row_top "$1"), not at $2"
}
top0=$(row_top "Analysis Contempt")
pitch=$(($(row_top "Book File") - top0))
((pitch > 10)) || e2e_fail "the option rows stand $pitch pixels apart"
# The names column from the fourth row down, as the screen shows it: after
# one row of scrolling each pixel there is the one a row lower before.
read -r nl _ _ _ <<<"$(e2e_layout_caption_rect "Analysis Contempt")"
names_shifted() {
  local before=$1 after=$2 x y was=() now=()
  for ((y = top0 + 3 * pitch; y < top0 + 8 * pitch; y += 2)); do
    for x in $((nl + 4)) $((nl + 12)) $((nl + 20)) $((nl + 28)) $((nl + 36)); do
      was+=("$x" $((y + pitch)))
      now+=("$x" "$y")
    done
  done
  [[ $(e2e_probe "$before" "${was[@]}") == "$(e2e_probe "$after" "${now[@]}")" ]]
}
unscrolled=$(e2e_shot "$wid" options_top)
# A notch towards the person (button 5) over a row's name shows the next row
# at the top; a notch away (button 4) brings the first back.
read -r l t r b <<<"$(e2e_layout_caption_rect "Extra Option 05")"
e2e_click "$wid" $(((l + r) / 2)) $(((t + b) / 2)) 5
wait_row_top "Analysis Contempt" $((top0 - pitch)) "a wheel notch down"
names_shifted "$unscrolled" "$(e2e_shot "$wid" options_wheel)" || e2e_fail "the screen does not show the rows one row up"
e2e_click "$wid" $(((l + r) / 2)) $(((t + b) / 2)) 4
wait_row_top "Analysis Contempt" "$top0" "a wheel notch up"
# ▼ at the foot of the bar, then ▲ at its head.
e2e_click "$wid" $(((bl + br) / 2)) $((bb - 9))
wait_row_top "Analysis Contempt" $((top0 - pitch)) "▼"
names_shifted "$unscrolled" "$(e2e_shot "$wid" options_arrow)" || e2e_fail "the screen does not show the rows one row up"
e2e_click "$wid" $(((bl + br) / 2)) $((bt + 9))
wait_row_top "Analysis Contempt" "$top0" "▲"

e2e_click_rect "$wid" "$ok"
e2e_wait_title "$wid" " [対局中] " yes 20
e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_BattleBreak)"
e2e_wait_title "$wid" " [対局中] " no 20

e2e_finish "$wid"
