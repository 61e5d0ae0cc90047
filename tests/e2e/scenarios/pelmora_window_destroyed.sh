#!/usr/bin/env bash
# Another client destroying Pelmora's main window (xdotool windowclose, as
# scripts and some desktop tools do) ends it in order, the display still
# there: the X errors that follow name the window that has gone. In a game
# against tovik (後手) the person plays 7g7f; once the record view lists it
# the window is destroyed: within 10 s Pelmora has ended with status 1, its
# stderr names the X error in one line of its own (none of Xlib's), tovik
# was sent "quit" (the debugger output, copied to stderr, shows it), nothing
# of its session is left and the settings files are as they were
# (windata.dat the one it started with, no sysdata.dat). Then an idle
# Pelmora: the same end, and the line is all its stderr. Then one showing
# its file dialog (zenity, from 棋譜 > 読込): the dialog goes with it.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

# The error and the request differ with what the program was doing then
# (BadDrawable in X_ShmPutImage, BadWindow in an XInputExtension request).
error_line='^Pelmora: the display refused a request: Bad[A-Za-z]+ \(.+\) in .+$'

zenity_windows() { xdotool search --onlyvisible --class zenity 2>/dev/null || true; }

# window_destroyed WID: destroys the window from this client and checks
# Pelmora's end.
window_destroyed() {
  local start
  start=$(date +%s%N)
  xdotool windowclose "$1" || e2e_fail "could not destroy window $1"
  e2e_expect_display_end "$start" "$error_line"
}

e2e_pelmora_stage
# The views beside the board.
e2e_fixture windata.dat

e2e_log "1. A game against tovik as 後手, 7g7f, then the window is destroyed."
# The lines sent to tovik go to stderr too.
PEL_DEBUG_OUTPUT=1 e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
e2e_play_7g7f "$wid"
window_destroyed "$wid"
grep -qx "S1:quit" "$E2E_ROOT/stderr.log" || e2e_fail "tovik was not sent \"quit\""

e2e_log "2. An idle Pelmora, no engine started."
rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log"
e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
window_destroyed "$wid"
[[ $(wc -l <"$E2E_ROOT/stderr.log") == 1 ]] || e2e_fail "stderr holds more than the line: $(cat "$E2E_ROOT/stderr.log")"

e2e_log "3. Pelmora showing its file dialog: the dialog goes too."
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
window_destroyed "$wid"
for ((i = 0; i < 50; ++i)); do
  [[ -z $(zenity_windows) ]] && break
  sleep 0.1
done
[[ -z $(zenity_windows) ]] || e2e_fail "the file dialog is still shown"

e2e_log "passed"
