#!/usr/bin/env bash
# The evaluation editor in the whole program, driven through the X server:
#   1. 表示 > ウィンドウ > 評価設定 hides and shows it again: its title comes
#      back in the layout dump, its list of sets shows several rows at the
#      saved window size, and its value board is drawn (wood under the
#      cells);
#   2. hovering the cell (6, 2) and typing 1.5, Enter, reaches
#      engine/eva/default.ovep through the auto-save within 4 s: the float
#      of (reference square (4, 8), square (6, 2), levels (0, 0), piece 1)
#      reads 1.5, and nothing else in the file changed.
# Then a polite close ends the program with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"

e2e_pelmora_stage
# The views side by side, the editor 1100 x 400 below the board.
e2e_fixture windata.dat
eva_file=$E2E_ROOT/engine/eva/default.ovep
[[ -f $eva_file ]] || e2e_fail "the build left no $eva_file"
cp "$eva_file" "$E2E_ROOT/default.ovep.before"
e2e_pelmora_start
wid=$E2E_WID

gone() { [[ -z $(e2e_main_rect "$1") ]] && echo gone; }

e2e_wait_for e2e_main_rect MID_Setup >/dev/null || e2e_fail "the toolbar is not in the layout dump"
# 1. Through the view menu (a layout that shows it is toggled off first).
if [[ -n $(e2e_main_rect ViewEvaluate) ]]; then
  e2e_toggle_view "$wid" MID_View_Window_Evaluate
  e2e_wait_for gone ViewEvaluate >/dev/null || e2e_fail "評価設定 did not hide"
fi
e2e_toggle_view "$wid" MID_View_Window_Evaluate
e2e_wait_for e2e_main_rect ViewEvaluate >/dev/null || e2e_fail "評価設定 did not show"
awk -F'\t' '$1 == "MainFrame" && $4 == "評価設定"' "$PEL_LAYOUT_DUMP" | grep -q . ||
  e2e_fail "the editor's title is not in the layout dump"
# The saved layout makes the window shorter than its board: the list of sets
# still shows several rows (20 high) inside the window.
view=$(e2e_main_rect ViewEvaluate)
listbox=$(awk -F'\t' -v v="$view" 'BEGIN { split(v, w, " ") }
  $1 == "MainFrame" && $3 ~ /::ListBox$/ { split($5, r, " ")
    if (r[1] >= w[1] && r[3] <= w[3] && r[2] >= w[2] && r[2] < w[4]) { print $5; exit } }' "$PEL_LAYOUT_DUMP")
[[ -n $listbox ]] || e2e_fail "no list of sets inside 評価設定 ($view)"
read -r _ lt _ lb <<<"$listbox"
read -r _ _ _ vb <<<"$view"
((lb - lt >= 100)) || e2e_fail "the list of sets is $((lb - lt)) pixels high: fewer than five rows"
((lb <= vb)) || e2e_fail "the list of sets reaches below its window ($listbox in $view)"
cell=$(e2e_wait_for e2e_main_rect ValueCell62) || e2e_fail "no value cell (6, 2) in the layout dump"
read -r l t r b <<<"$cell"
# The wood shows between the cell's piece picture and its right edge.
wood=0
for ((i = 0; i < 50; ++i)); do
  png=$(e2e_shot "$wid" editor)
  read -r pr pg pb _ <<<"$(e2e_probe "$png" $((r - 6)) $((t + 14)))"
  if ((pr > 150 && pg > 110 && pb < pr - 40)); then wood=1; break; fi
  sleep 0.1
done
((wood)) || e2e_fail "the value board is not drawn (pixel $pr $pg $pb at the cell's corner)"

# 2. One weight typed into the cell's number box.
e2e_move "$wid" $(((l + r) / 2)) $(((t + b) / 2 - 8))
e2e_type "$wid" "1.5"
e2e_key "$wid" Return
# [king (4, 8)][square (6, 2)][enemy 0][own 0][piece 1], after the 144-byte head.
offset=$((144 + 4 * ((76 * 81 + 24) * 512 + 1)))
value=""
for ((i = 0; i < 40; ++i)); do
  value=$(od -An -tf4 -j "$offset" -N4 "$eva_file" 2>/dev/null | tr -d ' ')
  [[ $value == 1.5 ]] && break
  sleep 0.1
done
[[ $value == 1.5 ]] || e2e_fail "engine/eva/default.ovep holds $value at the cell's entry, not 1.5"
# (cmp says "differ" by its status: the pipe must not fail on it.)
{ cmp -l "$E2E_ROOT/default.ovep.before" "$eva_file" || true; } | awk -v o="$offset" \
  '$1 - 1 < o || $1 - 1 >= o + 4 { bad = 1 } END { exit bad }' || e2e_fail "bytes besides the cell's entry changed"

e2e_finish "$wid"
