#!/usr/bin/env bash
# Pelmora's saved place after seeded sequences of what a user does with its
# main window, under openbox, metacity, fluxbox, icewm and jwm, each on an
# Xvfb of the scenario's own at 1366 x 768 or 1600 x 1200. A seed picks the
# window manager (seed % 5, in that order), the screen (seed / 5 % 2) and
# the steps, each one of:
#   drag DX DY            a drag by the title bar with the pointer;
#   resize WHERE DX DY    a drag of the frame's corner, right or bottom edge
#                         (an edge often followed by the other one);
#   edge WHERE OVER       a drag of the same onto the usable area's edge and
#                         OVER px past it (past a panel, or the screen's
#                         edge): the window manager stops it where it will;
#   set height|area|rect  another program's size and place (wmctrl -e): the
#                         usable height 900 wide, the whole usable area, or
#                         a rectangle anywhere within it, not maximized;
#   set vert|horz full|A B  another program's size and place on one axis
#                         only (wmctrl -e with -1 for the other): the whole
#                         usable extent or one within it (often followed by
#                         the other axis);
#   max HOW, restore HOW  by each way the window manager has here (ways):
#                         wmctrl's _NET_WM_STATE; the maximize button (not
#                         metacity's: its title bar has only close); a double
#                         click on the title (not fluxbox's: it shades);
#                         Alt+F10 (not openbox's: no such key);
#   max vert|horz HOW, restore vert|horz HOW  one axis only (axis_ways):
#                         wmctrl's maximized_vert or _horz, the middle or
#                         right click on the maximize button, icewm's
#                         Alt+Shift+F10; a window maximized both ways may
#                         also be restored on one axis by wmctrl;
#   min, restore wmctrl, show  a minimize (WM_CHANGE_STATE), while hidden a
#                         restore (as a taskbar's) if it is maximized, then
#                         a show (_NET_ACTIVE_WINDOW, wmctrl -a);
#   close                 a close through the window manager, a new start.
# Drags, sizes and another program's rectangles keep the frame within the
# usable area, up to its edges; what a window manager does there (snap,
# resist, keep the title bar on the screen) is read, never predicted. Each
# sequence starts from windata.dat with the main window at 100,100, 1080 x
# 840 (fitted at 1366 x 768) and ends with a close. After each step the
# client area and _NET_WM_STATE are read once they have settled (two reads
# alike, the state as the step leaves it, or as the window manager leaves it
# after a size while one axis is held): per axis, one not
# held maximized takes the settled extent, a held one keeps its last free
# extent; that is the normal rectangle, the geometry of a hidden window
# being still the server's. Then:
# - after each close, windata.dat's main Rect is that normal rectangle, its
#   SizeMode Maximize iff the window was closed maximized both ways (one
#   axis alone is not maximized);
# - a start comes up maximized iff closed so, at the normal rectangle (2 px
#   either way) otherwise; a start maximized and restored comes back there
#   too. Neither is judged when the usable area does not hold that
#   rectangle's frame (the start fits it in), nor, in a later save, the
#   extent the fit gave an axis held maximized ever since. icewm restores
#   a window mapped maximized at its maximized size, metacity one whose
#   normal width is the usable area's at three quarters of it (any
#   client's): there what the restore shows is not judged, and it is the
#   normal rectangle the next save must give.
# A failure names the seed and the steps so far.
# PEL_E2E_SEQ_SEED="S ..." runs those seeds instead of the fixed list,
# PEL_E2E_SEQ_COUNT=N runs N fresh ones after them (instead of the list
# when no seed is given), PEL_E2E_SEQ_PRINT=1 prints each one's steps and
# runs nothing, PEL_E2E_SEQ_SHOTS=1 shoots the screen after each step.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
export E2E_OWN_DISPLAY=1
export E2E_TIMEOUT=${E2E_TIMEOUT:-120}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"

title="Pelmora ver1.0RC2 "
wms=(openbox metacity fluxbox icewm jwm)
screens=(1366x768 1600x1200)
declare -A ways=([openbox]="wmctrl button double-click" [metacity]="wmctrl double-click key"
  [fluxbox]="wmctrl button key" [icewm]="wmctrl button double-click key" [jwm]="wmctrl button double-click key")
# The ways to maximize one axis, "AXIS:HOW" (metacity binds no key to it).
declare -A axis_ways=([openbox]="vert:wmctrl horz:wmctrl vert:button horz:button"
  [metacity]="vert:wmctrl horz:wmctrl" [fluxbox]="vert:wmctrl horz:wmctrl vert:button horz:button"
  [icewm]="vert:wmctrl horz:wmctrl vert:key" [jwm]="vert:wmctrl horz:wmctrl vert:button horz:button")
# The parts of the frame that resize (fluxbox's edges move the window).
declare -A parts=([openbox]="corner right bottom" [metacity]="corner right bottom" [fluxbox]=corner
  [icewm]="corner right bottom" [jwm]="corner right bottom")
# jwm shows a hidden window when it is restored.
declare -A shown_by_restore=([jwm]=1)
# jwm lets go of a window held on one axis at a resize of its free edge, and
# at another program's size, which it drops for the normal rectangle.
declare -A sized_free=([jwm]=1)
# jwm keeps a window it maps inside the usable area, but takes the place
# asked for the client area as the frame's: a frame that ends nearer the
# area's far edge than its title bar's height (its left border's width) is
# moved, a plain client's too.
declare -A maps_as_frame=([jwm]=1)
# Each window manager on each screen, each kind of step, and the faults seen
# before: at 1366 x 768 a maximized window restored while hidden (990
# openbox), one held on one axis (10191 metacity), a height set and the
# corner dragged before a maximize, lost under load (7682 fluxbox), another
# program's height while one axis is held (4993 icewm); at 1600 x 1200 a
# height filled and then a maximize (4965 openbox), the whole area and then
# a maximize (819 jwm), icewm's restore after a maximized start (17448), a
# maximized window minimized and shown again (1625 openbox); edges past a
# panel or the screen's, one axis held by its button, a minimize and a
# restore while hidden (64612, 11327 fluxbox, 16744 jwm, 2076 metacity).
fixed_seeds=(990 4965 10191 2076 64612 7682 11327 4993 17448 16744 819 1625)

# ---- the generator: a small LCG of our own (Knuth's MMIX one, its high
# bits), so that a seed means the same steps under any bash.
rng=0 R=0
rand() {
  rng=$((rng * 6364136223846793005 + 1442695040888963407))
  R=$((((rng >> 33) & 0x7fffffff) % $1))
}
# pick WORD...: R one of them, at random.
pick() {
  local words=("$@")
  rand $#
  R=${words[R]}
}
# deltas: R "DX DY", each a multiple of 10 within -300..300.
deltas() {
  local a
  rand 61 && a=$(((R - 30) * 10)) && rand 61
  R="$a $(((R - 30) * 10))"
}
# axis_set AXIS: R a set step of that axis alone.
axis_set() {
  local a
  rand 3
  if ((R == 0)); then
    R="set $1 full"
  else
    rand 101 && a=$R && rand 101 && R="set $1 $a $R"
  fi
}
# steps_of SEED: sets wm, screen and steps (the last one "end", a close
# without a new start).
steps_of() {
  local seed=$1 n held=none by="" how axes part edges=() a b rect
  wm=${wms[seed % 5]} screen=${screens[seed / 5 % 2]}
  read -r -a how <<<"${ways[$wm]}"
  read -r -a axes <<<"${axis_ways[$wm]}"
  read -r -a part <<<"${parts[$wm]}"
  for a in "${part[@]}"; do [[ $a == corner ]] || edges+=("$a"); done
  rng=$seed steps=()
  rand 2 && rand 2 && rand 5
  n=$((5 + R))
  while ((${#steps[@]} < n)); do
    case $held in
      both)
        rand 8
        if ((R < 4)); then
          pick "${how[@]}" && steps+=("restore $R") held=none
        elif ((R == 4)); then
          pick vert horz && steps+=("restore $R wmctrl") by=wmctrl
          held=$([[ $R == vert ]] && echo horz || echo vert)
        elif ((R == 5)); then
          steps+=(min)
        else
          steps+=(close)
        fi
        ;;
      vert | horz)
        a=$([[ $held == vert ]] && echo horz || echo vert)
        rand 7
        case $R in
          0 | 1) steps+=("restore $held $by") held=none ;;
          2) steps+=("max wmctrl") held=both ;;
          3) axis_set "$a" && steps+=("$R") && [[ -z ${sized_free[$wm]:-} ]] || held=none ;;
          4)
            # The free edge, where the frame has it.
            if [[ " ${edges[*]} " == *" $([[ $a == horz ]] && echo right || echo bottom) "* ]]; then
              deltas && steps+=("resize $([[ $a == horz ]] && echo right || echo bottom) $R")
              [[ -z ${sized_free[$wm]:-} ]] || held=none
            else
              steps+=(min)
            fi
            ;;
          5) steps+=(min) ;;
          6) steps+=(close) ;;
        esac
        ;;
      none)
        rand 20
        case $R in
          0 | 1 | 2) deltas && steps+=("drag $R") ;;
          3 | 4)
            pick "${part[@]}" && a=$R && deltas && steps+=("resize $a $R")
            # an edge, then often the other one
            if [[ $a != corner ]] && ((${#edges[@]} > 1)); then
              rand 2 && ((R)) && deltas && steps+=("resize $([[ $a == right ]] && echo bottom || echo right) $R")
            fi
            ;;
          5 | 6) pick "${part[@]}" && a=$R && rand 7 && steps+=("edge $a $((R * 10))") ;;
          7 | 8)
            rand 3
            case $R in
              0) steps+=("set height") ;;
              1) steps+=("set area") ;;
              2)
                rect=() && for b in 1 2 3 4; do rand 101 && rect+=("$R"); done
                steps+=("set rect ${rect[*]}")
                ;;
            esac
            ;;
          9 | 10)
            pick vert horz && a=$R && axis_set "$a" && steps+=("$R")
            rand 2 && ((R)) && axis_set "$([[ $a == vert ]] && echo horz || echo vert)" && steps+=("$R")
            ;;
          11 | 12 | 13) pick "${how[@]}" && steps+=("max $R") held=both ;;
          14 | 15) pick "${axes[@]}" && steps+=("max ${R%:*} ${R#*:}") held=${R%:*} by=${R#*:} ;;
          16) steps+=(min) ;;
          *) steps+=(close) ;;
        esac
        ;;
    esac
    # A start comes up maximized both ways or not at all.
    [[ ${steps[-1]} != close || $held == both ]] || held=none
    # A minimize: then, maximized, often a restore while hidden; a show.
    if [[ ${steps[-1]} == min ]]; then
      if [[ $held != none ]]; then
        rand 3 && ((R)) && steps+=("restore wmctrl") held=none
      fi
      steps+=(show)
    fi
  done
  steps+=(end)
}

# shellcheck disable=SC2206 # a list of numbers
seeds=(${PEL_E2E_SEQ_SEED:-})
((${#seeds[@]} || ${PEL_E2E_SEQ_COUNT:-0})) || seeds=("${fixed_seeds[@]}")
for ((i = 0; i < ${PEL_E2E_SEQ_COUNT:-0}; ++i)); do seeds+=($((RANDOM * 32768 + RANDOM))); done
if [[ -n ${PEL_E2E_SEQ_PRINT:-} ]]; then
  for seed in "${seeds[@]}"; do
    steps_of "$seed"
    echo "$seed $wm $screen: $(IFS=';' && echo "${steps[*]}")"
  done
  exit 0
fi

# ---- the run of one sequence: seed, wm and screen, wid the window, held
# the ways it is maximized (none, vert, horz, both), hidden whether it is
# minimized, now its client rectangle as last settled and normal its normal
# rectangle ("x y w h"), ext the frame's extents as last settled ("l r t
# b"), area the usable area ("x y w h"), fresh whether it started maximized,
# from a normal rectangle the usable area holds, and is not restored yet,
# fitted the axes (vert, horz) whose normal extent a maximized start fitted
# into the usable area and that have not been free since (the fit is the
# program's, not judged), taken the steps taken.
seed="" taken=() did="" normal="" now="" ext="" area="" held=none hidden=0 fresh="" fitted="" wid="" last_press=0
# A failure anywhere, the library's too, says where in which sequence.
eval "$(declare -f e2e_fail | sed '1s/e2e_fail/e2e_lib_fail/')"
e2e_fail() {
  [[ -n $seed ]] && e2e_log "seed $seed ($wm at $screen), steps so far: $(IFS=';' && echo "${taken[*]}");" \
    "replay: PEL_E2E_SEQ_SEED=$seed" && "$E2E_X11_TOOL" shot root "$E2E_ROOT/shots/failed.png" 2>/dev/null
  e2e_lib_fail "$@"
}

# facts WID: "x y w h held hidden shown l r t b" from one read of each kind
# (a loaded machine starts processes slowly): the client rectangle, the
# ways it is held maximized (none, vert, horz, both), whether _NET_WM_STATE
# says hidden, whether it is viewable, the frame's extents; nothing until
# it is framed.
facts() {
  local geo props extents held=(none vert horz both) i=0
  geo=$(xwininfo -id "$1" 2>/dev/null | awk -F: '/Absolute upper-left X/ { x = $2 + 0 }
    /Absolute upper-left Y/ { y = $2 + 0 } /^  Width/ { w = $2 + 0 } /^  Height/ { h = $2 + 0 }
    /Map State/ { v = ($2 ~ /IsViewable/) } END { if (w) print x, y, w, h, v + 0 }')
  props=$(xprop -id "$1" _NET_FRAME_EXTENTS _NET_WM_STATE 2>/dev/null)
  extents=$(sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p' <<<"$props")
  [[ -n $geo && -n $extents ]] || return 0
  [[ $props == *_NET_WM_STATE_MAXIMIZED_VERT* ]] && i=1
  [[ $props == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] && i=$((i + 2))
  echo "${geo% *} ${held[i]} $([[ $props == *_NET_WM_STATE_HIDDEN* ]] && echo 1 || echo 0) ${geo##* } $extents"
}
# settled WID HELD HIDDEN: prints "x y w h held l r t b", the client
# rectangle, the ways it is held maximized and the frame's extents, once the
# window is framed, shown (hidden instead, by its state and its mapping, iff
# HIDDEN is 1), held as HELD says (any: whatever it is), and two reads 0.2 s
# apart agree (for e2e_wait_for).
settled() {
  local a x y w h held hidden shown ext
  a=$(facts "$1")
  read -r x y w h held hidden shown ext <<<"$a"
  [[ -n $a && $hidden == "$3" && $shown != "$3" && ($2 == any || $2 == "$held") ]] || return 0
  sleep 0.2
  [[ $(facts "$1") == "$a" ]] && echo "$x $y $w $h $held $ext"
  return 0
}
# settle [HELD=held]: waits for the window to settle so (hidden as hidden
# says); notes the rectangle in now, the state in held, the frame's extents
# in ext ("l r t b") and, per axis not held maximized, the extent in normal.
settle() {
  local expect=${1:-$held} x y w h nx ny nw nh
  now=$(e2e_wait_for 10 settled "$wid" "$expect" "$hidden") ||
    e2e_fail "the window does not settle $( ((hidden)) && echo hidden || echo shown), held maximized $expect:" \
      "client $(e2e_client_rect "$wid"), $(xprop -id "$wid" _NET_WM_STATE)"
  read -r x y w h held ext <<<"$now"
  now="$x $y $w $h"
  read -r nx ny nw nh <<<"${normal:-$now}"
  [[ $held == vert || $held == both ]] || ny=$y nh=$h fitted=${fitted//vert/}
  [[ $held == horz || $held == both ]] || nx=$x nw=$w fitted=${fitted//horz/}
  normal="$nx $ny $nw $nh"
  [[ -z ${PEL_E2E_SEQ_SHOTS:-} ]] || e2e_shot root "$seed-${#taken[@]}" >/dev/null
  ((!hidden)) || return 0
  # Every window manager here keeps the title bar on the screen (icewm
  # puts the borders of a maximized window off it): the program has moved
  # its window itself.
  read -r _ _ t _ <<<"$ext"
  ((y - t / 2 >= 0)) || e2e_fail "the title bar is off the screen: client $now, frame extents $ext"
}
# near A B: whether rectangles "x y w h" differ by 2 px at most in each.
near() {
  local a b i d
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    ((d >= -2 && d <= 2)) || return 1
  done
}
# cut LO HI D: D cut into LO..HI, towards 0 to tens (fluxbox moves by
# nine of the drag's ten tenths); 0 when there is no room.
cut() {
  local d=$3
  ((d < $1)) && d=$1
  ((d > $2)) && d=$2
  ((d < $1)) && d=0
  echo $((d / 10 * 10))
}
# press_apart: lets the window manager's double-click time (500 ms at most
# here) pass since the last press, so that no two steps make one.
press_apart() {
  local left=$((last_press + 600 - $(date +%s%3N)))
  ((left <= 0)) || sleep "0.$(printf %03d "$left")"
  last_press=$(date +%s%3N)
}

start() {
  rm -f "$PEL_LAYOUT_DUMP"
  e2e_pelmora_start "$title"
  wid=$E2E_WID
  e2e_wait_shown 2 MID_Setup >/dev/null
}

# changed WID RECT HELD: prints the client rectangle once it is not RECT,
# or the window is no longer held maximized as HELD says (for e2e_wait_for).
changed() {
  local a
  a=$(e2e_client_rect "$1")
  [[ -n $a ]] && [[ $a != "$2" || $(e2e_wm_held "$1") != "$3" ]] && echo "$a"
  return 0
}

# step WORDS...: takes a step; did is then what it did (the deltas cut).
step() {
  local fx fy fw fh wx wy ww wh sw sh l r t b x y w h sx sy sr sb dx dy grip spec was want saved mode axis how
  local was_fresh=$fresh free rect
  # (The window as last settled: a step leaves it settled.)
  read -r l r t b <<<"$ext"
  read -r fx fy fw fh <<<"$now"
  fx=$((fx - l)) fy=$((fy - t)) fw=$((fw + l + r)) fh=$((fh + t + b))
  read -r wx wy ww wh <<<"$area"
  # While one axis is held, what a step leaves is the window manager's.
  free=$([[ $held == none ]] && echo none || echo any)
  [[ $1 == min || $1 == show ]] || fresh=""
  case $1 in
    drag)
      dx=$(cut $((wx - fx)) $((wx + ww - fx - fw)) "$2")
      dy=$(cut $((wy - fy)) $((wy + wh - fy - fh)) "$3")
      set -- drag "$dx" "$dy"
      if ((dx * dx + dy * dy >= 400)); then
        press_apart
        e2e_wm_drag "$wid" "$dx" "$dy" 30
        settle "$free"
      fi
      ;;
    resize | edge)
      read -r _ _ w h <<<"$now"
      grip=${E2E_WM_GRIP[$wm]}
      if [[ $1 == resize ]]; then
        dx=$(cut $((600 - w)) $((wx + ww - fx - fw)) "$3")
        dy=$(cut $((400 - h)) $((wy + wh - fy - fh)) "$4")
      else
        # Onto the usable area's edge and OVER past it, the pointer kept
        # on the screen.
        read -r sw sh <<<"$(xdotool getdisplaygeometry)"
        dx=$((wx + ww - fx - fw + $3)) dy=$((wy + wh - fy - fh + $3))
        ((fx + fw - 1 - grip + dx < sw)) || dx=$((sw - 1 - (fx + fw - 1 - grip)))
        ((fy + fh - 1 - grip + dy < sh)) || dy=$((sh - 1 - (fy + fh - 1 - grip)))
        ((dx >= 20)) || dx=0
        ((dy >= 20)) || dy=0
      fi
      [[ $2 == bottom ]] && dx=0
      [[ $2 == right ]] && dy=0
      set -- "$1" "$2" "$dx" "$dy"
      # (metacity's grip is its invisible border, off the screen beside its
      # edge; icewm's border of a window as wide as the screen is off it, or
      # under the taskbar; so is jwm's under its tray.)
      [[ $2 != bottom ]] && ((fx + fw - 1 - grip >= wx + ww)) && set -- "$1" "$2" 0 0 "(no grip in reach)"
      [[ $2 != right ]] && ((fy + fh - 1 - grip >= wy + wh)) && set -- "$1" "$2" 0 0 "(no grip in reach)"
      if ((dx * dx + dy * dy >= 400)) && (($# == 4)); then
        press_apart
        was=$now
        e2e_wm_resize_drag "$wid" "$2" "$dx" "$dy"
        settle "$free"
        # The window manager keeps the corner across from the one dragged.
        near "${now% * *} 0 0" "${was% * *} 0 0" ||
          e2e_fail "resized by the frame's $2, the client area moved from $was to $now (x y w h)"
      fi
      ;;
    set)
      x=-1 y=-1 w=-1 h=-1
      case $2 in
        height)
          w=900 h=$((wh - t - b)) y=$((wy + t))
          x=$(read -r x _ <<<"$now" && echo "$x")
          ((x + w + r > wx + ww)) && x=$((wx + ww - r - w))
          ((x - l < wx)) && x=$((wx + l))
          ;;
        area) x=$((wx + l)) y=$((wy + t)) w=$((ww - l - r)) h=$((wh - t - b)) ;;
        rect)
          w=$((600 + (ww - l - r - 600) * $3 / 100)) h=$((400 + (wh - t - b - 400) * $4 / 100))
          x=$((wx + l + (ww - l - r - w) * $5 / 100)) y=$((wy + t + (wh - t - b - h) * $6 / 100))
          ;;
        vert)
          h=$((wh - t - b)) y=$((wy + t))
          [[ $3 == full ]] || h=$((400 + (h - 400) * $3 / 100)) y=$((wy + t + (wh - t - b - h) * $4 / 100))
          ;;
        horz)
          w=$((ww - l - r)) x=$((wx + l))
          [[ $3 == full ]] || w=$((600 + (w - 600) * $3 / 100)) x=$((wx + l + (ww - l - r - w) * $4 / 100))
          ;;
      esac
      was=$now
      read -r -a rect <<<"$now"
      ((x < 0)) || rect[0]=$x
      ((y < 0)) || rect[1]=$y
      ((w < 0)) || rect[2]=$w
      ((h < 0)) || rect[3]=$h
      want="${rect[*]}"
      # In the window's own gravity (static: the client's corner); fluxbox
      # takes any gravity's place for the frame's, so it is given that with
      # north-west. (openbox moves a static window given its frame's corner
      # by its title bar at the next resize.) -1 keeps what the window has.
      spec="0,$x,$y"
      if [[ $wm == fluxbox ]]; then
        ((x < 0)) || x=$((x - l))
        ((y < 0)) || y=$((y - t))
        spec="1,$x,$y"
      fi
      wmctrl -i -r "$wid" -e "$spec,$w,$h" || e2e_fail "wmctrl could not set the window's place and size"
      [[ $was == "$want" ]] || e2e_wait_for 10 changed "$wid" "$was" "$held" >/dev/null ||
        e2e_fail "wmctrl -e $spec,$w,$h left the window at $was"
      settle "$free"
      [[ $now == "$want" ]] || e2e_log "seed $seed: wmctrl -e $spec,$w,$h left the window at $now, not $want"
      ;;
    max | restore)
      axis="" how=$2
      [[ $2 == vert || $2 == horz ]] && axis=$2 how=$3
      want=$normal
      if ((hidden)); then
        # A taskbar's restore of a hidden window: the window manager's
        # own way for both axes.
        e2e_wm_maximize "$wid" remove
        [[ -z ${shown_by_restore[$wm]:-} ]] || hidden=0
        settle none
      else
        [[ $how == button || $how == double-click ]] && press_apart
        e2e_wm_toggle "$wid" "$how" "$([[ $1 == max ]] && echo add || echo remove)" "$axis"
        if [[ $1 == max ]]; then
          settle "$([[ -z $axis || $held != none ]] && echo both || echo "$axis")"
        elif [[ -n $axis && $held == both ]]; then
          settle "$([[ $axis == vert ]] && echo horz || echo vert)"
        else
          settle none
        fi
      fi
      # icewm restores a window mapped maximized at its maximized size,
      # metacity one whose normal width is the usable area's at three
      # quarters of it, centred (any client's): what settles then is the
      # normal rectangle, not judged here.
      read -r _ _ w _ <<<"$want"
      if [[ $wm == icewm ]] || { [[ $wm == metacity ]] && ((w + l + r >= ww)); }; then was_fresh=""; fi
      if [[ $1 == restore && -n $was_fresh && $held == none ]] && ! near "$normal" "$want"; then
        e2e_fail "a start maximized and restored ($*) shows the client area at $normal, not at $want where it" \
          "was saved"
      fi
      ;;
    min)
      e2e_wm_minimize "$wid"
      hidden=1
      settle
      ;;
    show)
      e2e_wm_activate "$wid"
      hidden=0
      settle
      ;;
    close | end)
      e2e_wm_close "$wid"
      e2e_ended_by "the close through $wm"
      saved=$(e2e_windata_main_rect) mode=$(e2e_windata_main_size_mode)
      read -r x y w h <<<"$normal"
      read -r sx sy sr sb <<<"$saved"
      [[ $fitted != *vert* ]] || y=$sy h=$((sb - sy))
      [[ $fitted != *horz* ]] || x=$sx w=$((sr - sx))
      normal="$x $y $w $h" fitted=""
      want="$x $y $((x + w)) $((y + h))"
      [[ $saved == "$want" ]] ||
        e2e_fail "closed held maximized $held, windata.dat's main Rect is {$saved}, not {$want}," \
          "the normal rectangle"
      [[ $mode == "$([[ $held == both ]] && echo Maximize)" ]] ||
        e2e_fail "closed held maximized $held, windata.dat's main SizeMode is \"$mode\""
      if [[ $1 == close ]]; then
        # A frame the usable area does not hold (a window manager lets an
        # edge go past it) is fitted into it at the start: not judged.
        want=$normal fresh=""
        ((x - l >= wx && x + w + r <= wx + ww)) || fitted+=" horz"
        ((y - t >= wy && y + h + b <= wy + wh)) || fitted+=" vert"
        [[ -n $fitted ]] || fresh=1
        [[ -z ${maps_as_frame[$wm]:-} ]] || ((x + l + w + r <= wx + ww && y + t + h + b <= wy + wh)) || fresh=""
        start
        if [[ $held == both ]]; then
          settle both
        else
          settle none
          [[ -z $fresh ]] || near "$now" "$want" ||
            e2e_fail "closed at $want (x y w h), the new start shows the client area at $now"
          fresh=""
        fi
      fi
      ;;
  esac
  did="$*"
}

run_sequence() {
  local word
  e2e_log "seed $seed: $wm at $screen: $(IFS=';' && echo "${steps[*]}")"
  taken=(start) held=none hidden=0 fresh="" fitted="" normal=""
  e2e_windata_with_main_rect 100 100 1180 940
  start
  settle none
  # (The panels are up once a window is framed.)
  area=$(xprop -root _NET_WORKAREA | awk -F' = ' '{ gsub(/,/, "", $2); split($2, a, " "); print a[1], a[2], a[3], a[4] }')
  for word in "${steps[@]}"; do
    taken+=("$word")
    # shellcheck disable=SC2086 # a step's words
    step $word
    taken[-1]=$did
  done
  e2e_log "seed $seed: passed: $(IFS=';' && echo "${taken[*]}")"
}

e2e_pelmora_stage
on=""
for seed in "${seeds[@]}"; do
  steps_of "$seed"
  if [[ $on != "$wm $screen" ]]; then
    e2e_wm_end
    e2e_display_end
    e2e_display_start "${screen}x24"
    e2e_wm_start "$wm"
    # fluxbox's fbsetbg finds no program to set its wallpaper with and says
    # so in an xmessage, where a click or a grip may land (as root it takes
    # no other PATH): gone before the sequence.
    if [[ $wm == fluxbox ]]; then
      note=$(e2e_wait_for 5 xdotool search --class xmessage || true)
      [[ -z $note ]] || xdotool windowkill "${note%%$'\n'*}"
    fi
    on="$wm $screen"
  fi
  run_sequence
done
seed=""
e2e_log "passed: ${#seeds[@]} sequences (seeds ${seeds[*]})"
