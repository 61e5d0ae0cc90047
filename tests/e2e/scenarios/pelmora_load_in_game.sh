#!/usr/bin/env bash
# No record is loaded into a running game: in a game against tovik (後手,
# " [対局中] " in the title) the person plays 7g7f and tovik answers; then
# 棋譜 > 読込 opens no file dialog but a message box (zenity) titled "確認"
# that says "対局中は棋譜を読み込めません。", seen on screenshots (shots/
# refused_box.png, the box alone, and refused_screen.png). Answered, it
# leaves the game as it was: the record view lists the same rows, the board
# on the screenshot is the same, the title still has " [対局中] ". The game
# goes on: 2g2f, and tovik answers it (no result box). After 中断 the same
# 読込 takes a 香落ち record through the file dialog.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
# An engine's start and two moves of its own: more time than the default.
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

e2e_pelmora_stage
# The views beside the board.
e2e_fixture windata.dat
lance=$E2E_ROOT/lance.ki2
printf '手合割：香落ち\n上手：甲\n下手：乙\n△３四歩 ▲７六歩\n△８四歩\n' >"$lance"

# wait_rows N [SECONDS=40]: waits until the record view lists N rows or more.
wait_rows() {
  local i
  for ((i = 0; i < ${2:-40} * 10; ++i)); do
    mapfile -t rows < <(e2e_record_rows)
    ((${#rows[@]} >= $1)) && return 0
    sleep 0.1
  done
  e2e_fail "the record view lists ${#rows[@]} rows, not $1, after ${2:-40} s: ${rows[*]}"
}
# The zenity windows shown now.
zenity_windows() { xdotool search --onlyvisible --class zenity 2>/dev/null || true; }
# The --text of the zenity process the program runs now.
zenity_text() {
  local pid
  for pid in $(pgrep -P "$E2E_PID" -x zenity || true); do
    tr '\0' '\n' <"/proc/$pid/cmdline" | sed -n 's/^--text=//p'
  done
}

e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5

e2e_log "a game against tovik as 後手"
e2e_register_engine "$wid" "$E2E_ROOT/engine/tovik"
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine_second "$wid"
e2e_click_rect "$wid" "$(e2e_wait_shown 4 OK)"
e2e_wait_title "$wid" " [対局中] " yes 20

e2e_log "7g7f, and tovik's answer"
e2e_read_squares
e2e_click_square "$wid" 6 6
sleep 0.3
e2e_click_square "$wid" 6 5
wait_rows 3
[[ ${rows[1]} == "  1▲７六歩" && ${rows[2]} == "  2△"* ]] || e2e_fail "the record view lists: ${rows[*]}"
sleep 0.5
played=("${rows[@]}")
board=$(e2e_board "$(e2e_shot "$wid" played)")

e2e_log "棋譜 > 読込 in the game: a box, no file dialog"
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
for ((i = 0; i < 200; ++i)); do
  box=$(zenity_windows | head -n 1)
  [[ -n $box ]] && break
  sleep 0.1
done
[[ -n $box ]] || e2e_fail "no window after 読込 in the game"
# The picture settles a moment after the window maps.
sleep 1
title=$(xdotool getwindowname "$box")
[[ $title == 確認 ]] || e2e_fail "the window after 読込 is titled \"$title\", not 確認 (a file dialog?)"
text=$(zenity_text)
[[ $text == "対局中は棋譜を読み込めません。" ]] || e2e_fail "the box says \"$text\""
png=$(e2e_shot "$box" refused_box)
read -r bw bh <<<"$(xdotool getwindowgeometry "$box" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')"
dark=$("$E2E_X11_TOOL" dark "$png" 0 0 "$bw" "$bh" 90)
((dark > 100)) || e2e_fail "the box shows $dark dark pixels: no text on it"
e2e_shot root refused_screen >/dev/null
xdotool windowfocus --sync "$box"
xdotool key Return
for ((i = 0; i < 100; ++i)); do
  [[ -z $(zenity_windows) ]] && break
  sleep 0.1
done
[[ -z $(zenity_windows) ]] || e2e_fail "the box is still shown"

e2e_log "the game is as it was"
sleep 0.5
mapfile -t rows < <(e2e_record_rows)
[[ ${rows[*]} == "${played[*]}" ]] || e2e_fail "the record view lists \"${rows[*]}\", not \"${played[*]}\""
after=$(e2e_board "$(e2e_shot "$wid" kept)")
[[ $after == "$board" ]] || e2e_fail "the board reads $after, not $board"
e2e_wait_title "$wid" " [対局中] " yes 2

e2e_log "2g2f, and tovik answers the game as played"
e2e_click_square "$wid" 1 6
sleep 0.3
e2e_click_square "$wid" 1 5
wait_rows 5
[[ ${rows[3]} == "  3▲２六歩" && ${rows[4]} == "  4△"* ]] || e2e_fail "the record view lists: ${rows[*]}"
sleep 0.5
[[ -z $(zenity_windows) ]] || e2e_fail "a box is shown after tovik's answer: \"$(zenity_text)\""
e2e_wait_title "$wid" " [対局中] " yes 2
e2e_shot "$wid" went_on >/dev/null

e2e_log "中断, then 読込 takes the record"
e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_BattleBreak)"
e2e_wait_title "$wid" " [対局中] " no 20
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
e2e_zenity_answer "$lance" ctrl+l
for ((i = 0; i < 100; ++i)); do
  mapfile -t rows < <(e2e_record_rows)
  [[ ${rows[1]:-} == "  1△３四歩" ]] && break
  sleep 0.1
done
[[ ${#rows[@]} == 4 && ${rows[1]} == "  1△３四歩" && ${rows[3]} == "  3△８四歩" ]] ||
  e2e_fail "after 中断 the record view lists: ${rows[*]}"

e2e_finish "$wid"
