#!/usr/bin/env bash
# Pelmora starts and stops: from a scratch root its window "Pelmora" is
# mapped at three quarters of the screen, the client area below the toolbar's 26 pixels is one even,
# non-black colour, a polite close ends it with status 0, no child left and,
# under LeakSanitizer (suppressions for system libraries only), no leak of
# ours. Without a usable display it says so in one line and exits with 1.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"

e2e_leak_check

e2e_stage "$PEL_E2E_PELMORA"
e2e_pelmora_start
wid=$E2E_WID

# The first paint can come a moment after the map: wait for the grey of the
# view layer, then check that the area below y = 26 is even beside the game
# window (748 x 693 at the top-left).
read -r width height < <(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
[[ -n $width && -n $height ]] || e2e_fail "no geometry for window $wid"
# A first start takes three quarters of the 1600 x 1200 screen.
[[ $width == 1200 && $height == 900 ]] || e2e_fail "window of ${width}x${height}, expected 1200x900"
png=$(e2e_shot "$wid" first)
for ((i = 0; i < 100; ++i)); do
  read -r r g b _ <<<"$(e2e_probe "$png" $((width - 3)) $((height - 3)))"
  ((r + g + b > 0)) && break
  sleep 0.1
  png=$(e2e_shot "$wid" first)
done
((r + g + b > 0)) || e2e_fail "the client area stays black"
for point in "$((width - 3)) 27" "2 $((height - 3))" "$((width - 3)) $((height - 3))" \
  "$((width - 200)) $((height / 3))" "$((width / 3)) $((height - 100))"; do
  # shellcheck disable=SC2086
  e2e_expect_pixel "$png" $point "$r" "$g" "$b" 0
done

e2e_close "$wid"
e2e_wait_exit 10
e2e_expect_status 0
grep -q "ERROR: LeakSanitizer" "$E2E_ROOT/stderr.log" && e2e_fail "leaks at exit"

# No display worth the name: the one line the README gives, and status 1.
# No X server nor Wayland runtime folder named (a bare ssh session, a
# container), a DISPLAY that names no server, a video driver that does not
# exist.
no_display="Pelmora: no display: set DISPLAY to an X server, or run it under xvfb-run"
for setting in "-u DISPLAY" "DISPLAY=:9999" "SDL_VIDEODRIVER=nonexistent"; do
  rm -f "$E2E_ROOT/stderr.log"
  # shellcheck disable=SC2086
  e2e_start env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY $setting ./Pelmora
  e2e_wait_exit 10
  e2e_log "without a display ($setting): status $E2E_STATUS"
  e2e_expect_status 1
  [[ $(<"$E2E_ROOT/stderr.log") == "$no_display" ]] ||
    e2e_fail "without a display ($setting) stderr is not the one line: $(cat "$E2E_ROOT/stderr.log")"
done
e2e_log "passed"
