#!/usr/bin/env bash
# Losing the display ends Pelmora by itself. In a game against tovik (後手)
# the person plays 7g7f; once the record view lists it, the scenario ends
# its X server (SIGTERM): within 10 s Pelmora has ended with a status of 1
# to 127 (no signal), its stderr says in one line that the display was lost,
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

# The record view's rows, one caption a line.
record_rows() {
  awk -F'\t' '$3 == "OVV::RVListItem" || ($3 == "VTR::GUC::ListLabel" && $4 == "開始") { print $4 }' \
    "$PEL_LAYOUT_DUMP" 2>/dev/null || true
}

# display_lost SIGNAL: ends the X server with the signal and checks Pelmora's
# end.
display_lost() {
  local start elapsed
  start=$(date +%s%N)
  e2e_display_end "$1"
  e2e_wait_exit 10
  elapsed=$((($(date +%s%N) - start) / 1000000))
  e2e_log "ended $elapsed ms after the server's SIG$1, status $E2E_STATUS"
  ((elapsed <= 10000)) || e2e_fail "Pelmora ended only $elapsed ms after its display"
  ((E2E_STATUS >= 1 && E2E_STATUS <= 127)) || e2e_fail "exit status $E2E_STATUS, expected 1 to 127"
  # Xlib's own words ("XIO: fatal IO error", "X connection to :N broken")
  # would mean its default handler ran.
  [[ $(grep -cxF "$lost_line" "$E2E_ROOT/stderr.log") == 1 ]] &&
    ! grep -qE '^XIO|^X connection to' "$E2E_ROOT/stderr.log" ||
    e2e_fail "stderr does not say once, and only, \"$lost_line\": $(cat "$E2E_ROOT/stderr.log")"
  ! pgrep -f "^$E2E_ROOT/engine/tovik" >/dev/null ||
    e2e_fail "a tovik of the scratch root is left: $(pgrep -af "^$E2E_ROOT/engine/tovik")"
  [[ ! -e $E2E_ROOT/sysdata.dat ]] || e2e_fail "sysdata.dat was written"
  cmp -s "$E2E_FIXTURES/windata.dat" "$E2E_ROOT/windata.dat" || e2e_fail "windata.dat was changed"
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
e2e_register_engine "$wid" "$E2E_ROOT/engine/tovik"
e2e_menu "$wid" MID_Battle MID_BattleStart
e2e_new_game_engine_second "$wid"
e2e_click_rect "$wid" "$(e2e_wait_shown 4 OK)"
e2e_wait_title "$wid" " [対局中] " yes 20
e2e_read_squares
e2e_click_square "$wid" 6 6
sleep 0.3
e2e_click_square "$wid" 6 5
for ((i = 0; i < 200; ++i)); do
  mapfile -t rows < <(record_rows)
  [[ ${rows[1]:-} == "  1▲７六歩" ]] && break
  sleep 0.1
done
((i < 200)) || e2e_fail "the record view does not list 7g7f: ${rows[*]}"
pgrep -f "^$E2E_ROOT/engine/tovik" >/dev/null || e2e_fail "no tovik runs in the game"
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
