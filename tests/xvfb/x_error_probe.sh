#!/usr/bin/env bash
# An X error under Xvfb (run through xvfb-run): one that a handler of the
# program's own traps leaves the program going, and so does one about
# another client's window (one debugger line naming it, copied to stderr);
# one about such a window in a request with a reply, or about the
# connection's own window, ends it through the display-lost hook, with one
# line naming the error and request, status 1, and the dialog helper it
# listed gone. The window offers drag and drop only while it takes files. A
# dialog helper slow to show its window is tied to the program's when it
# shows, and the program asks nothing of the server until then.
set -euo pipefail
probe=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "x_error_probe: $*" >&2
  exit 1
}

# run MODE: the probe with the debugger output on stderr; sets status.
run() {
  status=0
  PEL_DEBUG_OUTPUT=1 "$probe" "$1" >"$out/out" 2>"$out/err" || status=$?
}
ended=$'hook ran\nx_error_probe: the display refused a request: BadWindow (invalid Window parameter) in'

run trapped
((status == 0)) || fail "trapped: status $status; $(cat "$out/err")"
[[ $(<"$out/out") == $'trapped BadWindow\nwent on' ]] || fail "trapped: stdout $(cat "$out/out")"
[[ ! -s $out/err ]] || fail "trapped: stderr $(cat "$out/err")"

run drops
((status == 0)) || fail "drops: status $status; $(cat "$out/err")"
[[ $(<"$out/out") == $'offers 0\noffers 1\noffers 0' ]] || fail "drops: stdout $(cat "$out/out")"

run foreign
((status == 0)) || fail "foreign: status $status; $(cat "$out/err")"
[[ $(<"$out/out") == "went on" ]] || fail "foreign: stdout $(cat "$out/out")"
grep -qxE "X: another client's 0x[0-9a-f]+ is gone: BadWindow \(invalid Window parameter\) in X_MapWindow" "$out/err" &&
  [[ $(wc -l <"$out/err") == 1 ]] || fail "foreign: stderr $(cat "$out/err")"

run reply
((status == 1)) || fail "reply: status $status; $(cat "$out/err")"
[[ $(<"$out/err") == "$ended X_GetWindowAttributes" ]] || fail "reply: stderr $(cat "$out/err")"
[[ ! -s $out/out ]] || fail "reply: the program went on: $(cat "$out/out")"

run own
((status == 1)) || fail "own: status $status; $(cat "$out/err")"
[[ $(<"$out/err") == "$ended X_MapWindow" ]] || fail "own: stderr $(cat "$out/err")"
helper=$(sed -n 's/^helper \([0-9]*\)$/\1/p' "$out/out")
[[ -n $helper ]] || fail "own: no helper on stdout: $(cat "$out/out")"
! grep -q "went on" "$out/out" || fail "own: the program went on"
# Ended by then, though perhaps not yet reaped by whoever took it over.
for _ in $(seq 50); do
  state=$(ps -o stat= -p "$helper" || true)
  [[ -z $state || $state == Z* ]] && break
  sleep 0.1
done
[[ -z $state || $state == Z* ]] || fail "own: the helper $helper still runs ($state)"
# zenity held back until the probe has counted its requests: past any time
# a search by the clock would give it.
real_zenity=$(command -v zenity) || fail "late: no zenity"
mkdir -p "$out/bin" "$out/xdg"
printf '#!/bin/sh\nwhile [ ! -e %q ]; do sleep 0.1; done\nexec %q "$@"\n' "$out/show" "$real_zenity" >"$out/bin/zenity"
chmod +x "$out/bin/zenity"
PATH=$out/bin:$PATH XDG_DATA_HOME=$out/xdg XDG_CONFIG_HOME=$out/xdg XDG_CACHE_HOME=$out/xdg PEL_DEBUG_OUTPUT=1 \
  "$probe" late >"$out/out" 2>"$out/err" &
late=$!
for _ in $(seq 300); do
  grep -q '^requests ' "$out/out" || ! kill -0 "$late" 2>/dev/null && break
  sleep 0.1
done
requests=$(sed -n 's/^requests //p' "$out/out")
[[ $requests == 0 ]] || fail "late: '$requests' requests while nothing showed; $(cat "$out/out" "$out/err")"
: >"$out/show"
owner=$(sed -n 's/^window //p' "$out/out")
dialog=""
for _ in $(seq 150); do
  dialog=$(xdotool search --name '^開く$' 2>/dev/null | head -1) && [[ -n $dialog ]] && break
  sleep 0.2
done
[[ -n $dialog ]] || fail "late: no dialog showed"
tied=""
for _ in $(seq 50); do
  tied=$(xprop -id "$dialog" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
  [[ -n $tied ]] && break
  sleep 0.1
done
[[ -n $tied ]] && ((tied == owner)) || fail "late: the dialog belongs to '$tied', not to $owner"
xdotool windowfocus --sync "$dialog" key Escape
for _ in $(seq 100); do kill -0 "$late" 2>/dev/null || break; sleep 0.1; done
kill -0 "$late" 2>/dev/null && kill "$late" && fail "late: the dialog did not go"
wait "$late" || fail "late: status $?; $(cat "$out/err")"
grep -qx answered "$out/out" || fail "late: stdout $(cat "$out/out")"
! grep -q "not tied" "$out/err" || fail "late: stderr $(cat "$out/err")"
echo "x_error_probe: passed"
