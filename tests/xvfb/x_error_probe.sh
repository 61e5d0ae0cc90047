#!/usr/bin/env bash
# An X error under Xvfb (run through xvfb-run): one that a handler of the
# program's own traps leaves the program going; one that nothing traps ends
# it through the display-lost hook, with one line naming the error and
# request, status 1, and the dialog helper it listed gone.
set -euo pipefail
probe=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "x_error_probe: $*" >&2
  exit 1
}

status=0
"$probe" trapped >"$out/out" 2>"$out/err" || status=$?
((status == 0)) || fail "trapped: status $status; $(cat "$out/err")"
[[ $(<"$out/out") == $'trapped BadWindow\nwent on' ]] || fail "trapped: stdout $(cat "$out/out")"
[[ ! -s $out/err ]] || fail "trapped: stderr $(cat "$out/err")"

status=0
"$probe" untrapped >"$out/out" 2>"$out/err" || status=$?
((status == 1)) || fail "untrapped: status $status; $(cat "$out/err")"
expected=$'hook ran\nx_error_probe: the display refused a request: BadWindow (invalid Window parameter) in X_MapWindow'
[[ $(<"$out/err") == "$expected" ]] || fail "untrapped: stderr $(cat "$out/err")"
helper=$(sed -n 's/^helper \([0-9]*\)$/\1/p' "$out/out")
[[ -n $helper ]] || fail "untrapped: no helper on stdout: $(cat "$out/out")"
! grep -q "went on" "$out/out" || fail "untrapped: the program went on"
# Ended by then, though perhaps not yet reaped by whoever took it over.
for _ in $(seq 50); do
  state=$(ps -o stat= -p "$helper" || true)
  [[ -z $state || $state == Z* ]] && break
  sleep 0.1
done
[[ -z $state || $state == Z* ]] || fail "untrapped: the helper $helper still runs ($state)"
echo "x_error_probe: passed"
