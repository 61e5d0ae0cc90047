#!/usr/bin/env bash
# Sizes never end Pelmora, whoever sets them and whatever it draws then.
# 1. No window manager: another client (xdotool) sizes the window to
#    1000 x 600 and 1500 x 1100 in turn every 50 ms while 設定's page is
#    opened and closed 20 times: Pelmora goes on.
# 2. openbox, tovik against tovik: eight resizes through openbox's own
#    Alt + right-button drag, about a second each, shrinking and growing in
#    turn, while the engines play: Pelmora goes on; the game over (broken
#    off, or its result answered), its menu opens, and the window manager's
#    close ends it with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-180}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity (the engine registration's file dialog) without the accessibility
# bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

title="Pelmora ver1.0RC2 "

# alive WHEN: Pelmora still runs (else its last line says why).
alive() {
  e2e_running || e2e_fail "Pelmora ended $1: $(tail -n 1 "$E2E_ROOT/stderr.log")"
}

# setup_opens WID: a click on 設定 (at setup_at, read once: the menu bar
# stays where it is whatever the window's size) opens its page (エンジン登録
# in the layout dump), and the pointer leaving it closes it again.
setup_at=""
setup_opens() {
  [[ -n $setup_at ]] || setup_at=$(e2e_wait_shown 2 MID_Setup)
  e2e_click_rect "$1" "$setup_at"
  e2e_wait_for 5 e2e_main_rect MID_Engine >/dev/null || { alive "at 設定"; e2e_fail "設定 does not open its page"; }
  e2e_move "$1" 700 500
  e2e_wait_for 5 setup_closed >/dev/null || e2e_fail "設定's page stays open after the pointer left it"
}
setup_closed() {
  [[ -z $(e2e_main_rect MID_Engine) ]] && echo closed
  return 0
}

# finish_game WID: the engines' game is over and nothing asks about it: it
# is broken off (中断) if it still runs, and the box that tells its result,
# if it ended by itself meanwhile, is answered.
finish_game() {
  local wid=$1 box i quiet=0
  [[ $(e2e_title "$wid") == *" [対局中] "* ]] && e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_BattleBreak)"
  # Over once the title says so and no box has come for a second.
  for ((i = 0; i < 200 && quiet < 10; ++i)); do
    box=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n 1 || true)
    if [[ -n $box ]]; then
      xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
      quiet=0
    elif [[ $(e2e_title "$wid") != *" [対局中] "* ]] && ! pgrep -P "$E2E_PID" -x zenity >/dev/null; then
      quiet=$((quiet + 1))
    else
      quiet=0
    fi
    sleep 0.1
  done
  ((quiet >= 10)) || e2e_fail "the engines' game does not end"
}

# size_loop WID: another client sizes the window in turn until killed.
size_loop() {
  while :; do
    xdotool windowsize "$1" 1000 600 2>/dev/null || true
    sleep 0.05
    xdotool windowsize "$1" 1500 1100 2>/dev/null || true
    sleep 0.05
  done
}

# wm_resize WID DX DY: one resize through openbox, as a person does it: Alt
# held, the right button pressed in the window's bottom-right quarter (the
# corner it moves), moved by DX, DY over about a second, released.
wm_resize() {
  local wid=$1 dx=$2 dy=$3 x y w h step
  read -r x y w h <<<"$(e2e_client_rect "$wid")"
  x=$((x + w - 60)) y=$((y + h - 60))
  # (Not --sync: the last drag often left the pointer there already, and
  # --sync then waits for a motion that never comes.)
  xdotool mousemove "$x" "$y"
  xdotool keydown alt
  xdotool mousedown 3
  for step in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.1
    xdotool mousemove "$((x + dx * step / 10))" "$((y + dy * step / 10))"
  done
  xdotool mouseup 3
  xdotool keyup alt
}

# one_second_moves WID: in the new-game dialog, both clocks at no main time
# (分 from 30 to 0) and a byoyomi of 1 s (秒 from 10 to 1): the engines
# answer move after move, and the views change all the while. Each box
# takes new text: the caret to the end, the old text erased, the new typed.
one_second_moves() {
  local wid=$1 rects=() rect
  mapfile -t rects < <(awk -F'\t' '$3 == "VTR::GUC::NumBox" && ($4 == "30" || $4 == "10") { print $4 " " $5 }' \
    "$PEL_LAYOUT_DUMP")
  ((${#rects[@]} == 4)) || e2e_fail "the new-game dialog shows ${#rects[@]} of its four clock boxes at 30 and 10"
  for rect in "${rects[@]}"; do
    e2e_click_rect "$wid" "${rect#* }"
    e2e_key "$wid" ctrl+Right BackSpace BackSpace BackSpace BackSpace
    e2e_type "$wid" "$([[ ${rect%% *} == 30 ]] && echo 0 || echo 1)"
  done
}

e2e_pelmora_stage
e2e_windata_with_main_rect 100 100 1180 940

e2e_log "1. Another client's sizes every 50 ms while 設定 opens and closes 20 times."
e2e_pelmora_start "$title"
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
# (The loop's subshell leaves the scenario's end to the scenario.)
(
  trap - EXIT
  trap 'exit 0' TERM
  size_loop "$wid"
) &
sizer=$!
trap 'status=$?; kill "$sizer" 2>/dev/null; (exit "$status"); e2e_cleanup' EXIT
# The look that counts comes after the loop: under it the page is only
# looked for a moment (a size change may close it again at once).
for ((round = 1; round <= 20; ++round)); do
  alive "at the menu's opening $round under another client's sizes"
  [[ -n $setup_at ]] || setup_at=$(e2e_wait_shown 2 MID_Setup)
  e2e_click_rect "$wid" "$setup_at"
  e2e_wait_for 1 e2e_main_rect MID_Engine >/dev/null || true
  e2e_move "$wid" 700 500
  e2e_wait_for 1 setup_closed >/dev/null || true
done
kill "$sizer"
wait "$sizer" 2>/dev/null || true
trap e2e_cleanup EXIT
alive "after the size loop"
xdotool windowsize "$wid" 1080 840
setup_opens "$wid"
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

e2e_log "2. openbox: eight resizes by Alt + right-button drags, tovik against tovik."
e2e_wm_start
rm -f "$PEL_LAYOUT_DUMP"
setup_at=""
e2e_windata_with_main_rect 100 100 1180 940
e2e_pelmora_start "$title"
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
e2e_register_engine "$wid" "$E2E_ROOT/engine/tovik"
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine "$wid" NewGameFirstPlayer
e2e_new_game_engine "$wid" NewGameSecondPlayer
one_second_moves "$wid"
e2e_click_rect "$wid" "$(e2e_wait_shown 4 OK)"
e2e_wait_title "$wid" " [対局中] " yes 20
# The drags begin while both engines play (tovik answers within a fraction
# of its second, so a game may end during them: its result box is then
# answered before the menu is tried).
(($(pgrep -c -f "^$E2E_ROOT/engine/tovik") == 2)) || e2e_fail "the engines' game does not run"
for ((drag = 1; drag <= 8; ++drag)); do
  if ((drag % 2)); then wm_resize "$wid" -240 -180; else wm_resize "$wid" 240 180; fi
  alive "by resize $drag in the engines' game"
  e2e_log "resize $drag, $(e2e_client_rect "$wid"), $(pgrep -c -f "^$E2E_ROOT/engine/tovik") tovik run"
done
e2e_shot root resized >/dev/null
finish_game "$wid"
setup_opens "$wid"
alive "after the resizes"
e2e_log "closing"
e2e_wm_close "$wid"
e2e_wait_exit 30
[[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
e2e_expect_status 0
e2e_log "passed"
