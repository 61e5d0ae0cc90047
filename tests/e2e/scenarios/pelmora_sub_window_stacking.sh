#!/usr/bin/env bash
# A saved sub window comes back above Pelmora's main window, as it was when
# it was saved. Under openbox, then metacity, Pelmora from windata.dat with
# the main window at 100,100, 1080 x 840:
# 1. 設定 > 表示 > サブウィンドウ追加 opens サブウィンドウ1; it is moved to
#    400,320 (xdotool windowmove: through the window manager) and Pelmora
#    is closed through the window manager: windata.dat holds the sub window
#    at 400,320.
# 2. At the next start, once both windows are shown, the sub window is
#    stacked above the main window (_NET_CLIENT_LIST_STACKING) and stays so
#    for a second; a close ends Pelmora with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
export E2E_TIMEOUT=${E2E_TIMEOUT:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"

title="Pelmora ver1.0RC2 "
sub_title="サブウィンドウ1"


# closed WHAT: Pelmora closed through the window manager ends with status 0.
closed() {
  e2e_wm_close "$E2E_WID"
  e2e_wait_exit 20
  [[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
  [[ $E2E_STATUS == 0 ]] || e2e_fail "$1 ended Pelmora with status $E2E_STATUS, not 0"
}

# windata_sub_rect: "l t r b" of the first sub window in windata.dat, or
# nothing.
windata_sub_rect() {
  awk '/^SubWindowInfo\{/ { on = 1; next } on && /^\}/ { exit }
    on && /^\tRect\{/ { gsub(/^\tRect\{ *| *\},?$/, ""); gsub(/ *, */, " "); print; exit }' \
    "$E2E_ROOT/windata.dat" 2>/dev/null || true
}

# above A B: prints "above" when window A is stacked above B.
above() {
  e2e_above "$1" "$2" && echo above
  return 0
}

e2e_pelmora_stage
for wm in openbox metacity; do
  e2e_log "1. $wm: a sub window opened, moved to 400,320, Pelmora closed."
  e2e_windata_with_main_rect 100 100 1180 940
  e2e_wm_start "$wm"
  rm -f "$PEL_LAYOUT_DUMP"
  e2e_pelmora_start "$title"
  main=$E2E_WID
  e2e_wait_shown 2 MID_Setup >/dev/null
  e2e_open_entry "$main" MID_Setup MID_View
  e2e_open_entry "$main" MID_View MID_Window_AddSubWindow
  e2e_click_id "$main" MID_Window_AddSubWindow
  sub=$(e2e_wait_window "$sub_title" 10)
  read -r _ _ w h <<<"$(e2e_client_rect "$sub")"
  xdotool windowmove "$sub" 400 320
  e2e_wait_for 5 e2e_client_at "$sub" 400 320 "$w" "$h" >/dev/null ||
    e2e_fail "$wm: the sub window is at $(e2e_client_rect "$sub") after a move to 400,320 (x y w h)"
  closed "$wm: the close with a sub window"
  [[ $(windata_sub_rect) == "400 320 $((400 + w)) $((320 + h))" ]] ||
    e2e_fail "$wm: windata.dat holds the sub window at \"$(windata_sub_rect)\", not 400 320 $((400 + w)) $((320 + h))"

  e2e_log "2. $wm: the next start, the sub window above the main window."
  # (The layout dump is the last frame drawn: the sub window's, as likely as
  # not.)
  e2e_pelmora_start "$title"
  main=$E2E_WID
  sub=$(e2e_wait_window "$sub_title" 10)
  if ! e2e_wait_for 5 above "$sub" "$main" >/dev/null; then
    e2e_shot root "$wm-next-start" >/dev/null
    e2e_fail "$wm: at the next start the sub window $sub is below the main window $main:" \
      "$(e2e_stacking | tr '\n' ' ')(bottom first)"
  fi
  for ((i = 0; i < 10; ++i)); do
    e2e_above "$sub" "$main" || e2e_fail "$wm: at the next start the sub window $sub went below the main window $main" \
      "$((i * 100)) ms after it showed above it: $(e2e_stacking | tr '\n' ' ')(bottom first)"
    sleep 0.1
  done
  e2e_shot root "$wm-next-start" >/dev/null
  closed "$wm: the close at the next start"
  e2e_wm_end
done
e2e_log "passed"
