#!/usr/bin/env bash
# Another client destroying Pelmora's main window ends it in order, the
# display still there. Two ways: xdotool windowclose destroys it, as scripts
# and some desktop tools do; x11_rogue adopt reparents it into a window of
# its own, holds it a second (Pelmora has taken the move in and makes no
# request on the window any more) and exits without a save-set, as a broken
# embedder or window manager does, and the server destroys it with the
# rogue's.
# 1. In a game against tovik (後手) the person plays 7g7f; once the record
#    view lists it the window is destroyed (windowclose): within 10 s
#    Pelmora has ended with status 1, its stderr names the end in one line
#    of its own (none of Xlib's), tovik was sent "quit" (the debugger
#    output, copied to stderr, shows it), nothing of its session is left
#    and the settings files are as they were (windata.dat the one it
#    started with, no sysdata.dat).
# 2. The same game, the window adopted away: the same end, within 2 s.
# 3. An idle Pelmora, no engine started, its window destroyed: the same
#    end, and the line is all its stderr.
# 4. An idle Pelmora, its window adopted away: the same end within 2 s, the
#    line all its stderr.
# 5. One showing its file dialog (zenity, from 棋譜 > 読込), its window
#    destroyed: the dialog goes with it.
# 6. An idle Pelmora whose hidden window (the 16 x 16 one the Direct3D
#    device draws through, never mapped) another client destroys 3 s after
#    the start: Pelmora ends as for its main window (status 1, its own line,
#    nothing written), or goes on and a close ends it with status 0; never
#    an X error's line after writing its settings.
# 7. The same, the hidden window destroyed as soon as it is there (SDL and
#    the device may still be making it): the same end, its line or the X
#    error's, or a close with status 0.
# 8. The same, the hidden window destroyed 200 ms after it is there: the
#    same end with its own line, or a close with status 0.
# 9. An idle Pelmora sent a DestroyNotify made up by another client
#    (x11_rogue fake-destroy: send_event set, its window still there): it
#    runs on, and a close ends it with status 0.
# Needs PEL_E2E_PELMORA (the program) and PEL_X11_ROGUE besides the
# library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

# The line names the window's end, or the X error that came first (its
# request differs with what the program was doing then: BadDrawable in
# X_ShmPutImage, BadWindow in an XInputExtension request).
end_line='^Pelmora: (its window was destroyed by another client|the display refused a request: Bad[A-Za-z]+ \(.+\) in .+)$'
: "${PEL_X11_ROGUE:?PEL_X11_ROGUE names the x11_rogue program}"

zenity_windows() { xdotool search --onlyvisible --class zenity 2>/dev/null || true; }

# window_destroyed WID HOW: destroys the window from another client (HOW
# destroy: xdotool windowclose; adopt: x11_rogue adopt) and checks
# Pelmora's end (within 2 s of the rogue's exit when adopted).
window_destroyed() {
  local start
  if [[ $2 == adopt ]]; then
    "$PEL_X11_ROGUE" adopt "$1" 1000 || e2e_fail "x11_rogue could not adopt window $1"
    start=$(date +%s%N)
    e2e_expect_display_end "$start" "$end_line" 2
  else
    start=$(date +%s%N)
    xdotool windowclose "$1" || e2e_fail "could not destroy window $1"
    e2e_expect_display_end "$start" "$end_line"
  fi
}

# game_then WHAT HOW: Pelmora in a game against tovik, 7g7f played, then its
# window destroyed; tovik must have been sent "quit".
game_then() {
  e2e_log "$1"
  rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log"
  # The lines sent to tovik go to stderr too.
  PEL_DEBUG_OUTPUT=1 e2e_pelmora_start "Pelmora ver1.0RC2 "
  wid=$E2E_WID
  e2e_wait_shown 2 MID_Setup >/dev/null
  sleep 0.5
  e2e_play_7g7f "$wid"
  window_destroyed "$wid" "$2"
  grep -qx "S1:quit" "$E2E_ROOT/stderr.log" || e2e_fail "tovik was not sent \"quit\""
}

# idle_then WHAT HOW: an idle Pelmora, no engine started, its window
# destroyed; the line is all its stderr.
idle_then() {
  e2e_log "$1"
  rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log"
  e2e_pelmora_start "Pelmora ver1.0RC2 "
  wid=$E2E_WID
  e2e_wait_shown 2 MID_Setup >/dev/null
  sleep 0.5
  window_destroyed "$wid" "$2"
  [[ $(wc -l <"$E2E_ROOT/stderr.log") == 1 ]] || e2e_fail "stderr holds more than the line: $(cat "$E2E_ROOT/stderr.log")"
}

e2e_pelmora_stage
# The views beside the board.
e2e_fixture windata.dat

game_then "1. A game against tovik as 後手, 7g7f, then the window is destroyed." destroy
game_then "2. The same game, then the window is adopted away." adopt
idle_then "3. An idle Pelmora, no engine started, its window destroyed." destroy
idle_then "4. An idle Pelmora, its window adopted away." adopt

e2e_log "5. Pelmora showing its file dialog: the dialog goes too."
rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log"
e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
e2e_menu "$wid" MID_MenuFile MID_LoadRecord
for ((i = 0; i < 200; ++i)); do
  [[ -n $(zenity_windows) ]] && break
  sleep 0.1
done
[[ -n $(zenity_windows) ]] || e2e_fail "no file dialog after 読込"
# The dialog is the program's child: the end checks that it is gone.
pgrep -P "$E2E_PID" -x zenity >/dev/null || e2e_fail "the file dialog is no child of Pelmora's"
window_destroyed "$wid" destroy
for ((i = 0; i < 50; ++i)); do
  [[ -z $(zenity_windows) ]] && break
  sleep 0.1
done
[[ -z $(zenity_windows) ]] || e2e_fail "the file dialog is still shown"

# hidden_window_destroyed start|shown MS LINE: starts Pelmora and destroys
# its hidden window MS after the start, or after the window is there. Pelmora
# ends by itself as for its main window (status 1, LINE, nothing written),
# or runs on and a close ends it with status 0.
hidden_window_destroyed() {
  local start hidden rest destroyed i
  rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log" "$E2E_ROOT/sysdata.dat"
  e2e_fixture windata.dat
  start=$(date +%s%N)
  e2e_start ./Pelmora
  for ((i = 0; i < 2000; ++i)); do
    hidden=$(e2e_device_window)
    [[ -n $hidden ]] && break
    e2e_running || e2e_fail "Pelmora ended before it made its hidden window: $(cat "$E2E_ROOT/stderr.log")"
    sleep 0.005
  done
  [[ -n $hidden ]] || e2e_fail "Pelmora has no hidden 16 x 16 window"
  [[ $1 == shown ]] && start=$(date +%s%N)
  rest=$(($2 - ($(date +%s%N) - start) / 1000000))
  ((rest > 0)) && sleep "$(printf '%d.%03d' $((rest / 1000)) $((rest % 1000)))"
  destroyed=$(date +%s%N)
  xdotool windowclose "$hidden" || e2e_fail "could not destroy window $hidden"
  e2e_log "destroyed $(((destroyed - start) / 1000000)) ms after $([[ $1 == shown ]] && echo "it was there" || echo "the start")"
  for ((i = 0; i < 30; ++i)); do
    e2e_running || break
    sleep 0.1
  done
  if e2e_running; then
    e2e_log "still running 3 s after its hidden window went: closed"
    e2e_close "$(e2e_wait_window "Pelmora ver1.0RC2 " 10)"
    e2e_wait_exit 20
    e2e_log "ended after the close, status $E2E_STATUS"
    [[ $E2E_STATUS == 0 ]] || e2e_fail "status $E2E_STATUS after the close: $(cat "$E2E_ROOT/stderr.log")"
    ! grep -q "^Pelmora: " "$E2E_ROOT/stderr.log" || e2e_fail "an end's line after the close: $(cat "$E2E_ROOT/stderr.log")"
  else
    e2e_expect_display_end "$destroyed" "$3"
    [[ $(wc -l <"$E2E_ROOT/stderr.log") == 1 ]] || e2e_fail "stderr holds more than the line: $(cat "$E2E_ROOT/stderr.log")"
  fi
}

e2e_log "6. An idle Pelmora, its device's hidden window destroyed 3 s after the start."
hidden_window_destroyed start 3000 '^Pelmora: its window was destroyed by another client$'

# SDL may still be making it: its own requests on it may fail first.
e2e_log "7. Pelmora's hidden window destroyed as soon as it is there."
hidden_window_destroyed shown 0 "$end_line"

e2e_log "8. Pelmora's hidden window destroyed 200 ms after it is there."
hidden_window_destroyed shown 200 '^Pelmora: its window was destroyed by another client$'

e2e_log "9. An idle Pelmora sent a made-up DestroyNotify: it runs on, a close ends it."
rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log" "$E2E_ROOT/sysdata.dat"
e2e_fixture windata.dat
e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
"$PEL_X11_ROGUE" fake-destroy "$wid" || e2e_fail "x11_rogue could not send window $wid a DestroyNotify"
# The close reaches Pelmora after the made-up notice: a notice taken for
# the window's end would have ended it first, with status 1.
e2e_running || e2e_fail "Pelmora ended on a made-up DestroyNotify: $(cat "$E2E_ROOT/stderr.log")"
e2e_close "$wid"
e2e_wait_exit 20
[[ $E2E_STATUS == 0 ]] || e2e_fail "status $E2E_STATUS after the close: $(cat "$E2E_ROOT/stderr.log")"
! grep -q "^Pelmora: " "$E2E_ROOT/stderr.log" || e2e_fail "an end's line on stderr: $(cat "$E2E_ROOT/stderr.log")"

e2e_log "passed"
