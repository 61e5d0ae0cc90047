#!/usr/bin/env bash
# Other programs' mistakes do not end Pelmora. x11_rogue plays a client
# whose window is gone before Pelmora answers it; xdotool sizes the main
# window beyond anything it can draw. After each, Pelmora goes on: its menu
# opens, its debugger output (copied to stderr) names the other client's
# window, and a close ends it with status 0.
#   1. Idle: 重み係数's number box copied through its context menu (コピー),
#      then the clipboard asked for by a requestor window destroyed at once;
#      the window sized to 32767 x 32767 and back: a square of the board
#      shows what it showed at the start.
#   2. Drags, which no window of Pelmora's takes (it offers no XdndAware):
#      an Xdnd enter, position and drop from a source window that no longer
#      exists; the same offering more than three types (the gone source's
#      type list would be read); from a live source whose first type is an
#      atom that does not exist; 200 client messages of made-up types and
#      data. None of them is answered or ends Pelmora.
#   3. In a game against tovik (後手) after 7g7f: the same drags; 中断 and a
#      close end it with status 0.
# Needs PEL_E2E_PELMORA (the program) and PEL_X11_ROGUE besides the
# library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
: "${PEL_X11_ROGUE:?PEL_X11_ROGUE names the x11_rogue program}"
# zenity (the engine registration's file dialog) without the accessibility
# bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

# noted REQUEST: the debugger output holds the line of an error about
# another client's window in that request, and nothing ended the program.
noted() {
  grep -qE "^X: another client's 0x[0-9a-f]+ is gone: BadWindow \(.+\) in $1$" "$E2E_ROOT/stderr.log" ||
    e2e_fail "no note of another client's window in $1: $(grep -a '^X:\|^Pelmora:' "$E2E_ROOT/stderr.log")"
}

# goes_on WID: Pelmora still runs and its 棋譜 menu opens and closes.
goes_on() {
  e2e_running || e2e_fail "Pelmora ended: $(tail -n 1 "$E2E_ROOT/stderr.log")"
  e2e_click_id "$1" MID_MenuFile
  e2e_wait_for 5 e2e_main_rect MID_SaveRecord >/dev/null || e2e_fail "the 棋譜 menu did not open"
  e2e_key "$1" Escape
  e2e_move "$1" 1100 800
  e2e_running || e2e_fail "Pelmora ended: $(tail -n 1 "$E2E_ROOT/stderr.log")"
}

# drags WID: every drag and the made-up client messages, each followed by a
# look at the menu (input that comes after them: the server delivers in
# order, so Pelmora has read them by then). Pelmora answers none of them:
# no note of an answer to a gone window.
drags() {
  local how
  for how in "" list badatom; do
    "$PEL_X11_ROGUE" dnd "$1" $how || e2e_fail "x11_rogue could not send the drag${how:+ ($how)}"
    goes_on "$1"
  done
  "$PEL_X11_ROGUE" random "$1" 200 || e2e_fail "x11_rogue could not send its client messages"
  goes_on "$1"
  ! grep -q "in X_SendEvent$" "$E2E_ROOT/stderr.log" || e2e_fail "Pelmora answered a drag it never offered to take"
}

e2e_pelmora_stage
# The views beside the board: the search parameters' number boxes show.
e2e_fixture windata.dat

e2e_log "1. Idle: the clipboard and a size from other clients."
PEL_DEBUG_OUTPUT=1 e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
e2e_read_squares
# The middle of square 5e (empty at the start), as the fresh start shows it.
sx=$(($(e2e_square_left 4) + 30))
sy=$(($(e2e_square_top 4) + 30))
read -r r0 g0 b0 _ <<<"$(e2e_probe "$(e2e_settled "$wid" start)" "$sx" "$sy")"
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { sub("x", " ", $2); print $2 }')

caption=$(e2e_wait_for e2e_main_text ViewSearching 重み係数) || e2e_fail "no 重み係数 in the layout dump"
box=$(e2e_main_near ViewSearching ::NumBox "$caption" below)
[[ -n $box ]] || e2e_fail "no number box under 重み係数"
read -r x y <<<"$(e2e_centre "${box#*$'\t'}")"
e2e_click "$wid" "$x" "$y" 3
e2e_click_rect "$wid" "$(e2e_wait_for e2e_layout_caption_rect コピー)"
owner=""
for ((i = 0; i < 50; ++i)); do
  owner=$("$PEL_X11_ROGUE" clipboard 2>/dev/null) && break
  sleep 0.1
done
[[ -n $owner ]] || e2e_fail "コピー left nobody owning the clipboard"
for ((i = 0; i < 50; ++i)); do
  grep -q "in X_ChangeProperty$" "$E2E_ROOT/stderr.log" && break
  e2e_running || break
  sleep 0.1
done
goes_on "$wid"
noted X_ChangeProperty

# Beyond what it can draw, then back to the size it had.
xdotool windowsize "$wid" 32767 32767
sleep 1
e2e_running || e2e_fail "Pelmora ended at 32767 x 32767: $(tail -n 1 "$E2E_ROOT/stderr.log")"
xdotool windowsize "$wid" $geometry
goes_on "$wid"
e2e_wait_pixel "$wid" "$sx" "$sy" "$r0" "$g0" "$b0" 3 >/dev/null
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

e2e_log "2. Drags and made-up client messages, idle: none is taken."
rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log"
PEL_DEBUG_OUTPUT=1 e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
xprop -id "$wid" XdndAware | grep -q "not found" || e2e_fail "Pelmora's window offers drops: $(xprop -id "$wid" XdndAware)"
drags "$wid"

e2e_log "3. The same in a game against tovik."
e2e_play_7g7f "$wid"
drags "$wid"
pgrep -f "^$E2E_ROOT/engine/tovik" >/dev/null || e2e_fail "tovik no longer runs"
e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_BattleBreak)"
e2e_wait_title "$wid" " [対局中] " no 20
e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0

e2e_log "passed"
