# Whole-program scenarios: a small library sourced by tests/e2e/scenarios/*.sh.
#
#   source "$(dirname "$0")/../lib.sh"   # re-runs the scenario under xvfb-run
#   e2e_stage "$program"                 # scratch root with the program, image/, engine/
#   e2e_start ./Pelmora                  # in the root, its own process group
#   wid=$(e2e_wait_window "Pelmora")
#   e2e_click "$wid" 100 200; e2e_type "$wid" abc
#   png=$(e2e_shot "$wid" board); e2e_expect_pixel "$png" 40 40 230 220 190
#   e2e_close "$wid"; e2e_wait_exit 10; e2e_expect_status 0
#
# Besides, each documented where it is defined: waiting (e2e_wait_for,
# e2e_settled), rectangles (e2e_centre, e2e_click_rect), dark pixels (e2e_dark_at),
# Pelmora's layout dump (e2e_layout_*, e2e_wait_shown, e2e_wait_gone,
# e2e_main_*, e2e_click_id), its menu bar (e2e_menu by clicks,
# e2e_open_entry and e2e_toggle_view by resting), its board on screenshots
# (e2e_read_squares, e2e_square_left, e2e_square_top, e2e_click_square,
# e2e_board), its title, file dialog, engine registration and new-game
# dialog (e2e_wait_title, e2e_zenity_answer, e2e_register_engine,
# e2e_new_game_engine_second), its record view (e2e_record_rows), a game
# against tovik (e2e_play_7g7f), Pelmora's end when its display is lost to it
# (e2e_expect_display_end), and the common starts and ends
# (e2e_pelmora_stage, e2e_pelmora_start, e2e_gallery_start, e2e_gallery_at,
# e2e_leak_check, e2e_finish, e2e_ended_by), an X server of the scenario's
# own, for a scenario that ends it (e2e_display_start, e2e_display_end), and
# a real window manager on the scenario's display (e2e_wm_start, e2e_wm_end)
# with what it shows of the windows (e2e_client_rect, e2e_frame_extents,
# e2e_frame_rect, e2e_viewable, e2e_stacking, e2e_above,
# e2e_transient_for, e2e_wm_close, e2e_wm_maximize, e2e_wm_maximized,
# e2e_wm_held, e2e_wm_minimize, e2e_wm_activate) and
# what a person does to them through it (e2e_wm_drag, e2e_wm_resize_drag,
# e2e_wm_toggle, e2e_pointer_to), where and when a window
# is first mapped (e2e_watch_first_map, e2e_first_map), two monitors on Xorg's
# dummy driver (e2e_two_monitors_start), a Wayland compositor beside the X
# server (e2e_weston_start) and windata.dat's main rectangle
# (e2e_windata_main_rect, e2e_windata_with_main_rect).
#
# Each scenario runs from build/<cfg>/e2e/<scenario>/, remade at every run
# and left behind for a look afterwards (logs, shots/). The program runs in
# a session of its own; a watchdog kills that whole session after
# E2E_TIMEOUT seconds (default 90), and so does the scenario's exit, so no
# engine is ever left running.
#
# Environment (ctest sets it): PEL_BUILD_DIR the build folder; PEL_X11_TOOL
# the x11_tool program (default $PEL_BUILD_DIR/tests/x11_tool); PEL_X11_ROGUE
# x11_rogue, another client's mistakes, for the scenarios that play them.

set -euo pipefail

# A scenario that ends its X server itself sets E2E_OWN_DISPLAY=1 before
# sourcing this: it runs outside xvfb-run and starts its servers with
# e2e_display_start.
if [[ -z ${E2E_IN_XVFB:-} && -z ${E2E_OWN_DISPLAY:-} ]]; then
  export E2E_IN_XVFB=1
  # No window manager (unless the scenario starts one, e2e_wm_start):
  # windows appear where the program puts them, and closing goes through
  # x11_tool. E2E_SCREEN: another screen size.
  exec bash "$(dirname "${BASH_SOURCE[0]}")/../xvfb/run.sh" "${E2E_SCREEN:-1600x1200x24}" bash "$0" "$@"
fi

: "${PEL_BUILD_DIR:?PEL_BUILD_DIR names the build folder}"
E2E_X11_TOOL=${PEL_X11_TOOL:-$PEL_BUILD_DIR/tests/x11_tool}
E2E_TIMEOUT=${E2E_TIMEOUT:-90}
E2E_SCENARIO=${E2E_SCENARIO:-$(basename "$0" .sh)}
E2E_ROOT=$PEL_BUILD_DIR/e2e/$E2E_SCENARIO
E2E_PID=""
E2E_WATCHDOG=""
E2E_STATUS=""
E2E_XVFB_PID=""
E2E_WM_PID=""
# The scenario's own stderr, for the report at its end: a TERM (the
# watchdog's) or a failure can end the shell inside a command whose stderr
# is sent elsewhere, and the report would go there with it.
exec {e2e_stderr}>&2
export LC_ALL=C.UTF-8  # xprop prints UTF-8 titles as they are
# The zenity dialogs keep desktop state (recent files) in these folders: each
# scenario starts from none. Under a shared home the recent list grows with
# every run until the save dialog's name completion swallows the Return.
export XDG_DATA_HOME=$E2E_ROOT/desktop/share XDG_CONFIG_HOME=$E2E_ROOT/desktop/config XDG_CACHE_HOME=$E2E_ROOT/desktop/cache

e2e_log() { echo "e2e[$E2E_SCENARIO]: $*" >&2; }

e2e_fail() {
  e2e_log "FAILED: $*"
  exit 1
}

# e2e_stat FILE: sets e2e_fields to a /proc/<pid>/stat's fields after
# "pid (comm) ": state, ppid, pgrp, ... (comm may hold spaces). Builtins
# only: it runs for every process on the machine.
e2e_stat() {
  local line
  { read -r line <"$1"; } 2>/dev/null || return 1
  read -r -a e2e_fields <<<"${line##*) }"
}

# Pids of the live (not zombie) processes of a session. The program leads
# one of its own; the engines it starts run in process groups of their own
# inside it.
e2e_session_members() {
  local session=$1 stat
  for stat in /proc/[0-9]*/stat; do
    e2e_stat "$stat" || continue
    [[ ${e2e_fields[3]} == "$session" && ${e2e_fields[0]} != Z ]] || continue
    stat=${stat#/proc/}
    echo "${stat%/stat}"
  done
}

e2e_kill_session() {
  [[ -n $E2E_PID ]] || return 0
  kill -KILL -- "-$E2E_PID" 2>/dev/null || true
  local pid
  for pid in $(e2e_session_members "$E2E_PID"); do kill -KILL "$pid" 2>/dev/null || true; done
}

e2e_cleanup() {
  local status=$?
  exec 2>&"$e2e_stderr"
  if [[ -n $E2E_WATCHDOG ]]; then
    kill -KILL -- "-$E2E_WATCHDOG" 2>/dev/null || true
    wait "$E2E_WATCHDOG" 2>/dev/null || true
  fi
  if [[ -n $E2E_PID ]] && [[ -n $(e2e_session_members "$E2E_PID") ]]; then
    e2e_kill_session
    wait "$E2E_PID" 2>/dev/null || true
  fi
  e2e_watch_end
  e2e_wm_end
  e2e_weston_end
  e2e_display_end
  if ((status != 0)) && [[ -d $E2E_ROOT ]]; then
    [[ -f $E2E_ROOT/timed-out ]] && e2e_log "the program ran past ${E2E_TIMEOUT}s and was killed"
    local log
    for log in "$E2E_ROOT"/stdout.log "$E2E_ROOT"/stderr.log; do
      [[ -s $log ]] && { e2e_log "--- ${log##*/} (last lines)"; tail -n 40 "$log" >&2; }
    done
    e2e_log "scratch root kept in $E2E_ROOT"
  fi
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 124' TERM

# Hard links where the tree is only read (programs, images), copies where
# the program may write (a hard link would write through to the build).
e2e_link() {
  local from=$1 to=$2
  mkdir -p "$(dirname "$to")"
  cp -al "$from" "$to" 2>/dev/null || cp -a "$from" "$to"
}

# e2e_stage PROGRAM: makes the scratch root afresh with PROGRAM (under its
# own name: the program finds its root from /proc/self/exe, so a symlink
# would point back at the build), the build's image/ and, from its engine/,
# the files the build writes there, named by PEL_E2E_ENGINE_FILES (paths
# below engine/, as CMake lists them): executables linked, parameter files
# copied. Nothing else in the folder is copied, so nothing another test
# leaves or removes there meanwhile reaches or fails a scenario.
e2e_stage() {
  local program=$1 file
  [[ -x $program ]] || e2e_fail "no program $program"
  rm -rf "$E2E_ROOT"
  mkdir -p "$E2E_ROOT/shots" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  e2e_link "$program" "$E2E_ROOT/$(basename "$program")"
  [[ -d $PEL_BUILD_DIR/image ]] && e2e_link "$PEL_BUILD_DIR/image" "$E2E_ROOT/image"
  if [[ -d $PEL_BUILD_DIR/engine ]]; then
    [[ -n ${PEL_E2E_ENGINE_FILES:-} ]] || e2e_fail "PEL_E2E_ENGINE_FILES does not name the files of the build's engine/"
    for file in $PEL_E2E_ENGINE_FILES; do
      [[ -f $PEL_BUILD_DIR/engine/$file ]] || e2e_fail "the build has no engine/$file"
      if [[ -x $PEL_BUILD_DIR/engine/$file ]]; then
        e2e_link "$PEL_BUILD_DIR/engine/$file" "$E2E_ROOT/engine/$file"
      else
        mkdir -p "$(dirname "$E2E_ROOT/engine/$file")"
        cp -p "$PEL_BUILD_DIR/engine/$file" "$E2E_ROOT/engine/$file"
      fi
    done
  fi
  return 0
}

# e2e_fixture NAME: copies tests/e2e/fixtures/NAME into the scratch root
# (after e2e_stage), as a file the program wrote at an earlier run.
# windata.dat places the views side by side with the board uncovered; a
# Pelmora that has read it is titled "Pelmora ver1.0RC2 ".
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_FIXTURES=$E2E_HERE/fixtures
e2e_fixture() {
  [[ -f $E2E_FIXTURES/$1 ]] || e2e_fail "no fixture $1"
  cp "$E2E_FIXTURES/$1" "$E2E_ROOT/$1"
}
# e2e_windata_main_rect [FILE=windata.dat of the scratch root]: "l t r b",
# the main window's rectangle as Pelmora writes it (its client area on the
# screen, right and bottom past the last pixel), or nothing.
e2e_windata_main_rect() {
  awk '/^MainFrameInfo\{/ { on = 1; next } on && /^\}/ { exit }
    on && /^\tRect\{/ { gsub(/^\tRect\{ *| *\},?$/, ""); gsub(/ *, */, " "); print; exit }' \
    "${1:-$E2E_ROOT/windata.dat}" 2>/dev/null || true
}
# e2e_windata_with_main_rect L T R B: the fixture windata.dat (e2e_fixture)
# with the main window at this rectangle instead.
e2e_windata_with_main_rect() {
  awk -v rect="$1,$2,$3,$4" '/^MainFrameInfo\{/ { on = 1 } /^\}/ { on = 0 }
    on && /^\tRect\{/ { sub(/Rect\{ [^}]* \}/, "Rect{ " rect " }"); on = 0 } { print }' \
    "$E2E_FIXTURES/windata.dat" >"$E2E_ROOT/windata.dat"
  [[ $(e2e_windata_main_rect "$E2E_ROOT/windata.dat") == "$1 $2 $3 $4" ]] || e2e_fail "the main rectangle of windata.dat was not set to $*"
}

# e2e_display_start [SCREEN=1600x1200x24]: an Xvfb of the scenario's own
# (after e2e_stage; its log is xvfb.log in the scratch root), DISPLAY set
# to it once a client reaches it. The server picks a free display number
# itself (-displayfd) and writes it once it takes clients.
e2e_display_start() {
  [[ -z $E2E_XVFB_PID ]] || e2e_fail "the scenario's X server already runs ($E2E_XVFB_PID)"
  local screen=${1:-${E2E_SCREEN:-1600x1200x24}} file
  file=$E2E_ROOT/xvfb.display
  : >"$file"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$file" 2>>"$E2E_ROOT/xvfb.log" </dev/null &
  E2E_XVFB_PID=$!
  e2e_server_reached "$file" Xvfb xvfb.log
}
# e2e_server_reached FILE NAME LOG: waits until the server just started
# (E2E_XVFB_PID) has written its display number to FILE and takes clients,
# then sets DISPLAY to it; fails naming the server and its log otherwise.
e2e_server_reached() {
  local number="" i
  for ((i = 0; i < 200; ++i)); do
    number=$(<"$1")
    if [[ $number =~ ^[0-9]+$ ]] && DISPLAY=:$number xdotool getdisplaygeometry >/dev/null 2>&1; then
      export DISPLAY=:$number
      return 0
    fi
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  e2e_fail "$2 did not take clients (display \"$number\", see $3)"
}

# e2e_two_monitors_start: instead, Xorg with its dummy driver (as root; the
# config tests/e2e/xorg/dummy.conf, no system snippets, no input devices),
# two 1600 x 1200 monitors side by side, DUMMY0 the primary on the left,
# DUMMY1 on the right; its log is xorg.log. Ended as the Xvfb is.
e2e_two_monitors_start() {
  [[ -z $E2E_XVFB_PID ]] || e2e_fail "the scenario's X server already runs ($E2E_XVFB_PID)"
  local file
  file=$E2E_ROOT/xorg.display
  : >"$file"
  mkdir -p "$E2E_ROOT/xorg.conf.d"
  Xorg -displayfd 3 -config "$E2E_HERE/xorg/dummy.conf" -configdir "$E2E_ROOT/xorg.conf.d" -noreset -nolisten tcp \
    -logfile "$E2E_ROOT/xorg.log" 3>"$file" >/dev/null 2>&1 </dev/null &
  E2E_XVFB_PID=$!
  e2e_server_reached "$file" Xorg xorg.log
  xrandr --output DUMMY0 --mode 1600x1200 --pos 0x0 --primary &&
    xrandr --addmode DUMMY1 1600x1200 &&
    xrandr --output DUMMY1 --mode 1600x1200 --right-of DUMMY0 ||
    e2e_fail "xrandr could not set up two monitors side by side"
  [[ $(xrandr --listmonitors | head -n 1) == "Monitors: 2" ]] || e2e_fail "not two monitors: $(xrandr --listmonitors)"
}

# e2e_weston_start: a Wayland compositor beside the X server, as in a
# Wayland session (Weston, headless, its runtime folder in the scratch
# root); WAYLAND_DISPLAY and XDG_RUNTIME_DIR set for the programs started
# afterwards. Returns once its socket is there; the scenario's exit ends it.
E2E_WESTON_PID=""
e2e_weston_start() {
  local runtime=$E2E_ROOT/wayland i
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-e2e --idle-time=0 \
    </dev/null >>"$E2E_ROOT/weston.log" 2>&1 &
  E2E_WESTON_PID=$!
  for ((i = 0; i < 200; ++i)); do
    if [[ -S $runtime/wayland-e2e ]]; then
      export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-e2e
      return 0
    fi
    kill -0 "$E2E_WESTON_PID" 2>/dev/null || break
    sleep 0.05
  done
  e2e_fail "Weston made no socket within 10 s (see weston.log)"
}
e2e_weston_end() {
  [[ -n $E2E_WESTON_PID ]] || return 0
  kill -TERM "$E2E_WESTON_PID" 2>/dev/null || true
  wait "$E2E_WESTON_PID" 2>/dev/null || true
  E2E_WESTON_PID=""
}

# e2e_display_end [SIGNAL=TERM]: ends the scenario's X server (if it runs)
# and waits for it.
e2e_display_end() {
  [[ -n $E2E_XVFB_PID ]] || return 0
  kill "-${1:-TERM}" "$E2E_XVFB_PID" 2>/dev/null || true
  wait "$E2E_XVFB_PID" 2>/dev/null || true
  E2E_XVFB_PID=""
}

# ---- a window manager on the scenario's display
#
# e2e_wm_start [NAME=openbox]: that window manager (openbox, icewm,
# metacity, fluxbox, jwm or twm) on $DISPLAY (the library's xvfb-run or the
# scenario's own server), in Debian's default configuration, without a
# session manager; its cache and settings live in the scratch root's
# desktop folders (fluxbox's in desktop/fluxbox/.fluxbox, made from
# Debian's at its first start; jwm's in desktop/jwm/.jwmrc, Debian's
# without its root menu, whose entries a stray click on the root could run,
# Power Off among them, nor the clock its tray starts), its output in
# NAME.log. Returns once it manages the screen (twm has no EWMH: once it
# holds the root's redirection). Windows mapped from then on are framed,
# placed and stacked by it. The scenario's exit ends it (e2e_wm_end before).
E2E_WM_NAME=""
e2e_wm_start() {
  local name=${1:-openbox} i
  [[ -z $E2E_WM_PID ]] || e2e_fail "the window manager already runs ($E2E_WM_PID)"
  mkdir -p "$E2E_ROOT/desktop/icewm" "$E2E_ROOT/desktop/fluxbox" "$E2E_ROOT/desktop/jwm"
  case $name in
    openbox) openbox --sm-disable </dev/null >>"$E2E_ROOT/$name.log" 2>&1 & ;;
    icewm) ICEWM_PRIVCFG=$E2E_ROOT/desktop/icewm icewm </dev/null >>"$E2E_ROOT/$name.log" 2>&1 & ;;
    metacity) metacity --sm-disable </dev/null >>"$E2E_ROOT/$name.log" 2>&1 & ;;
    # fluxbox keeps its settings in ~/.fluxbox, whatever XDG says.
    fluxbox) HOME=$E2E_ROOT/desktop/fluxbox fluxbox </dev/null >>"$E2E_ROOT/$name.log" 2>&1 & ;;
    twm) twm </dev/null >>"$E2E_ROOT/$name.log" 2>&1 & ;;
    jwm)
      sed -e '/<RootMenu/,/<\/RootMenu>/d' -e '/>root:1</d' -e '/<Swallow/d' \
        -e 's|<Clock format="\([^"]*\)">.*</Clock>|<Clock format="\1"/>|' \
        /etc/jwm/system.jwmrc >"$E2E_ROOT/desktop/jwm/.jwmrc" || e2e_fail "no /etc/jwm/system.jwmrc to start jwm with"
      HOME=$E2E_ROOT/desktop/jwm jwm </dev/null >>"$E2E_ROOT/$name.log" 2>&1 &
      ;;
    *) e2e_fail "no window manager $name here" ;;
  esac
  E2E_WM_PID=$! E2E_WM_NAME=$name
  for ((i = 0; i < 200; ++i)); do
    if [[ $name == twm ]]; then
      "$E2E_X11_TOOL" managed 2>/dev/null && return 0
    else
      [[ $(wmctrl -m 2>/dev/null) == "Name: "* ]] && return 0
    fi
    kill -0 "$E2E_WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  e2e_fail "$name does not manage the screen within 10 s (see $name.log)"
}

# e2e_wm_end: ends the window manager (if it runs) by its pid and waits for
# it, then for the server to let the root go; the windows it framed go back
# to the root.
e2e_wm_end() {
  [[ -n $E2E_WM_PID ]] || return 0
  local i
  kill -TERM "$E2E_WM_PID" 2>/dev/null || true
  for ((i = 0; i < 50; ++i)); do
    kill -0 "$E2E_WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$E2E_WM_PID" 2>/dev/null || true
  wait "$E2E_WM_PID" 2>/dev/null || true
  E2E_WM_PID="" E2E_WM_NAME=""
  # A busy server may take the gone process's connection down a while
  # later; until then the root is still redirected, and the next window
  # manager takes it for another one running and gives up.
  for ((i = 0; i < 300; ++i)); do
    "$E2E_X11_TOOL" managed 2>/dev/null || return 0
    sleep 0.1
  done
  e2e_log "the root is still redirected 30 s after the window manager ended"
}

# e2e_wm_close WID: asks the window manager to close the window
# (_NET_CLOSE_WINDOW, as its close button and alt+F4 do).
# twm has no EWMH: WM_DELETE_WINDOW, as its own close does.
e2e_wm_close() {
  if [[ $E2E_WM_NAME == twm ]]; then
    e2e_close "$1"
  else
    wmctrl -i -c "$1" || e2e_fail "wmctrl could not ask the window manager to close window $1"
  fi
}
# e2e_wm_maximize WID add|remove [vert|horz]: asks the window manager to
# maximize the window or to take that back (_NET_WM_STATE, as its maximize
# button does), both ways or the one named.
e2e_wm_maximize() {
  local axes=maximized_vert,maximized_horz
  [[ -z ${3:-} ]] || axes=maximized_$3
  wmctrl -i -r "$1" -b "$2,$axes" || e2e_fail "wmctrl could not ask to $2 the $axes state of $1"
}
# e2e_wm_minimize WID: asks the window manager to iconify the window
# (WM_CHANGE_STATE, as a program's own minimize does).
e2e_wm_minimize() { xdotool windowminimize "$1" || e2e_fail "xdotool could not ask to minimize window $1"; }
# e2e_wm_activate WID: asks the window manager to show the window and give
# it the focus (_NET_ACTIVE_WINDOW, as a taskbar's button does), an iconified
# one too.
e2e_wm_activate() { wmctrl -i -a "$1" || e2e_fail "wmctrl could not ask to activate window $1"; }

# e2e_watch_first_map CLASS [SECONDS=30]: watches the root (x11_tool
# first-map) for the first window of that WM_CLASS to be mapped; returns once
# the watch is on, before the program is started. e2e_first_map then waits
# for the watch to end and sets E2E_FIRST_MAP to "x y w h ms": the window's
# geometry at that first map (relative to its parent: the root when no
# window manager runs) and the milliseconds from its creation to the map.
E2E_WATCH_PID="" E2E_FIRST_MAP=""
e2e_watch_first_map() {
  [[ -z $E2E_WATCH_PID ]] || e2e_fail "a first map is already watched ($E2E_WATCH_PID)"
  local out=$E2E_ROOT/first-map.txt i
  : >"$out"
  "$E2E_X11_TOOL" first-map "$1" "${2:-30}" >"$out" 2>"$E2E_ROOT/first-map.err" </dev/null &
  E2E_WATCH_PID=$!
  for ((i = 0; i < 200; ++i)); do
    [[ $(head -n 1 "$out") == watching ]] && return 0
    kill -0 "$E2E_WATCH_PID" 2>/dev/null || break
    sleep 0.05
  done
  e2e_fail "x11_tool does not watch the root: $(cat "$E2E_ROOT/first-map.err")"
}
e2e_first_map() {
  local status=0
  [[ -n $E2E_WATCH_PID ]] || e2e_fail "no first map is watched"
  wait "$E2E_WATCH_PID" || status=$?
  E2E_WATCH_PID=""
  ((status == 0)) || e2e_fail "no first map seen: $(cat "$E2E_ROOT/first-map.err")"
  E2E_FIRST_MAP=$(sed -n 2p "$E2E_ROOT/first-map.txt")
}
e2e_watch_end() {
  [[ -n $E2E_WATCH_PID ]] || return 0
  kill -TERM "$E2E_WATCH_PID" 2>/dev/null || true
  wait "$E2E_WATCH_PID" 2>/dev/null || true
  E2E_WATCH_PID=""
}

# e2e_client_rect WID: "x y width height" of the window's client area, x and
# y on the screen (under a window manager the window sits in its frame, and
# positions relative to the parent are the frame's business); nothing when
# the window does not exist.
e2e_client_rect() {
  xwininfo -id "$1" 2>/dev/null | awk -F: '/Absolute upper-left X/ { x = $2 + 0 }
    /Absolute upper-left Y/ { y = $2 + 0 } /^  Width/ { w = $2 + 0 } /^  Height/ { h = $2 + 0 }
    END { if (w) print x, y, w, h }'
}
# e2e_viewable WID: whether the window is mapped and all its ancestors too.
e2e_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
# e2e_device_window: the id of the started program's hidden 16 x 16 window
# (the one its Direct3D device draws through), once it has one.
e2e_device_window() {
  local id
  for id in $(xdotool search --pid "$E2E_PID" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 }
      /Map State:/ { m = $3 } END { exit !(w == 16 && h == 16 && m == "IsUnMapped") }' && { echo "$id"; return 0; }
  done
  return 0
}
# e2e_frame_extents WID: "left right top bottom", the frame the window
# manager puts around the client area (_NET_FRAME_EXTENTS); nothing until
# it has framed the window.
e2e_frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}
# e2e_frame_rect WID: "x y width height" of the whole window, its frame
# included, on the screen; nothing until it is framed.
e2e_frame_rect() {
  local x y w h left right top bottom
  read -r left right top bottom <<<"$(e2e_frame_extents "$1")"
  read -r x y w h <<<"$(e2e_client_rect "$1")"
  [[ -n $left && -n $w ]] || return 0
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# e2e_stacking: the ids of the windows the window manager manages (decimal,
# as xdotool prints them), the bottom one first (_NET_CLIENT_LIST_STACKING).
e2e_stacking() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/^.*window id # //p' | tr ',' ' '); do
    printf '%d\n' "$id"
  done
}
# e2e_above WID OTHER: whether both are managed and the first is stacked
# above the second.
e2e_above() {
  e2e_stacking | awk -v a="$1" -v b="$2" '$1 == a { ia = NR } $1 == b { ib = NR } END { exit !(ia && ib && ia > ib) }'
}
# e2e_transient_for WID: the id (decimal) of the window it is a dialog of
# (WM_TRANSIENT_FOR), or nothing.
e2e_transient_for() {
  local id
  id=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/^WM_TRANSIENT_FOR(WINDOW): window id # \(0x[0-9a-fA-F]*\)$/\1/p')
  if [[ -n $id ]]; then printf '%d\n' "$id"; fi
}
# e2e_client_at WID X Y W H: prints the client rectangle once the window is
# shown with that one (for e2e_wait_for).
e2e_client_at() {
  local rect
  rect=$(e2e_client_rect "$1")
  [[ $rect == "$2 $3 $4 $5" ]] && e2e_viewable "$1" && echo "$rect"
  return 0
}
# e2e_title_bar WID: "x y" on the screen, the middle of the title bar the
# window manager put above the client area; nothing until it is framed.
e2e_title_bar() {
  local x y w top
  read -r x y w _ <<<"$(e2e_client_rect "$1")"
  read -r _ _ top _ <<<"$(e2e_frame_extents "$1")"
  [[ -n $w && -n $top ]] && ((top > 0)) && echo "$((x + w / 2)) $((y - top / 2))"
  return 0
}
# e2e_wm_drag WID DX DY [SLACK=0]: drags the window by its title bar with the
# pointer, as a person does: a press in its middle, ten moves of a tenth
# each, 50 ms apart (icewm drops now and then a drag whose moves come all at
# once), the release once the window manager has moved the window that far;
# fails when it has not within 5 s. fluxbox starts a move at the first
# motion and moves the window by the nine after it. With SLACK, the release
# comes once the window is that close in each way and two reads 0.2 s
# apart agree: near an edge a window manager snaps or resists. E2E_DRAGGED
# is then "x y", where the client area was left.
E2E_DRAGGED=""
e2e_wm_drag() {
  local wid=$1 dx=$2 dy=$3 slack=${4:-0} x y w h bx by i steps=()
  read -r x y w h <<<"$(e2e_client_rect "$wid")"
  read -r bx by <<<"$(e2e_wait_for 5 e2e_title_bar "$wid")"
  [[ -n $by ]] || e2e_fail "window $wid has no title bar to drag"
  # The press unsynced: the pointer may be there already, and --sync would
  # wait for a move that never comes.
  steps=(mousemove "$bx" "$by" mousedown 1)
  for ((i = 1; i <= 10; ++i)); do
    steps+=(sleep 0.05 mousemove --sync $((bx + dx * i / 10)) $((by + dy * i / 10)))
  done
  xdotool "${steps[@]}"
  if [[ $E2E_WM_NAME == fluxbox ]]; then
    dx=$((dx * 9 / 10)) dy=$((dy * 9 / 10))
  fi
  E2E_DRAGGED=$(e2e_wait_for 5 e2e_client_near "$wid" $((x + dx)) $((y + dy)) "$w" "$h" "$slack") || {
    xdotool mouseup 1
    e2e_fail "dragged by its title bar from $x,$y, window $wid is at $(e2e_client_rect "$wid") (x y w h), not" \
      "$((x + dx)),$((y + dy))$( ((slack)) && echo " (±$slack)")"
  }
  xdotool mouseup 1
}
# e2e_client_near WID X Y W H SLACK: prints "x y" once the window is shown
# W x H within SLACK pixels of X, Y, and (with SLACK) two reads 0.2 s apart
# agree (for e2e_wait_for).
e2e_client_near() {
  local x y w h
  read -r x y w h <<<"$(e2e_client_rect "$1")"
  [[ -n $h && $w == "$4" && $h == "$5" ]] || return 0
  ((x - $2 <= $6 && $2 - x <= $6 && y - $3 <= $6 && $3 - y <= $6)) || return 0
  e2e_viewable "$1" || return 0
  ((!$6)) || { sleep 0.2 && [[ $(e2e_client_rect "$1") == "$x $y $w $h" ]]; } && echo "$x $y"
  return 0
}
# e2e_pointer_to X Y: the pointer there, the move synced unless it is there
# already (xdotool would wait for a move that never comes).
e2e_pointer_to() {
  [[ $(xdotool getmouselocation 2>/dev/null) == "x:$1 y:$2 "* ]] || xdotool mousemove --sync "$1" "$2"
}
# e2e_wm_resize_drag WID WHERE DX DY: resizes the window by its frame with
# the pointer, as a person does: a press on the frame's bottom-right corner
# (WHERE corner), its right edge (right) or its bottom edge (bottom), ten
# moves of a tenth each, 50 ms apart, then the release (fluxbox resizes
# only then: it draws an outline meanwhile). Fails when the client area's
# size has not changed 5 s later. E2E_RESIZED is then "x y w h", the client
# area once two reads agree. The press lands E2E_WM_GRIP pixels inside the
# frame's outer edge (a border is a pixel or a few wide), metacity's outside
# it (its borders are invisible, beyond _NET_FRAME_EXTENTS). fluxbox resizes
# by its corners only: its edges move the window.
declare -A E2E_WM_GRIP=([openbox]=0 [fluxbox]=2 [icewm]=2 [metacity]=-8 [jwm]=1)
E2E_RESIZED=""
e2e_wm_resize_drag() {
  local wid=$1 dx=$3 dy=$4 fx fy fw fh px py inset=${E2E_WM_GRIP[$E2E_WM_NAME]:-1} w h i steps=()
  read -r fx fy fw fh <<<"$(e2e_frame_rect "$wid")"
  read -r _ _ w h <<<"$(e2e_client_rect "$wid")"
  [[ -n $fh && -n $h ]] || e2e_fail "window $wid has no frame to resize by"
  case $2 in
    corner) px=$((fx + fw - 1 - inset)) py=$((fy + fh - 1 - inset)) ;;
    right) px=$((fx + fw - 1 - inset)) py=$((fy + fh / 2)) dy=0 ;;
    bottom) px=$((fx + fw / 2)) py=$((fy + fh - 1 - inset)) dx=0 ;;
    *) e2e_fail "no frame part $2 to resize by" ;;
  esac
  e2e_pointer_to "$px" "$py"
  steps=(mousedown 1)
  for ((i = 1; i <= 10; ++i)); do
    steps+=(sleep 0.05 mousemove --sync $((px + dx * i / 10)) $((py + dy * i / 10)))
  done
  xdotool "${steps[@]}" mouseup 1
  for ((i = 0; i < 50; ++i)); do
    E2E_RESIZED=$(e2e_client_rect "$wid")
    [[ ${E2E_RESIZED#* * } != "$w $h" ]] && sleep 0.2 && [[ $(e2e_client_rect "$wid") == "$E2E_RESIZED" ]] && return 0
    sleep 0.1
  done
  e2e_fail "resized by its frame ($2, $px,$py by $dx,$dy), window $wid is still ${w}x$h: $(e2e_client_rect "$wid")"
}
# e2e_wm_held WID: which ways the window manager holds the window
# maximized (_NET_WM_STATE): none, vert, horz or both.
e2e_wm_held() {
  local state ways=(none vert horz both) i=0
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* ]] && i=1
  [[ $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] && i=$((i + 2))
  echo "${ways[i]}"
}
# e2e_wm_maximized WID: prints "maximized" while the window manager holds
# the window maximized both ways (_NET_WM_STATE), nothing else.
e2e_wm_maximized() {
  local state
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] && echo maximized
  return 0
}
# e2e_wm_toggle WID HOW [add|remove] [vert|horz]: maximizes the window or
# takes that back through the window manager, as HOW says: wmctrl (its
# _NET_WM_STATE, add or remove), key (Alt+F10 to the focused window), button
# (a click on its maximize button), double-click (two on the middle of the
# title bar). The last three toggle; which a window manager has is its own
# business (fluxbox shades on a double click, metacity shows no maximize
# button). With an axis, that one alone: wmctrl's maximized_vert or _horz,
# the middle (vert) or right (horz) button on the maximize button (openbox,
# fluxbox, jwm), Alt+Shift+F10 (icewm's, vert only).
# Returns at once: the caller waits for the state it wants.
# E2E_WM_BUTTON: the maximize button's middle, in pixels in from the
# frame's right edge (fluxbox's theme here puts iconify, maximize and close
# at the right of the title bar).
declare -A E2E_WM_BUTTON=([fluxbox]=28 [openbox]=28 [icewm]=42 [jwm]=41)
e2e_wm_toggle() {
  local x y w axis=${4:-}
  case $2 in
    wmctrl) e2e_wm_maximize "$1" "$3" "$axis" ;;
    key)
      [[ -z $axis || $axis == vert ]] || e2e_fail "no key maximizes $axis here"
      e2e_focus "$1"
      xdotool key "alt+${axis:+shift+}F10"
      ;;
    button)
      [[ -n ${E2E_WM_BUTTON[$E2E_WM_NAME]:-} ]] || e2e_fail "$E2E_WM_NAME shows no maximize button here"
      read -r x _ w _ <<<"$(e2e_frame_rect "$1")"
      read -r _ y <<<"$(e2e_title_bar "$1")"
      e2e_pointer_to $((x + w - E2E_WM_BUTTON[$E2E_WM_NAME])) "$y"
      case $axis in
        vert) xdotool click 2 ;;
        horz) xdotool click 3 ;;
        *) xdotool click 1 ;;
      esac
      ;;
    double-click)
      # Each press held a moment, as a person's: jwm misses a third of
      # bare clicks (a plain client's title bar as well).
      read -r x y <<<"$(e2e_title_bar "$1")"
      e2e_pointer_to "$x" "$y"
      xdotool mousedown 1 sleep 0.06 mouseup 1 sleep 0.08 mousedown 1 sleep 0.06 mouseup 1
      ;;
    *) e2e_fail "no way $2 to maximize" ;;
  esac
}
# e2e_ended_by WHAT [SECONDS=20]: the program ends with status 0 within
# that time, nothing left (its stderr shown when not).
e2e_ended_by() {
  e2e_wait_exit "${2:-20}"
  [[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
  [[ $E2E_STATUS == 0 ]] || e2e_fail "$1 ended Pelmora with status $E2E_STATUS, not 0"
}
# e2e_windata_with_main_size_mode MODE: windata.dat of the scratch root with
# the main window's SizeMode (Maximize, Minimize) set as Pelmora writes it:
# last in its record.
e2e_windata_with_main_size_mode() {
  local file=$E2E_ROOT/windata.dat
  awk -v mode="$1" '/^MainFrameInfo\{/ { on = 1; print; next } on && /^\tSizeMode\{/ { next }
    on && /^\}/ { print last ","; print "\tSizeMode{ " mode " }"; print; on = have = 0; next }
    on { if (have) print last ","; last = $0; sub(/,$/, "", last); have = 1; next } { print }' "$file" >"$file.new" &&
    mv "$file.new" "$file"
  grep -q "^	SizeMode{ $1 }$" "$file" || e2e_fail "windata.dat's main SizeMode was not set to $1"
}
# e2e_windata_main_size_mode: the main window's SizeMode in windata.dat of
# the scratch root, or nothing.
e2e_windata_main_size_mode() {
  awk '/^MainFrameInfo\{/ { on = 1; next } on && /^\}/ { exit }
    on && /^\tSizeMode\{/ { gsub(/^\tSizeMode\{ *| *\},?$/, ""); print; exit }' "$E2E_ROOT/windata.dat" 2>/dev/null || true
}

# e2e_start COMMAND [ARGS]: runs it in the scratch root, in a new session
# (its pid is its process group), output to stdout.log and stderr.log.
e2e_start() {
  [[ -z $E2E_PID ]] || e2e_fail "a program is already running ($E2E_PID)"
  mkdir -p "$E2E_ROOT"
  rm -f "$E2E_ROOT/timed-out"
  (cd "$E2E_ROOT" && exec setsid "$@" >"$E2E_ROOT/stdout.log" 2>"$E2E_ROOT/stderr.log" </dev/null) &
  E2E_PID=$!
  # Without job control the child is no group leader, so setsid runs the
  # program in this very process: its pid names the new group.
  # The scenario hears of the time-out before its program dies, so that
  # the death is never taken for an ordinary exit.
  # Then the program's session goes: its group and the engines' groups.
  setsid bash -c 'sleep "$1"; touch "$2/timed-out"; kill -TERM "$4"; kill -KILL -- "-$3"
    for s in /proc/[0-9]*/stat; do
      read -r l <"$s" 2>/dev/null || continue
      read -r -a f <<<"${l##*) }"
      [[ ${f[3]} == "$3" ]] && kill -KILL "${s//[^0-9]/}" 2>/dev/null
    done' \
    watchdog "$E2E_TIMEOUT" "$E2E_ROOT" "$E2E_PID" "$$" </dev/null >/dev/null 2>&1 &
  E2E_WATCHDOG=$!
  # (A program that has already ended and been reaped counts as started.)
  local i
  for ((i = 0; i < 100; ++i)); do
    e2e_stat "/proc/$E2E_PID/stat" || return 0
    [[ ${e2e_fields[2]} == "$E2E_PID" ]] && return 0
    sleep 0.02
  done
  e2e_fail "the program did not start in a group of its own"
}

e2e_running() {
  e2e_stat "/proc/$E2E_PID/stat" && [[ ${e2e_fields[0]} != Z ]]
}

# e2e_wait_exit [SECONDS=10]: waits for the program to end; E2E_STATUS is
# its exit status. Fails when it is still running, or when anything of its
# session (an engine it started) outlives it.
e2e_wait_exit() {
  local seconds=${1:-10} i left
  for ((i = 0; i < seconds * 10; ++i)); do
    e2e_running || break
    sleep 0.1
  done
  e2e_running && e2e_fail "the program is still running after ${seconds}s"
  [[ ! -f $E2E_ROOT/timed-out ]] || e2e_fail "the program was killed at the time-out"
  E2E_STATUS=0
  wait "$E2E_PID" || E2E_STATUS=$?
  left=$(e2e_session_members "$E2E_PID")
  [[ -z $left ]] || e2e_fail "processes left behind: $(ps -o pid=,args= -p "${left//$'\n'/,}" | tr '\n' ';')"
  kill -KILL -- "-$E2E_WATCHDOG" 2>/dev/null || true
  wait "$E2E_WATCHDOG" 2>/dev/null || true
  E2E_WATCHDOG=""
  E2E_PID=""
}

e2e_expect_status() {
  [[ $E2E_STATUS == "$1" ]] || e2e_fail "exit status $E2E_STATUS, expected $1"
}

# e2e_stop: ends the program now (the whole session).
e2e_stop() {
  e2e_kill_session
  e2e_wait_exit 10
}

# e2e_wait_output TEXT [SECONDS=20]: waits for a line with TEXT on stdout.
e2e_wait_output() {
  local text=$1 seconds=${2:-20} i
  for ((i = 0; i < seconds * 10; ++i)); do
    grep -qF -- "$text" "$E2E_ROOT/stdout.log" 2>/dev/null && return 0
    e2e_running || e2e_fail "the program ended before printing \"$text\""
    sleep 0.1
  done
  e2e_fail "no \"$text\" on the program's output within ${seconds}s"
}

# e2e_title WID: the window's UTF-8 title (_NET_WM_NAME).
e2e_title() {
  local line
  line=$(xprop -id "$1" _NET_WM_NAME 2>/dev/null) || return 1
  [[ $line == *'= "'*'"' ]] || return 1
  line=${line#*= \"}
  echo "${line%\"}"
}

# e2e_wait_window TITLE [SECONDS=20]: prints the id of the program's visible
# window whose title is TITLE (Japanese titles included), alone or followed
# by a space and more: a Pelmora that read its windata.dat may already be
# titled "Pelmora ver1.0RC2 ..." when it is first seen.
e2e_wait_window() {
  local title=$1 seconds=${2:-20} i wid shown
  for ((i = 0; i < seconds * 10; ++i)); do
    for wid in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null); do
      shown=$(e2e_title "$wid" || true)
      if [[ $shown == "$title" || $shown == "$title "* ]]; then
        echo "$wid"
        return 0
      fi
    done
    e2e_running || e2e_fail "the program ended before showing \"$title\""
    sleep 0.1
  done
  e2e_fail "no window \"$title\" within ${seconds}s"
}

# Input goes through the X server, as a person's would. Coordinates are in
# the window's client area.
e2e_move() { xdotool mousemove --sync --window "$1" "$2" "$3"; }
e2e_click() {
  xdotool mousemove --sync --window "$1" "$2" "$3"
  xdotool click "${4:-1}"
}
e2e_type() {
  e2e_focus "$1"
  xdotool type --delay 40 -- "$2"
}
# e2e_focus WID: gives the window the keyboard focus, if it has not got it,
# and waits a moment: SDL takes a focus change a little after the server
# does, and keys that arrive in between are lost.
e2e_focus() {
  [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] && return 0
  xdotool windowfocus --sync "$1"
  sleep 0.3
}
e2e_key() {
  local wid=$1
  shift
  e2e_focus "$wid"
  xdotool key --delay 40 "$@"
}

# e2e_close WID: asks the window to close, as a window manager would.
e2e_close() { "$E2E_X11_TOOL" close "$1" || e2e_fail "could not ask window $1 to close"; }

# e2e_shot WID|root NAME: saves shots/NAME.png and prints its path.
e2e_shot() {
  local png=$E2E_ROOT/shots/$2.png
  mkdir -p "$E2E_ROOT/shots"
  "$E2E_X11_TOOL" shot "$1" "$png" || e2e_fail "no screenshot of $1"
  echo "$png"
}

# e2e_settled WID NAME: shots until two in a row are equal (a paint reaches
# the screen a moment after it is drawn); prints the last one's path.
e2e_settled() {
  local wid=$1 i png next
  png=$(e2e_shot "$wid" "$2")
  for ((i = 0; i < 50; ++i)); do
    sleep 0.2
    next=$(e2e_shot "$wid" "$2-next")
    [[ $("$E2E_X11_TOOL" differ "$png" "$next") == 0 ]] && break
    mv "$next" "$png"
  done
  rm -f "$next"
  ((i < 50)) || e2e_fail "the window does not settle after 10 s ($2)"
  echo "$png"
}

# e2e_probe PNG X Y: prints "r g b a".
e2e_probe() { "$E2E_X11_TOOL" probe "$1" "$2" "$3" || e2e_fail "cannot probe $1 at $2, $3"; }

# e2e_wait_pixel WID X Y R G B [TOLERANCE=3] [SECONDS=10]: shoots the window
# until the pixel shows the colour (a paint reaches the screen a moment
# after the program has drawn it); prints the last shot's path.
e2e_wait_pixel() {
  local wid=$1 x=$2 y=$3 tolerance=${7:-3} seconds=${8:-10} i png
  for ((i = 0; i < seconds * 10; ++i)); do
    png=$(e2e_shot "$wid" wait)
    if (e2e_expect_pixel "$png" "$x" "$y" "$4" "$5" "$6" "$tolerance") 2>/dev/null; then
      echo "$png"
      return 0
    fi
    sleep 0.1
  done
  e2e_expect_pixel "$png" "$x" "$y" "$4" "$5" "$6" "$tolerance"
}

# e2e_expect_pixel PNG X Y R G B [TOLERANCE=3]
e2e_expect_pixel() {
  local png=$1 x=$2 y=$3 want=("$4" "$5" "$6") tolerance=${7:-3} got i d
  read -r -a got <<<"$(e2e_probe "$png" "$x" "$y")"
  for i in 0 1 2; do
    d=$((got[i] - want[i]))
    ((d < 0)) && d=$((-d))
    ((d <= tolerance)) || e2e_fail "pixel ($x, $y) of ${png##*/} is ${got[*]:0:3}, expected ${want[*]} (±$tolerance)"
  done
}

# e2e_dark_at PNG X Y [BELOW=96]: whether every channel of the pixel is below.
e2e_dark_at() {
  local r g b
  read -r r g b _ <<<"$(e2e_probe "$1" "$2" "$3")"
  ((r < ${4:-96} && g < ${4:-96} && b < ${4:-96}))
}

# The layout dump ($PEL_LAYOUT_DUMP, tab-separated: frame, user id, class,
# caption, "l t r b"). Each prints the rectangle of the first line that
# matches, or nothing.
# (The dump appears with the first paint: until then there is nothing.)
e2e_layout_rect() { awk -F'\t' -v id="$1" '$2 == id { print $5; exit }' "$PEL_LAYOUT_DUMP" 2>/dev/null || true; }
e2e_layout_caption_rect() { awk -F'\t' -v c="$1" '$4 == c { print $5; exit }' "$PEL_LAYOUT_DUMP" 2>/dev/null || true; }
# e2e_layout_caption_in CAPTION USERID: the rectangle of the first line with
# that caption inside the component with that user id (several windows may
# each have a button "追加").
e2e_layout_caption_in() {
  awk -F'\t' -v c="$1" -v id="$2" '
    $2 == id { split($5, o, " ") }
    $4 == c { n++; line[n] = $5 }
    END {
      for (i = 1; i <= n; ++i) {
        split(line[i], r, " ")
        if (r[1] >= o[1] && r[2] >= o[2] && r[3] <= o[3] && r[4] <= o[4]) { print line[i]; exit }
      }
    }' "$PEL_LAYOUT_DUMP" 2>/dev/null || true
}

# e2e_drag WID X1 Y1 X2 Y2: a left-button drag in client coordinates.
e2e_drag() {
  xdotool mousemove --sync --window "$1" "$2" "$3"
  xdotool mousedown 1
  xdotool mousemove --sync --window "$1" $((($2 + $4) / 2)) $((($3 + $5) / 2))
  xdotool mousemove --sync --window "$1" "$4" "$5"
  xdotool mouseup 1
}

# e2e_move_view WID USERID X Y: drags a view by its caption until its
# top-left corner is at (X, Y) in the layout dump.
e2e_move_view() {
  local wid=$1 id=$2 x=$3 y=$4 rect l t i
  rect=$(e2e_layout_rect "$id")
  [[ -n $rect ]] || e2e_fail "no $id in the layout dump"
  read -r l t _ <<<"$rect"
  e2e_drag "$wid" $((l + 40)) $((t + 8)) $((x + 40)) $((y + 8))
  for ((i = 0; i < 50; ++i)); do
    read -r l t _ <<<"$(e2e_layout_rect "$id")"
    [[ $l == "$x" && $t == "$y" ]] && return 0
    sleep 0.1
  done
  e2e_fail "$id is at ($l, $t) after the drag, not ($x, $y)"
}

# ---- waiting

# e2e_wait_for [SECONDS=10] COMMAND...: runs the command until it prints
# something; prints that. Returns 1 when it has printed nothing by then.
e2e_wait_for() {
  local seconds=10 i out
  [[ $1 =~ ^[0-9]+$ ]] && { seconds=$1; shift; }
  for ((i = 0; i < seconds * 10; ++i)); do
    out=$("$@")
    [[ -n $out ]] && { echo "$out"; return 0; }
    sleep 0.1
  done
  return 1
}

# ---- rectangles "l t r b" in client coordinates

# e2e_centre RECT: prints "x y", the centre.
e2e_centre() {
  local l t r b
  read -r l t r b <<<"$1"
  echo "$(((l + r) / 2)) $(((t + b) / 2))"
}
# e2e_click_rect WID RECT: a click at its centre.
e2e_click_rect() {
  local x y
  read -r x y <<<"$(e2e_centre "$2")"
  e2e_click "$1" "$x" "$y"
}
# e2e_open_selector WID RECT: a click at a selector's centre, the pointer
# brought there in the same xdotool run. A selector opens its list by
# itself half a second after the pointer enters it, with the chosen row
# over the selector; a click that came after that (a busy machine between
# two xdotool runs) would choose that row and close the list.
e2e_open_selector() {
  local x y
  read -r x y <<<"$(e2e_centre "$2")"
  xdotool mousemove --window "$1" "$x" "$y" click 1
}

# ---- more of the layout dump
#
# e2e_layout_find FIELD VALUE: the rectangle of the first line whose field
# (2 the user id, 4 the caption) is VALUE, in any frame; returns 1 when none.
e2e_layout_find() {
  local r
  r=$(awk -F'\t' -v f="$1" -v v="$2" '$f == v { print $5; exit }' "$PEL_LAYOUT_DUMP" 2>/dev/null || true)
  [[ -n $r ]] || return 1
  echo "$r"
}
# e2e_wait_shown FIELD VALUE [SECONDS=10]: waits until the dump shows it and
# prints its rectangle; fails when it does not.
e2e_wait_shown() {
  e2e_wait_for "${3:-10}" e2e_layout_find "$1" "$2" ||
    e2e_fail "the layout dump shows no \"$2\" within ${3:-10}s"
}
# e2e_wait_gone FIELD VALUE [SECONDS=10]: waits until the dump no longer
# shows it; fails when it still does.
e2e_wait_gone() {
  local i
  for ((i = 0; i < ${3:-10} * 10; ++i)); do
    e2e_layout_find "$1" "$2" >/dev/null || return 0
    sleep 0.1
  done
  e2e_fail "\"$2\" is still shown after ${3:-10}s"
}
# The main frame's lines only. A scope is a view's user id (the lines of its
# subtree, up to the next view's line) or "*" (every line of the main frame:
# dialogs and open lists live outside the views).
e2e_layout_rows() {
  awk -F'\t' -v v="$1" '$1 != "MainFrame" { next } v == "*" { print; next }
    $2 == v { on = 1; print; next } on && $2 ~ /^View/ { on = 0 } on' "$PEL_LAYOUT_DUMP" 2>/dev/null || true
}
# e2e_main_rect USERID: the rectangle of the main frame's component with that
# user id, or nothing.
e2e_main_rect() { e2e_layout_rows "*" | awk -F'\t' -v id="$1" '$2 == id { print $5; exit }'; }
# e2e_main_text SCOPE TEXT [CLASS-SUFFIX]: the rectangle of the first line
# of the scope showing the text (of a class ending so), or nothing.
e2e_main_text() {
  e2e_layout_rows "$1" | awk -F'\t' -v t="$2" -v cls="${3:-}" '$4 == t && $3 ~ (cls "$") { print $5; exit }'
}
# e2e_main_near SCOPE CLASS-SUFFIX RECT WHERE: "text<TAB>l t r b" of the first
# line of the class beside the rectangle: WHERE right (level, starting right
# of it), left (level, ending left of it; the nearest) or below (same left
# edge, top within 8 under it): the control beside or under a caption.
e2e_main_near() {
  e2e_layout_rows "$1" | awk -F'\t' -v cls="$2" -v where="$4" -v rect="$3" 'BEGIN { split(rect, a, " ") }
    $3 ~ (cls "$") { split($5, q, " "); d = q[2] - a[2]; if (d < 0) d = -d
      if (where == "right" && d <= 4 && q[1] + 0 >= a[3] - 1) { print $4 "\t" $5; exit }
      if (where == "left" && d <= 4 && q[3] + 0 <= a[1] + 1) best = $4 "\t" $5
      if (where == "below" && q[1] - a[1] <= 2 && a[1] - q[1] <= 2 && q[2] + 0 >= a[4] && q[2] + 0 <= a[4] + 8) { print $4 "\t" $5; exit } }
    END { if (best != "") print best }'
}
# e2e_click_id WID USERID: waits for the main frame's component, clicks it.
e2e_click_id() {
  local rect
  rect=$(e2e_wait_for e2e_main_rect "$2") || e2e_fail "no \"$2\" in the layout dump"
  e2e_click_rect "$1" "$rect"
}

# ---- Pelmora's menu bar (its entries' user ids are MID_...)

# e2e_menu WID ID...: clicks the bar's entry, each submenu, the last entry.
e2e_menu() {
  local wid=$1 id
  shift
  for id in "$@"; do
    e2e_click_rect "$wid" "$(e2e_wait_shown 2 "$id")"
    sleep 0.3
  done
}
# e2e_open_entry WID PARENT CHILD: rests on a menu entry (a click if resting
# does not do it) until its sub-menu shows CHILD.
e2e_open_entry() {
  local wid=$1 rect x y
  rect=$(e2e_wait_for e2e_main_rect "$2") || e2e_fail "no menu entry \"$2\" in the layout dump"
  read -r x y <<<"$(e2e_centre "$rect")"
  e2e_move "$wid" "$x" "$y"
  e2e_wait_for e2e_main_rect "$3" >/dev/null && return 0
  e2e_click "$wid" "$x" "$y"
  e2e_wait_for e2e_main_rect "$3" >/dev/null || e2e_fail "the menu entry \"$2\" did not open"
}
# e2e_toggle_view WID ENTRY: 設定 > 表示 > ウィンドウ > the entry, by resting.
e2e_toggle_view() {
  e2e_open_entry "$1" MID_Setup MID_View
  e2e_open_entry "$1" MID_View MID_View_Window
  e2e_open_entry "$1" MID_View_Window "$2"
  e2e_click_id "$1" "$2"
}

# ---- Pelmora's board on screenshots

# e2e_read_squares: notes where the squares are (waiting up to 10 s for them). The dump names
# square (x, y) "Square<x><y>" with its rectangle (x = 0 the rightmost
# column); e2e_square_left X and e2e_square_top Y print a column's left and a
# row's top. Fields are tab-separated and a square's caption is empty: awk
# keeps empty fields where the shell's read would merge the tabs.
declare -A e2e_square_lefts e2e_square_tops
e2e_read_squares() {
  local id l t
  e2e_wait_shown 2 Square48 >/dev/null
  while read -r id l t; do
    [[ $id =~ ^Square([0-8])([0-8])$ ]] || continue
    e2e_square_lefts[${BASH_REMATCH[1]}${BASH_REMATCH[2]}]=$l
    e2e_square_tops[${BASH_REMATCH[1]}${BASH_REMATCH[2]}]=$t
  done < <(awk -F'\t' '{ split($5, r, " "); print $2, r[1], r[2] }' "$PEL_LAYOUT_DUMP")
  ((${#e2e_square_lefts[@]} == 81)) || e2e_fail "the layout dump names ${#e2e_square_lefts[@]} squares, not 81"
}
e2e_square_left() { echo "${e2e_square_lefts[${1}0]}"; }
e2e_square_top() { echo "${e2e_square_tops[0${1}]}"; }
# e2e_click_square WID X Y: a click on the piece of square (x, y) (after
# e2e_read_squares).
e2e_click_square() {
  e2e_click "$1" $(($(e2e_square_left "$2") + 30)) $(($(e2e_square_top "$3") + 32))
}
# e2e_board PNG [MIN_RED=150] [MIN_BLUE=145]: 81 digits from one reading of
# the shot, square (x, y) at y * 9 + x: 0 empty, 1 a first player's piece
# (pointing up), 2 a second player's (down), 3 both probes on a body. A piece
# is drawn one pixel left of and one below its square's corner; its body
# probe is (10, 56) pointing up, (49, 7) down. A body is ivory, or tinted in
# its side's colour when it made the last move (blue for the first player:
# red falls to about 175); wood's blue stays at most 135.
e2e_board() {
  local min_red=${2:-150} min_blue=${3:-145} x y l t points=() pixels=() out="" i up down r g b
  for y in {0..8}; do
    for x in {0..8}; do
      l=${e2e_square_lefts[${x}0]}
      t=${e2e_square_tops[0${y}]}
      points+=($((l - 1 + 10)) $((t + 1 + 56)) $((l - 1 + 49)) $((t + 1 + 7)))
    done
  done
  mapfile -t pixels < <("$E2E_X11_TOOL" probe "$1" "${points[@]}") || e2e_fail "cannot probe $1"
  ((${#pixels[@]} == 162)) || e2e_fail "probing $1 gave ${#pixels[@]} pixels"
  for ((i = 0; i < 81; ++i)); do
    read -r r g b _ <<<"${pixels[2 * i]}"
    up=$((r >= min_red && b >= min_blue))
    read -r r g b _ <<<"${pixels[2 * i + 1]}"
    down=$((r >= min_red && b >= min_blue))
    if ((up && !down)); then out+=1; elif ((down && !up)); then out+=2; elif ((up)); then out+=3; else out+=0; fi
  done
  echo "$out"
}

# ---- Pelmora's windows and dialogs

# e2e_wait_title WID TEXT yes|no [SECONDS=10]: waits until the title has the
# text (yes) or has it no longer (no).
e2e_wait_title() {
  local i
  for ((i = 0; i < ${4:-10} * 10; ++i)); do
    if [[ $(e2e_title "$1") == *"$2"* ]]; then [[ $3 == yes ]] && return 0; else [[ $3 == no ]] && return 0; fi
    sleep 0.1
  done
  e2e_fail "the title \"$(e2e_title "$1")\" $([[ $3 == yes ]] && echo lacks || echo still has) \"$2\""
}
# e2e_zenity_window [SECONDS=20]: waits for a dialog of zenity's (the file
# dialogs, the message boxes) to show and prints its id; fails when none
# does.
e2e_zenity_window() {
  local seconds=${1:-20} zid i
  for ((i = 0; i < seconds * 10; ++i)); do
    zid=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n 1 || true)
    [[ -n $zid ]] && { echo "$zid"; return 0; }
    sleep 0.1
  done
  e2e_fail "no zenity dialog within ${seconds}s"
}
# e2e_zenity_answer TEXT KEYS...: in the file dialog that opens (zenity),
# the keys, then the text, then Return.
e2e_zenity_answer() {
  local text=$1 zid
  shift
  zid=$(e2e_zenity_window 20)
  sleep 1
  xdotool windowfocus --sync "$zid"
  xdotool key --delay 60 "$@"
  sleep 0.3
  xdotool type --delay 30 -- "$text"
  # The name entry looks the folder up after each key: a Return that comes
  # before it has settled is swallowed.
  sleep 1
  xdotool key Return
}
# e2e_register_engine WID PATH: 設定 > エンジン登録 > 追加 with the path typed
# into the file dialog; waits for the engine's id name ("Pelmora" for tovik)
# in the dialog's list, then closes the dialog.
e2e_register_engine() {
  local wid=$1 add close i
  e2e_menu "$wid" MID_Setup MID_Engine
  e2e_wait_shown 2 EngineSetupDialog >/dev/null
  add=$(e2e_layout_caption_in 追加 EngineSetupDialog)
  [[ -n $add ]] || e2e_fail "no 追加 in the registration dialog"
  e2e_click_rect "$wid" "$add"
  e2e_zenity_answer "$2" ctrl+l
  for ((i = 0; i < 200; ++i)); do
    [[ -n $(e2e_layout_caption_in Pelmora EngineSetupDialog) ]] && break
    sleep 0.1
  done
  ((i < 200)) || e2e_fail "the registration list does not show the engine's id name"
  close=$(awk -F'\t' '$2 == "EngineSetupDialog" { on = 1 } on && $3 == "VTR::GUC::CloseButton" { print $5; exit }' \
    "$PEL_LAYOUT_DUMP")
  [[ -n $close ]] || e2e_fail "no close button on the registration dialog"
  e2e_click_rect "$wid" "$close"
  e2e_wait_gone 2 EngineSetupDialog
}
# e2e_new_game_engine WID [SIDE=NewGameSecondPlayer]: in the new-game dialog
# (対局 > 通常対局, opened by the caller), that side's player
# (NewGameFirstPlayer: 先手) becomes the registered engine (the selector's
# second row, after the person). e2e_new_game_engine_second WID: 後手.
e2e_new_game_engine() {
  local wid=$1 side=${2:-NewGameSecondPlayer} l t r b i
  e2e_open_selector "$wid" "$(e2e_wait_shown 2 "$side")"
  read -r l t r b <<<"$(e2e_wait_shown 3 VTR::GUC::ActiveSelectorList)"
  e2e_click "$wid" $(((l + r) / 2)) $((t + (b - t) * 3 / 4))
  for ((i = 0; i < 50; ++i)); do
    [[ $(awk -F'\t' -v side="$side" '$2 == side { print $4 }' "$PEL_LAYOUT_DUMP") == Pelmora ]] && return 0
    sleep 0.1
  done
  e2e_fail "$side did not become the engine"
}
e2e_new_game_engine_second() { e2e_new_game_engine "$1" NewGameSecondPlayer; }

# e2e_record_rows: the record view's rows, one caption a line.
e2e_record_rows() {
  awk -F'\t' '$3 == "OVV::RVListItem" || ($3 == "VTR::GUC::ListLabel" && $4 == "開始") { print $4 }' \
    "$PEL_LAYOUT_DUMP" 2>/dev/null || true
}
# e2e_play_7g7f WID: registers the scratch root's tovik, starts a game with
# it as 後手 and plays 7g7f; returns once the record view lists the move,
# with tovik running.
e2e_play_7g7f() {
  local wid=$1 i rows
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
    mapfile -t rows < <(e2e_record_rows)
    [[ ${rows[1]:-} == "  1▲７六歩" ]] && break
    sleep 0.1
  done
  ((i < 200)) || e2e_fail "the record view does not list 7g7f: ${rows[*]}"
  pgrep -f "^$E2E_ROOT/engine/tovik" >/dev/null || e2e_fail "no tovik runs in the game"
}

# e2e_expect_display_end START LINE [SECONDS=10]: the display was lost to
# Pelmora at START (date +%s%N): it ends within SECONDS of it with status 1;
# its stderr holds LINE (an extended regular expression) once and none of
# Xlib's own words (its default handlers would have run: "X Error of failed
# request", "XIO: fatal IO error", "X connection to :N broken"); no tovik
# of the scratch root is left; the settings files are as they were
# (windata.dat the fixture, no sysdata.dat).
e2e_expect_display_end() {
  local start=$1 line=$2 seconds=${3:-10} elapsed
  e2e_wait_exit "$seconds"
  elapsed=$((($(date +%s%N) - start) / 1000000))
  e2e_log "ended $elapsed ms after its display was lost to it, status $E2E_STATUS"
  ((elapsed <= seconds * 1000)) || e2e_fail "Pelmora ended only $elapsed ms after its display was lost to it"
  e2e_expect_status 1
  [[ $(grep -cE "$line" "$E2E_ROOT/stderr.log") == 1 ]] &&
    ! grep -qE '^X Error of failed request|^XIO|^X connection to' "$E2E_ROOT/stderr.log" ||
    e2e_fail "stderr does not hold once, and alone of its kind, $line: $(cat "$E2E_ROOT/stderr.log")"
  ! pgrep -f "^$E2E_ROOT/engine/tovik" >/dev/null ||
    e2e_fail "a tovik of the scratch root is left: $(pgrep -af "^$E2E_ROOT/engine/tovik")"
  [[ ! -e $E2E_ROOT/sysdata.dat ]] || e2e_fail "sysdata.dat was written"
  cmp -s "$E2E_FIXTURES/windata.dat" "$E2E_ROOT/windata.dat" || e2e_fail "windata.dat was changed"
}

# ---- starting and ending

# e2e_leak_check: the program runs under LeakSanitizer (suppressions for
# system libraries only).
e2e_leak_check() {
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$E2E_HERE/../lsan.supp:print_suppressions=0
}
# e2e_gallery_start PAGE: the toolkit gallery ($PEL_E2E_GALLERY) staged and
# started on the page under LeakSanitizer, once it printed READY; E2E_WID is
# its window. e2e_gallery_at NAME prints the "x y" it printed for NAME.
e2e_gallery_start() {
  : "${PEL_E2E_GALLERY:?PEL_E2E_GALLERY names the toolkit gallery}"
  e2e_leak_check
  e2e_stage "$PEL_E2E_GALLERY"
  e2e_start ./toolkit_gallery "$1"
  e2e_wait_output READY
  E2E_WID=$(e2e_wait_window toolkit_gallery)
}
e2e_gallery_at() { grep -m1 "^AT $1 " "$E2E_ROOT/stdout.log" | cut -d' ' -f3-; }
# e2e_pelmora_stage: Pelmora ($PEL_E2E_PELMORA) staged, its layout dump
# (PEL_LAYOUT_DUMP) in the scratch root.
e2e_pelmora_stage() {
  : "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"
  e2e_stage "$PEL_E2E_PELMORA"
  export PEL_LAYOUT_DUMP=$E2E_ROOT/layout.txt
}
# e2e_pelmora_start [TITLE=Pelmora]: starts the staged Pelmora; E2E_WID is
# its window once it shows the title.
e2e_pelmora_start() {
  # A guard against a start that never shows: on two cores shared with busy
  # programs and the unit tests a start took 20 s.
  local title=${1:-Pelmora} seconds=60
  e2e_start ./Pelmora
  E2E_WID=$(e2e_wait_window "$title" "$seconds" 2>/dev/null) && return 0
  # Seen twice in CI, at a scenario's first start: Pelmora found no X server
  # although a client had reached it a second before. It is started once
  # more then, with what the server answers now in the log.
  e2e_running && e2e_fail "Pelmora did not show \"$title\" within $seconds s"
  grep -q "^Pelmora: no display" "$E2E_ROOT/stderr.log" || e2e_fail "the program ended before showing \"$title\""
  e2e_wait_exit 5
  mv "$E2E_ROOT/stderr.log" "$E2E_ROOT/stderr-no-display.log"
  e2e_log "Pelmora found no display (the server now: $(xdotool getdisplaygeometry 2>&1 | head -1)); once more"
  e2e_start ./Pelmora
  E2E_WID=$(e2e_wait_window "$title" "$seconds")
}
# e2e_finish WID [SECONDS=20]: a polite close that must end the program with
# status 0 (its stderr shown when not); the scenario has passed.
e2e_finish() {
  e2e_close "$1"
  e2e_wait_exit "${2:-20}"
  [[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
  e2e_expect_status 0
  e2e_log "passed"
}
