#!/usr/bin/env bash
# Drives the window probe with xdotool under Xvfb (run through xvfb-run) and
# compares its message log; takes a screenshot of the open windows.
set -euo pipefail
probe=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# zenity's desktop state (recent files) starts empty at every run: a long
# recent list makes the save dialog's name completion swallow the Return.
export XDG_DATA_HOME=$out/share XDG_CONFIG_HOME=$out/config XDG_CACHE_HOME=$out/cache
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
"$probe" > "$out/log" 2> "$out/err" &
pid=$!
# Where it got to, for a run that times out.
step() { echo "window_probe: $*" >&2; }
# A window by its title; a search that meets a window closing meanwhile
# (BadWindow) is tried again.
find_window() {
  local id=""
  for _ in $(seq 150); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) && [[ -n $id ]] && break
    sleep 0.2
  done
  echo "$id"
}
for _ in $(seq 100); do grep -q READY "$out/log" 2>/dev/null && break; sleep 0.1; done
step "clicks, keys, wheel, a drag and a warp"
main=$(xdotool search --sync --name "PelProbe main" | head -1)
second=$(xdotool search --sync --name "PelProbe second" | head -1)
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool mousemove --window "$main" 50 50
sleep 0.2
xdotool click 1
sleep 0.2
xdotool click --repeat 2 --delay 80 1
sleep 0.2
xdotool type --delay 50 ab
xdotool key Return ctrl+c
xdotool click 5
sleep 0.3
# A drag that leaves the window keeps arriving (capture); then a warp.
xdotool mousedown 1
sleep 0.2
xdotool mousemove 700 300
sleep 0.3
xdotool mouseup 1
sleep 0.3
xdotool key w
sleep 0.5
xdotool key x
sleep 0.3
xdotool windowfocus --sync "$second"
sleep 0.3
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key Escape
step "the Yes/No box"
# The Yes/No box: Return takes the first (default) button, "はい".
box=$(xdotool search --sync --name "確認" | head -1)
sleep 1
# The box is drawn by zenity: the screenshot must show it over the black root.
xwd -root -silent > "$out/shot.xwd"
python3 "$(dirname "$0")/xwd_check.py" "$out/shot.xwd" "$(xdotool getwindowgeometry --shell "$box" | tr '\n' ' ')" ${PEL_SCREENSHOT:+"$PEL_SCREENSHOT.png"}
xdotool windowfocus --sync "$box" key Return
# Abort/Retry/Ignore: the second button, "再試行".
step "the Abort/Retry/Ignore box"
err=$(find_window "エラー")
sleep 1
xdotool windowfocus --sync "$err" key Tab Return
step "the save dialog"
dlg=$(find_window "PelProbe save")
sleep 2.5
xdotool windowfocus --sync "$dlg"
xdotool key ctrl+a
xdotool type --delay 20 "$out/record.ovr"
xdotool key Return
wait "$pid"
step "compared"
# Focus traffic while the two windows first appear depends on the order the
# server maps them: the log is compared from the first click on.
sed -n '/^LBUTTONDOWN$/,$p' "$out/log" > "$out/got"
cat > "$out/want" <<WANT
LBUTTONDOWN
LBUTTONUP
LBUTTONDOWN
LBUTTONUP
LBUTTONDOWN
LBUTTONUP
KEYDOWN 65
CHAR 97
KEYDOWN 66
CHAR 98
KEYDOWN 13
CHAR 13
KEYDOWN 17
KEYDOWN 67
CHAR 3
WHEEL -120
LBUTTONDOWN
MOVE 700,300
LBUTTONUP
KEYDOWN 87
CHAR 119
KEYDOWN 88
MOVES SINCE WARP 1
CHAR 120
KILLFOCUS
second SETFOCUS
second KILLFOCUS
SETFOCUS
LOOP DONE 0
BOX 6
BOX 4
SAVE 1 $out/record.ovr
WANT
diff -u "$out/want" "$out/got"
echo "1 passed, 0 failed"
