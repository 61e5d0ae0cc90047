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

e2e_pelmora_stage
search_file=$E2E_ROOT/engine/sch/default.ovsp
[[ -f $search_file ]] || e2e_fail "the build left no $search_file"
e2e_pelmora_start
wid=$E2E_WID

gone() { [[ -z $(e2e_main_rect "$1") ]] && echo gone; }
# show_view ENTRY VIEW TITLE: the entry shows the view (a layout that shows
# it has it toggled off first); its title is in the dump and its area is
# drawn. Prints the view's rectangle.
show_view() {
  local entry=$1 view=$2 title=$3 rect png r g b l t rr bb
  if [[ -n $(e2e_main_rect "$view") ]]; then
    e2e_toggle_view "$wid" "$entry"
    e2e_wait_for gone "$view" >/dev/null || e2e_fail "$entry did not hide $view"
  fi
  e2e_toggle_view "$wid" "$entry"
  rect=$(e2e_wait_for e2e_main_rect "$view") || e2e_fail "$entry did not show $view"
  [[ -n $(e2e_main_text "$view" "$title") ]] || e2e_fail "the title \"$title\" of $view is not in the layout dump"
  read -r l t rr bb <<<"$rect"
  png=$(e2e_shot "$wid" "$view")
  read -r r g b _ <<<"$(e2e_probe "$png" $(((l + rr) / 2)) $((bb - 6)))"
  ((r == 128 && g == 128 && b == 128)) && e2e_fail "the area of $view is not drawn (frame grey at its bottom)"
  echo "$rect"
}

e2e_wait_for e2e_main_rect MID_Setup >/dev/null || e2e_fail "the toolbar is not in the layout dump"
# 1. Each editor of the view menu is shown through it.
show_view MID_View_Window_Search ViewSearching 探索パラメタ >/dev/null

# 2. The set's own quiescence depth from the start.
caption=$(e2e_wait_for e2e_main_text ViewSearching 静止探索最大深度) || e2e_fail "no quiescence caption in the layout dump"
box=$(e2e_main_near ViewSearching ::NumBox "$caption" below)
[[ -n $box ]] || e2e_fail "no number box under the quiescence caption"
[[ ${box%%$'\t'*} == 5 ]] || e2e_fail "the quiescence box shows \"${box%%$'\t'*}\", not the set's 5"

# 3. シミュレーション reaches the file.
[[ $(od -An -tu4 -j16 -N4 "$search_file" | tr -d ' ') == 0 ]] || e2e_fail "the staged set is not in full-width mode"
caption=$(e2e_main_text ViewSearching 探索モード)
selector=$(e2e_main_near ViewSearching ::ActiveSelector "$caption" below)
[[ -n $selector ]] || e2e_fail "no mode selector under its caption"
e2e_open_selector "$wid" "${selector#*$'\t'}"
list=$(e2e_wait_for awk -F'\t' '$1 == "MainFrame" && $3 ~ /ActiveSelectorList$/ { print $5; exit }' "$PEL_LAYOUT_DUMP") ||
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

e2e_finish "$wid"
