#!/usr/bin/env bash
# The parameter editors in the whole program, driven through the X server:
#   1. 設定 > 表示 > ウィンドウ > 探索設定 shows the search editor (hidden first when
#      the layout had it shown): its title is in the layout dump and its area
#      is drawn;
#   2. it shows engine/sch/default.ovsp's values at once: quiescence depth 5,
#      not the box's own 7;
#   3. choosing "シミュレーション" in its mode selector reaches the file on
#      disk (mode 1 at offset 16) through the auto-save within 4 s.
# Then a polite close ends the program with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"

e2e_stage "$PEL_E2E_PELMORA"
export PEL_LAYOUT_DUMP=$E2E_ROOT/layout.txt
search_file=$E2E_ROOT/engine/sch/default.ovsp
[[ -f $search_file ]] || e2e_fail "the build left no $search_file"
e2e_start ./Pelmora
wid=$(e2e_wait_window Pelmora 10)

# The dump: frame, user id, class, text, "l t r b" (tab-separated; the text
# may be empty, so awk reads it, not the shell).
rect_of_id() { awk -F'\t' -v id="$1" '$1 == "MainFrame" && $2 == id { print $5; exit }' "$PEL_LAYOUT_DUMP" 2>/dev/null; }
# The rows of one view's own subtree: from its row to the next view's.
view_rows() {
  awk -F'\t' -v v="$1" '$1 != "MainFrame" { next } $2 == v { on = 1; print; next } on && $2 ~ /^View/ { on = 0 } on' \
    "$PEL_LAYOUT_DUMP" 2>/dev/null
}
# rect_of_text VIEW TEXT: the first row of the view showing the text.
rect_of_text() { view_rows "$1" | awk -F'\t' -v t="$2" '$4 == t { print $5; exit }'; }
# row_below VIEW CLASS X Y: the first row of the view of a class (suffix
# match) whose left edge is at x and whose top lies within 8 pixels below
# y, as "text<TAB>l t r b": the control under a caption.
row_below() {
  view_rows "$1" | awk -F'\t' -v cls="$2" -v x="$3" -v y="$4" '$3 ~ (cls "$") {
    split($5, r, " "); if (r[1] + 0 >= x - 2 && r[1] + 0 <= x + 2 && r[2] + 0 >= y && r[2] + 0 <= y + 8) { print $4 "\t" $5; exit } }'
}
centre() { local l t r b; read -r l t r b <<<"$1"; echo "$(((l + r) / 2)) $(((t + b) / 2))"; }
# wait_for COMMAND...: until the command prints something (10 s).
wait_for() {
  local i out
  for ((i = 0; i < 100; ++i)); do
    out=$("$@")
    [[ -n $out ]] && { echo "$out"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() { [[ -z $(rect_of_id "$1") ]] && echo gone; }
click_id() {
  local rect
  rect=$(wait_for rect_of_id "$1") || e2e_fail "no \"$1\" in the layout dump"
  read -r x y <<<"$(centre "$rect")"
  e2e_click "$wid" "$x" "$y"
}
# open_entry PARENT CHILD: rests on a menu entry (a click if resting does
# not do it) until its sub-menu shows CHILD.
open_entry() {
  local rect x y
  rect=$(wait_for rect_of_id "$1") || e2e_fail "no menu entry \"$1\" in the layout dump"
  read -r x y <<<"$(centre "$rect")"
  e2e_move "$wid" "$x" "$y"
  wait_for rect_of_id "$2" >/dev/null && return 0
  e2e_click "$wid" "$x" "$y"
  wait_for rect_of_id "$2" >/dev/null || e2e_fail "the menu entry \"$1\" did not open"
}
# toggle_view ENTRY: 設定 > 表示 > ウィンドウ > the entry.
toggle_view() {
  open_entry MID_Setup MID_View
  open_entry MID_View MID_View_Window
  open_entry MID_View_Window "$1"
  click_id "$1"
}
# show_view ENTRY VIEW TITLE: the entry shows the view (a layout that shows
# it has it toggled off first); its title is in the dump and its area is
# drawn. Prints the view's rectangle.
show_view() {
  local entry=$1 view=$2 title=$3 rect png r g b l t rr bb
  if [[ -n $(rect_of_id "$view") ]]; then
    toggle_view "$entry"
    wait_for gone "$view" >/dev/null || e2e_fail "$entry did not hide $view"
  fi
  toggle_view "$entry"
  rect=$(wait_for rect_of_id "$view") || e2e_fail "$entry did not show $view"
  [[ -n $(rect_of_text "$view" "$title") ]] || e2e_fail "the title \"$title\" of $view is not in the layout dump"
  read -r l t rr bb <<<"$rect"
  png=$(e2e_shot "$wid" "$view")
  read -r r g b _ <<<"$(e2e_probe "$png" $(((l + rr) / 2)) $((bb - 6)))"
  ((r == 128 && g == 128 && b == 128)) && e2e_fail "the area of $view is not drawn (frame grey at its bottom)"
  echo "$rect"
}

wait_for rect_of_id MID_Setup >/dev/null || e2e_fail "the toolbar is not in the layout dump"
# 1. Each editor of the view menu is shown through it.
show_view MID_View_Window_Search ViewSearching 探索パラメタ >/dev/null

# 2. The set's own quiescence depth from the start.
caption=$(wait_for rect_of_text ViewSearching 静止探索最大深度) || e2e_fail "no quiescence caption in the layout dump"
read -r cl ct cr cb <<<"$caption"
box=$(row_below ViewSearching ::NumBox "$cl" "$cb")
[[ -n $box ]] || e2e_fail "no number box under the quiescence caption"
[[ ${box%%$'\t'*} == 5 ]] || e2e_fail "the quiescence box shows \"${box%%$'\t'*}\", not the set's 5"

# 3. シミュレーション reaches the file.
[[ $(od -An -tu4 -j16 -N4 "$search_file" | tr -d ' ') == 0 ]] || e2e_fail "the staged set is not in full-width mode"
caption=$(rect_of_text ViewSearching 探索モード)
read -r cl ct cr cb <<<"$caption"
selector=$(row_below ViewSearching ::ActiveSelector "$cl" "$cb")
[[ -n $selector ]] || e2e_fail "no mode selector under its caption"
read -r x y <<<"$(centre "${selector#*$'\t'}")"
e2e_click "$wid" "$x" "$y"
list=$(wait_for awk -F'\t' '$1 == "MainFrame" && $3 ~ /ActiveSelectorList$/ { print $5; exit }' "$PEL_LAYOUT_DUMP") ||
  e2e_fail "the mode selector's list did not open"
read -r ll lt lr lb <<<"$list"
# The list opens with the chosen row (0) level with the selector; rows are
# 20 high, so the second row's middle is 30 below the list's top.
e2e_click "$wid" $(((ll + lr) / 2)) $((lt + 31))
mode=""
for ((i = 0; i < 40; ++i)); do
  mode=$(od -An -tu4 -j16 -N4 "$search_file" | tr -d ' ')
  [[ $mode == 1 ]] && break
  sleep 0.1
done
[[ $mode == 1 ]] || e2e_fail "engine/sch/default.ovsp holds mode $mode 4 s after シミュレーション was chosen"

e2e_close "$wid"
e2e_wait_exit 20
e2e_expect_status 0
