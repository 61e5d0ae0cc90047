#!/usr/bin/env bash
# The harness itself, on the drawing demo (Pelmora stands in later): a
# staged scratch root, the window found by its title, a click seen on a
# screenshot, typing, a polite close with exit 0 and nothing left; then a
# program that never ends is killed with its whole group at the time-out,
# and one that leaves a child behind fails the check.
# Needs PEL_E2E_DEMO (the demo program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
: "${PEL_E2E_DEMO:?PEL_E2E_DEMO names the demo program}"

e2e_stage "$PEL_E2E_DEMO"
[[ -x $E2E_ROOT/vtr_demo && -f $E2E_ROOT/image/koma/P01.png ]] || e2e_fail "the scratch root lacks the program or image/"
[[ ! -e $PEL_BUILD_DIR/engine || -d $E2E_ROOT/engine ]] || e2e_fail "the scratch root lacks engine/"

e2e_start ./vtr_demo
e2e_wait_output READY
wid=$(e2e_wait_window vtr_demo)

# Square (column 2, row 3) of the 8 x 8 board at (16, 16), 48 px squares.
centre_x=$((16 + 2 * 48 + 24)) centre_y=$((16 + 3 * 48 + 24))
before=$(e2e_wait_pixel "$wid" 8 8 128 128 128 0)
e2e_expect_pixel "$before" "$centre_x" "$centre_y" 230 220 190
e2e_click "$wid" "$centre_x" "$centre_y"
e2e_type "$wid" "abc"
after=$(e2e_wait_pixel "$wid" "$centre_x" "$centre_y" 92 176 190)
e2e_expect_pixel "$after" $((centre_x + 48)) "$centre_y" 230 220 190

e2e_close "$wid"
e2e_wait_exit 10
e2e_expect_status 0

# The time-out: a program whose child ignores TERM, under a 2 s watchdog,
# in a nested scenario. Its group must be gone when the nested run ends, and
# the time-out reported on the scenario's stderr although it came while the
# scenario sent its stderr elsewhere.
status=0
E2E_SCENARIO=$E2E_SCENARIO.timeout E2E_TIMEOUT=2 bash -c '
  source "$1/lib.sh"
  e2e_start bash -c "trap \"\" TERM; sleep 300 & sleep 300"
  echo "$E2E_PID" > "$E2E_ROOT/pid"
  e2e_wait_exit 60 2>/dev/null' nested "$here" 2>"$E2E_ROOT/nested.log" || status=$?
[[ $status == 124 ]] || { cat "$E2E_ROOT/nested.log" >&2; e2e_fail "the nested run ended $status, not by its time-out"; }
grep -q "ran past 2s" "$E2E_ROOT/nested.log" || e2e_fail "the time-out was not reported"
group=$(cat "$PEL_BUILD_DIR/e2e/$E2E_SCENARIO.timeout/pid")
[[ -z $(e2e_session_members "$group") ]] || e2e_fail "the timed-out program's group is still alive"
rm -rf "$PEL_BUILD_DIR/e2e/$E2E_SCENARIO.timeout"

# A program that exits 0 but leaves a child running fails the check, and
# the child is killed with its group all the same.
status=0
E2E_SCENARIO=$E2E_SCENARIO.leftover bash -c '
  source "$1/lib.sh"
  e2e_start bash -c "sleep 300 & exit 0"
  echo "$E2E_PID" > "$E2E_ROOT/pid"
  e2e_wait_exit 10' nested "$here" 2>"$E2E_ROOT/nested.log" || status=$?
[[ $status == 1 ]] && grep -q "processes left behind:.*sleep 300" "$E2E_ROOT/nested.log" ||
  { cat "$E2E_ROOT/nested.log" >&2; e2e_fail "a child left behind went unnoticed (status $status)"; }
group=$(cat "$PEL_BUILD_DIR/e2e/$E2E_SCENARIO.leftover/pid")
[[ -z $(e2e_session_members "$group") ]] || e2e_fail "the left-behind child is still alive"
rm -rf "$PEL_BUILD_DIR/e2e/$E2E_SCENARIO.leftover"
e2e_log "passed"
