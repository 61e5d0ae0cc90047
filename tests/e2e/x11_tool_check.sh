#!/usr/bin/env bash
# x11_tool against the demo under Xvfb (run through xvfb-run): its window's
# first map seen, a shot of the window and of the root probed at known
# colours, the tool's refusals, and a polite close after which the demo
# exits 0 with nothing of it left.
set -euo pipefail
tool=$1
demo=$2
out=$(mktemp -d)
pid=""
watch=""
cleanup() {
  [[ -n $pid ]] && kill -KILL -- "-$pid" 2>/dev/null
  [[ -n $watch ]] && kill -KILL "$watch" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  [[ -s $out/err ]] && tail -n 20 "$out/err" >&2
  exit 1
}
expect() {  # expect WANTED-STATUS COMMAND...: the status and nothing else
  local want=$1 status=0
  shift
  "$@" >"$out/said" 2>&1 || status=$?
  [[ $status == "$want" ]] || fail "'$*' exited $status, expected $want: $(cat "$out/said")"
}
pixel() {  # pixel PNG X Y "R G B A"
  local got
  got=$("$tool" probe "$1" "$2" "$3") || fail "probe $2 $3 of ${1##*/}"
  [[ $got == "$4" ]] || fail "pixel ($2, $3) of ${1##*/} is $got, expected $4"
}

# The first map of the demo's window, watched from before it starts.
"$tool" first-map vtr_demo 20 >"$out/map" 2>"$out/map-err" </dev/null &
watch=$!
for _ in $(seq 100); do [[ $(head -n 1 "$out/map") == watching ]] && break; sleep 0.05; done
[[ $(head -n 1 "$out/map") == watching ]] || fail "first-map does not watch: $(cat "$out/map-err")"

# Its own session, so that its group can be checked for leftovers.
setsid "$demo" >"$out/log" 2>"$out/err" </dev/null &
pid=$!
for _ in $(seq 200); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
grep -q READY "$out/log" || fail "no demo window within 20 s"
win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -1)
[[ -n $win ]] || fail "xdotool found no window of the demo"
# "x y w h ms": where and how large it was first mapped (the program's
# business), and when.
wait "$watch" || fail "first-map saw no map of the demo: $(cat "$out/map-err")"
watch=""
[[ $(sed -n 2p "$out/map") =~ ^-?[0-9]+\ -?[0-9]+\ [1-9][0-9]*\ [1-9][0-9]*\ [0-9]+$ ]] ||
  fail "first-map printed \"$(sed -n 2p "$out/map")\""

# The window: grey background left of the board, a tile's frame and face.
# READY comes with the first paint, a moment before the screen shows it.
for _ in $(seq 100); do
  "$tool" shot "$win" "$out/win.png" || fail "shot of the window"
  [[ $("$tool" probe "$out/win.png" 8 8) == "128 128 128 255" ]] && break
  sleep 0.1
done
pixel "$out/win.png" 8 8 "128 128 128 255"
pixel "$out/win.png" 16 16 "40 40 40 255"
pixel "$out/win.png" 40 40 "230 220 190 255"
pixel "$out/win.png" 419 479 "128 128 128 255"
expect 1 "$tool" probe "$out/win.png" 420 0   # 420 x 480: just outside
# The root: the same tile where the window sits on the screen.
eval "$(xdotool getwindowgeometry --shell "$win")"
"$tool" shot root "$out/root.png" || fail "shot of the root"
pixel "$out/root.png" $((X + 40)) $((Y + 40)) "230 220 190 255"
pixel "$out/root.png" 1023 767 "0 0 0 255"
expect 1 "$tool" probe "$out/root.png" 0 768
# Two shots of the same picture do not differ; the window and the root do
# in size.
"$tool" shot "$win" "$out/again.png" || fail "second shot of the window"
[[ $("$tool" differ "$out/win.png" "$out/again.png") == 0 ]] || fail "two shots of one picture differ"
expect 1 "$tool" differ "$out/win.png" "$out/root.png"

# Refusals: bad use (2), a failure (1), never a silent success.
expect 2 "$tool"
expect 2 "$tool" shot "$win"
expect 2 "$tool" probe "$out/win.png" -1 0
expect 2 "$tool" probe "$out/win.png" 1x 0
expect 1 "$tool" probe "$out/missing.png" 0 0
expect 1 "$tool" close 12abc
expect 1 "$tool" close root
expect 1 "$tool" close 0x1fffff0   # no such window
expect 1 "$tool" shot 0x1fffff0 "$out/none.png"
expect 1 "$tool" shot "$win" "$out/no/such/folder.png"
expect 2 "$tool" first-map vtr_demo 0
expect 1 "$tool" first-map no-such-class 1   # none mapped within 1 s

# The polite close: the demo ends by itself, status 0, nothing left.
"$tool" close "$win" || fail "close"
for _ in $(seq 100); do
  state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1) || state=""
  [[ -z $state || $state == Z ]] && break
  sleep 0.1
done
[[ -z $state || $state == Z ]] || fail "the demo did not close within 10 s"
status=0
wait "$pid" || status=$?
[[ $status == 0 ]] || fail "the demo exited $status"
left=$(pgrep -a -g "$pid" || true)
pid=""
[[ -z $left ]] || fail "left running: $left"
echo "x11_tool checked"
