#!/usr/bin/env bash
# Runs a command under an Xvfb of its own:  run.sh WxHxDEPTH COMMAND...
#
# xvfb-run only checks that its Xvfb started. A display number can still be
# held by a server elsewhere on the machine (the abstract socket of :N is not
# a file under /tmp, so another container's test run can own it) and clients
# would reach that server and be refused. The command starts only once a
# client reaches our own server; otherwise another number is tried.
set -u
if [[ ${1:-} == --inside ]]; then
  marker=$2
  shift 2
  if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo unusable >"$marker"
    exit 1
  fi
  exec "$@"
fi

screen=$1
shift
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
for try in 1 2 3 4; do
  : >"$marker"
  # Numbers from a random start: two runs that start together would
  # otherwise race for the same one.
  # -noreset: an X server resets when its last client leaves, and a client
  # that connects meanwhile is refused. SDL opens the display, closes it and
  # opens it again, so a program that is the only client can land there.
  xvfb-run -a -n $((100 + RANDOM % 3000)) -s "-screen 0 $screen -noreset" bash "$0" --inside "$marker" "$@"
  status=$?
  [[ -s $marker ]] || exit $status
  echo "xvfb: no client reached the new server (try $try); another display number" >&2
done
exit 1
