#!/usr/bin/env bash
# Made-up notices: any client may send Pelmora's window a ConfigureNotify
# of its own making (XSendEvent with StructureNotifyMask: x11_rogue
# fake-configure), as a window manager sends its own notices of a move.
# One that claims another place or size than the window has is not taken
# for the truth, and neither is one that names another window as the one
# configured (its window field: the root, the id 1, Pelmora's hidden
# device window) while it is sent to Pelmora's window. A first start from
# the fixture windata.dat with the main window at 100,100, 1080 x 840,
# closed without a notice, writes the file every later start begins from,
# one notice a start:
# 1. no window manager, a notice of 300,200, 3000 x 3000;
# 2. no window manager, 300,200, 500 x 400;
# 3. no window manager, 300,200, 3000 x 3000 about the root, 1 and the
#    hidden window;
# 4. under openbox, 300,200, 3000 x 3000, about the window itself, the
#    root, 1 and the hidden window.
# After the notice a click opens 設定's page: the server hands Pelmora its
# events in order, so once the page shows, the notice has been read. Each
# time the client area is still at 100,100, 1080 x 840, and a close ends
# Pelmora with status 0 and leaves windata.dat as it was.
# Needs PEL_E2E_PELMORA and PEL_X11_ROGUE besides the library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
: "${PEL_X11_ROGUE:?PEL_X11_ROGUE names the x11_rogue program}"

title="Pelmora ver1.0RC2 "

# not_believed [X Y W H [ABOUT]]: a start from windata.before, the notice
# claiming that place and size (of ABOUT: root, 1 or hidden), then the
# checks above. Without them: the first start, from the fixture, no notice;
# the file it writes becomes windata.before.
not_believed() {
  local where=${E2E_WM_NAME:-no window manager} what="no notice" wid rect about=()
  if (($#)); then
    what="a made-up notice of $1,$2, $3 x $4${5:+ about $5}"
    cp "$E2E_ROOT/windata.before" "$E2E_ROOT/windata.dat"
  fi
  e2e_log "$where: $what."
  rm -f "$PEL_LAYOUT_DUMP"
  e2e_pelmora_start "$title"
  wid=$E2E_WID
  e2e_wait_shown 2 MID_Setup >/dev/null
  e2e_wait_for 5 e2e_client_at "$wid" 100 100 1080 840 >/dev/null ||
    e2e_fail "$where: at the start the client area is at $(e2e_client_rect "$wid"), not 100 100 1080 840 (x y w h)"
  case ${5:-} in
    "") ;;
    hidden)
      about=("$(e2e_device_window)")
      [[ -n ${about[0]} ]] || e2e_fail "$where: Pelmora has no hidden window"
      ;;
    *) about=("$5") ;;
  esac
  if (($#)); then
    "$PEL_X11_ROGUE" fake-configure "$wid" "$1" "$2" "$3" "$4" "${about[@]}" || e2e_fail "x11_rogue could not send the notice"
  fi
  # The pointer is still on 設定 from the start before, where xdotool's
  # synced move to it would wait for a move that never comes.
  xdotool mousemove 0 0
  e2e_click_rect "$wid" "$(e2e_wait_shown 2 MID_Setup)"
  e2e_wait_for 5 e2e_main_rect MID_Engine >/dev/null || e2e_fail "$where: 設定 does not open its page after $what"
  rect=$(e2e_client_rect "$wid")
  e2e_shot root "$(tr ' ,' '--' <<<"$where $*")" >/dev/null
  [[ $rect == "100 100 1080 840" ]] ||
    e2e_fail "$where: after $what the client area is at $rect, not 100 100 1080 840 (x y w h)"
  if [[ -n $E2E_WM_NAME ]]; then e2e_wm_close "$wid"; else e2e_close "$wid"; fi
  e2e_wait_exit 20
  [[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
  e2e_expect_status 0
  if ((!$#)); then
    cp "$E2E_ROOT/windata.dat" "$E2E_ROOT/windata.before"
  elif ! cmp -s "$E2E_ROOT/windata.before" "$E2E_ROOT/windata.dat"; then
    e2e_fail "$where: after $what the close changed windata.dat:" \
      "$(diff "$E2E_ROOT/windata.before" "$E2E_ROOT/windata.dat" | head -n 8 | tr '\n' ' ')"
  fi
}

e2e_pelmora_stage
e2e_windata_with_main_rect 100 100 1180 940
not_believed

not_believed 300 200 3000 3000
not_believed 300 200 500 400
for about in root 1 hidden; do not_believed 300 200 3000 3000 "$about"; done
e2e_wm_start openbox
for about in "" root 1 hidden; do not_believed 300 200 3000 3000 $about; done
e2e_wm_end
e2e_log "passed"
