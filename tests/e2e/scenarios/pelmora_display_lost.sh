#!/usr/bin/env bash
# Losing the display ends Pelmora by itself. In a game against tovik (後手)
# the person plays 7g7f; once the record view lists it, the scenario ends
# its X server (SIGTERM): within 10 s Pelmora has ended with status 1, its
# stderr says in one line that the display was lost (none of Xlib's words),
# nothing of its session is left (no tovik of the scratch root), tovik was
# sent "quit" as at a close (the debugger output, copied to stderr, shows
# it), and the settings files are as they were (windata.dat the one it
# started with, no sysdata.dat). Then an idle Pelmora, no engine started,
# loses its server to SIGKILL: the same end, and the line is all its stderr.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
export E2E_OWN_DISPLAY=1
export E2E_TIMEOUT=${E2E_TIMEOUT:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
# zenity without the accessibility bus or a portal: a plain GTK window.
export NO_AT_BRIDGE=1 GTK_USE_PORTAL=0

lost_line="Pelmora: the connection to the display was lost"

# display_lost SIGNAL: ends the X server with the signal and checks Pelmora's
# end.
display_lost() {
  local start
  start=$(date +%s%N)
  e2e_display_end "$1"
  e2e_expect_display_end "$start" "^$lost_line\$"
}

e2e_pelmora_stage
# The views beside the board.
e2e_fixture windata.dat

e2e_log "1. A game against tovik as 後手, 7g7f, then the server goes."
e2e_display_start
# The lines sent to tovik go to stderr too.
PEL_DEBUG_OUTPUT=1 e2e_pelmora_start "Pelmora ver1.0RC2 "
wid=$E2E_WID
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
e2e_play_7g7f "$wid"
display_lost TERM
grep -qx "S1:quit" "$E2E_ROOT/stderr.log" || e2e_fail "tovik was not sent \"quit\""

e2e_log "2. An idle Pelmora, no engine started: the server is killed."
rm -f "$PEL_LAYOUT_DUMP" "$E2E_ROOT/stderr.log"
e2e_display_start
e2e_pelmora_start "Pelmora ver1.0RC2 "
e2e_wait_shown 2 MID_Setup >/dev/null
sleep 0.5
display_lost KILL
[[ $(<"$E2E_ROOT/stderr.log") == "$lost_line" ]] || e2e_fail "stderr holds more than the line: $(cat "$E2E_ROOT/stderr.log")"

e2e_log "passed"
