#!/usr/bin/env bash
# Pelmora's saved place after seeded sequences of what a user does with its
# main window, under openbox, metacity, fluxbox and icewm, each on an Xvfb
# of the scenario's own at 1366 x 768 or 1600 x 1200. A seed picks the
# window manager (seed % 4, in that order), the screen (seed / 4 % 2) and
# the steps, each one of:
#   drag DX DY            a drag by the title bar with the pointer;
#   resize WHERE DX DY    a drag of the frame's corner, right or bottom edge;
#   set height|area|rect  another program's size and place (wmctrl -e): the
#                         usable height 900 wide, the whole usable area, or
#                         a rectangle within it, not maximized;
#   max HOW, restore HOW  by each way the window manager has here: wmctrl's
#                         _NET_WM_STATE; the maximize button (not metacity's:
#                         its title bar has only close); a double click on
#                         the title (not fluxbox's: it shades); Alt+F10
#                         (not openbox's: no such key);
#   close                 a close through the window manager, a new start.
# Drags, sizes and another program's rectangles are cut so that the frame
# stays 30 px inside the usable area (the window managers resist at its
# edges, or snap to them). Each sequence starts from
# windata.dat with the main window at 100,100, 1080 x 840 (fitted at 1366 x
# 768) and ends with a close. After each step the client area is read once
# it has settled (two reads alike, _NET_WM_STATE as the step leaves it);
# the last one read while not maximized is the normal rectangle. Then:
# - after each close, windata.dat's main Rect is that normal rectangle, its
#   SizeMode Maximize iff the window was closed maximized;
# - a start comes up maximized iff closed so, at the normal rectangle (2 px
#   either way) otherwise; a start maximized and restored comes back there
#   too. icewm restores a window mapped maximized at its maximized size,
#   metacity one whose normal width is the usable area's at three quarters
#   of it (any client's): there only the save is judged.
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
wms=(openbox metacity fluxbox icewm)
screens=(1366x768 1600x1200)
declare -A ways=([openbox]="wmctrl button double-click" [metacity]="wmctrl double-click key"
  [fluxbox]="wmctrl button key" [icewm]="wmctrl button double-click key")
# The parts of the frame that resize (fluxbox's edges move the window).
declare -A parts=([openbox]="corner right bottom" [metacity]="corner right bottom" [fluxbox]=corner
  [icewm]="corner right bottom")
# Each window manager on each screen at least once, and the faults seen
# before: at 1366 x 768 the fitted window maximized, restored and maximized
# by wmctrl (184 openbox, 8474 fluxbox), dragged and then maximized (937
# metacity, 5554 fluxbox) or maximized after another program's size (3515
# icewm); at 1600 x 1200 another program's size, then a maximize (796
# openbox, 717 metacity, 12191 icewm), fluxbox's maximize by wmctrl (134);
# the frame's edges and openbox's button (168).
fixed_seeds=(184 168 937 8474 5554 3515 796 717 134 12191)

# ---- the generator: a small LCG of our own (Knuth's MMIX one, its high
# bits), so that a seed means the same steps under any bash.
rng=0 R=0
rand() {
  rng=$((rng * 6364136223846793005 + 1442695040888963407))
  R=$((((rng >> 33) & 0x7fffffff) % $1))
}
# steps_of SEED: sets wm, screen and steps (the last one "end", a close
# without a new start).
steps_of() {
  local seed=$1 n i max=0 how part a b
  wm=${wms[seed % 4]} screen=${screens[seed / 4 % 2]}
  read -r -a how <<<"${ways[$wm]}"
  read -r -a part <<<"${parts[$wm]}"
  rng=$seed steps=()
  rand 2 && rand 2 && rand 5
  n=$((5 + R))
  for ((i = 0; i < n; ++i)); do
    if ((max)); then
      rand 4
      if ((R < 3)); then
        rand ${#how[@]}
        steps+=("restore ${how[R]}") max=0
      else
        steps+=(close)
      fi
      continue
    fi
    rand 10
    case $R in
      0 | 1)
        rand 61 && a=$(((R - 30) * 10)) && rand 61
        steps+=("drag $a $(((R - 30) * 10))")
        ;;
      2 | 3)
        rand ${#part[@]} && a=${part[R]} && rand 61 && b=$(((R - 30) * 10)) && rand 61
        steps+=("resize $a $b $(((R - 30) * 10))")
        ;;
      4 | 5)
        rand 3
        case $R in
          0) steps+=("set height") ;;
          1) steps+=("set area") ;;
          2)
            a=() && for b in 1 2 3 4; do rand 100 && a+=("$R"); done
            steps+=("set rect ${a[*]}")
            ;;
        esac
        ;;
      6 | 7 | 8)
        rand ${#how[@]}
        steps+=("max ${how[R]}") max=1
        ;;
      9) steps+=(close) ;;
    esac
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

# ---- the run of one sequence: seed, wm and screen, wid the window, max
# whether it is maximized, normal its normal rectangle ("x y w h"), taken the
# steps taken.
seed="" taken=() did="" normal="" now="" max=0 fresh="" wid="" last_press=0
# A failure anywhere, the library's too, says where in which sequence.
eval "$(declare -f e2e_fail | sed '1s/e2e_fail/e2e_lib_fail/')"
e2e_fail() {
  [[ -n $seed ]] && e2e_log "seed $seed ($wm at $screen), steps so far: $(IFS=';' && echo "${taken[*]}");" \
    "replay: PEL_E2E_SEQ_SEED=$seed" && "$E2E_X11_TOOL" shot root "$E2E_ROOT/shots/failed.png" 2>/dev/null
  e2e_lib_fail "$@"
}

# settled WID MAX: prints the client rectangle once the window is framed
# and shown, maximized both ways iff MAX is 1 (neither way otherwise), and
# two reads 0.2 s apart agree (for e2e_wait_for).
settled() {
  local a state
  a=$(e2e_client_rect "$1")
  [[ -n $a && -n $(e2e_frame_extents "$1") ]] && e2e_viewable "$1" || return 0
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
  if (($2)); then
    [[ -n $(e2e_wm_maximized "$1") ]] || return 0
  else
    [[ $state != *_NET_WM_STATE_MAXIMIZED_* ]] || return 0
  fi
  sleep 0.2
  [[ $(e2e_client_rect "$1") == "$a" && $(xprop -id "$1" _NET_WM_STATE 2>/dev/null) == "$state" ]] && echo "$a"
  return 0
}
# settle: waits for the window to settle as max says; notes it in now and,
# while not maximized, in normal.
settle() {
  local bar
  now=$(e2e_wait_for 10 settled "$wid" "$max") ||
    e2e_fail "the window does not settle $( ((max)) || echo "not ")maximized: client $(e2e_client_rect "$wid")," \
      "$(xprop -id "$wid" _NET_WM_STATE)"
  ((max)) || normal=$now
  [[ -z ${PEL_E2E_SEQ_SHOTS:-} ]] || e2e_shot root "$seed-${#taken[@]}" >/dev/null
  # Every window manager here keeps the title bar on the screen (icewm
  # puts the borders of a maximized window off it): the program has moved
  # its window itself.
  read -r _ bar <<<"$(e2e_title_bar "$wid")"
  ((bar >= 0)) || e2e_fail "the title bar is off the screen: client $now, frame $(e2e_frame_rect "$wid")"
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

# changed WID RECT: prints the client rectangle once it is not RECT (for
# e2e_wait_for).
changed() {
  local a
  a=$(e2e_client_rect "$1")
  [[ -n $a && $a != "$2" ]] && echo "$a"
  return 0
}

# step WORDS...: takes a step; did is then what it did (the deltas cut).
step() {
  local fx fy fw fh wx wy ww wh l r t b x y w h dx dy grip spec was want saved mode
  read -r fx fy fw fh <<<"$(e2e_frame_rect "$wid")"
  read -r wx wy ww wh _ <<<"$(xprop -root _NET_WORKAREA | sed 's/^[^=]*= //; s/,//g')"
  read -r l r t b <<<"$(e2e_frame_extents "$wid")"
  case $1 in
    drag)
      dx=$(cut $((wx + 30 - fx)) $((wx + ww - 30 - fx - fw)) "$2")
      dy=$(cut $((wy + 30 - fy)) $((wy + wh - 30 - fy - fh)) "$3")
      set -- drag "$dx" "$dy"
      if ((dx * dx + dy * dy >= 400)); then
        press_apart
        e2e_wm_drag "$wid" "$dx" "$dy"
        settle
      fi
      ;;
    resize)
      read -r _ _ w h <<<"$normal"
      dx=$(cut $((600 - w)) $((wx + ww - 30 - fx - fw)) "$3")
      dy=$(cut $((400 - h)) $((wy + wh - 30 - fy - fh)) "$4")
      [[ $2 == bottom ]] && dx=0
      [[ $2 == right ]] && dy=0
      set -- resize "$2" "$dx" "$dy"
      # (metacity's grip is its invisible border, off the screen beside its
      # edge; icewm's border of a window as wide as the screen is off it, or
      # under the taskbar.)
      grip=${E2E_WM_GRIP[$wm]}
      [[ $2 != bottom ]] && ((fx + fw - 1 - grip >= wx + ww)) && set -- resize "$2" 0 0 "(no grip in reach)"
      [[ $2 != right ]] && ((fy + fh - 1 - grip >= wy + wh)) && set -- resize "$2" 0 0 "(no grip in reach)"
      if ((dx * dx + dy * dy >= 400)) && (($# == 4)); then
        press_apart
        was=$normal
        e2e_wm_resize_drag "$wid" "$2" "$dx" "$dy"
        settle
        # The window manager keeps the corner across from the one dragged.
        near "${normal% * *} 0 0" "${was% * *} 0 0" ||
          e2e_fail "resized by the frame's $2, the client area moved from $was to $normal (x y w h)"
      fi
      ;;
    set)
      case $2 in
        height)
          w=900 h=$((wh - t - b)) y=$((wy + t))
          x=$(read -r x _ <<<"$normal" && echo "$x")
          ((x + w + r > wx + ww)) && x=$((wx + ww - r - w))
          ((x - l < wx)) && x=$((wx + l))
          ;;
        area) x=$((wx + l)) y=$((wy + t)) w=$((ww - l - r)) h=$((wh - t - b)) ;;
        rect)
          # 30 px off the edges too: fluxbox snaps a frame a few pixels off
          # an edge onto it at the next drag.
          w=$((600 + (ww - l - r - 660) * $3 / 100)) h=$((400 + (wh - t - b - 460) * $4 / 100))
          x=$((wx + 30 + l + (ww - l - r - 60 - w) * $5 / 100)) y=$((wy + 30 + t + (wh - t - b - 60 - h) * $6 / 100))
          ;;
      esac
      was=$normal
      # In the window's own gravity (static: the client's corner); fluxbox
      # takes any gravity's place for the frame's, so it is given that with
      # north-west. (openbox moves a static window given its frame's corner
      # by its title bar at the next resize.)
      spec="0,$x,$y"
      [[ $wm == fluxbox ]] && spec="1,$((x - l)),$((y - t))"
      wmctrl -i -r "$wid" -e "$spec,$w,$h" || e2e_fail "wmctrl could not set the window's place and size"
      [[ $was == "$x $y $w $h" ]] || e2e_wait_for 10 changed "$wid" "$was" >/dev/null ||
        e2e_fail "wmctrl -e $x,$y,$w,$h left the window at $was"
      settle
      [[ $normal == "$x $y $w $h" ]] || e2e_log "seed $seed: wmctrl -e $x,$y,$w,$h left the window at $normal"
      ;;
    max | restore)
      [[ $2 == button || $2 == double-click ]] && press_apart
      want=$normal
      e2e_wm_toggle "$wid" "$2" "$([[ $1 == max ]] && echo add || echo remove)"
      max=$([[ $1 == max ]] && echo 1 || echo 0)
      settle
      # icewm restores a window mapped maximized at its maximized size,
      # metacity one whose normal width is the usable area's at three
      # quarters of it, centred (any client's).
      read -r _ _ w _ <<<"$want"
      if [[ $wm == icewm ]] || { [[ $wm == metacity ]] && ((w + l + r >= ww)); }; then fresh=""; fi
      if [[ $1 == restore && -n $fresh ]] && ! near "$normal" "$want"; then
        e2e_fail "a start maximized and restored ($2) shows the client area at $normal, not at $want where it was saved"
      fi
      fresh=""
      ;;
    close | end)
      read -r x y w h <<<"$normal"
      want="$x $y $((x + w)) $((y + h))"
      e2e_wm_close "$wid"
      e2e_ended_by "the close through $wm"
      saved=$(e2e_windata_main_rect) mode=$(e2e_windata_main_size_mode)
      [[ $saved == "$want" ]] ||
        e2e_fail "closed $( ((max)) || echo "not ")maximized, windata.dat's main Rect is {$saved}, not {$want}," \
          "the last client rectangle while not maximized"
      [[ $mode == "$( ((max)) && echo Maximize)" ]] ||
        e2e_fail "closed $( ((max)) || echo "not ")maximized, windata.dat's main SizeMode is \"$mode\""
      if [[ $1 == close ]]; then
        want=$normal
        start
        settle
        if ((max)); then
          fresh=1
        elif ! near "$normal" "$want"; then
          e2e_fail "closed at $want (x y w h), the new start shows the client area at $normal"
        fi
      fi
      ;;
  esac
  did="$*"
}

run_sequence() {
  local word
  e2e_log "seed $seed: $wm at $screen: $(IFS=';' && echo "${steps[*]}")"
  taken=(start) max=0 fresh=""
  e2e_windata_with_main_rect 100 100 1180 940
  start
  settle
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
