#!/usr/bin/env bash
# Learning games run from the learning form, driven through the X server:
#   1. AI editor: "追加" a set "fast" and pick it; 100 ms per move, one
#      thread searching with "default": engine/aip/fast.ovai holds them
#      within 4 s;
#   2. learning form: "fast" for both sides, "開始";
#   3. the title shows " [学習対局中] ";
#   4. a record appears under log/learning/YYYYMMDD/ and the game counter
#      reaches 2;
#   5. "停止" in the gap before the third game: the title loses the hint, no
#      further game starts (the counter stays at 2) and no engine is left;
#   6. a game won by either side changed engine/eva/default.ovep on disk;
#   7. a polite close ends the program with status 0.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
E2E_TIMEOUT=${E2E_TIMEOUT:-600}
source "$here/lib.sh"
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"

e2e_stage "$PEL_E2E_PELMORA"
export PEL_LAYOUT_DUMP=$E2E_ROOT/layout.txt
eva_file=$E2E_ROOT/engine/eva/default.ovep
ai_file=$E2E_ROOT/engine/aip/fast.ovai
[[ -f $eva_file ]] || e2e_fail "the build left no $eva_file"
cp "$eva_file" "$E2E_ROOT/default.ovep.before"
e2e_start ./Pelmora
wid=$(e2e_wait_window Pelmora 10)

# The dump: frame, user id, class, text, "l t r b" (tab-separated; the text
# may be empty, so awk reads it, not the shell). A scope is a view's user id
# (the rows of its subtree, up to the next view's row) or "*" (every row of
# the main frame: dialogs and open lists live outside the views).
rows() {
  awk -F'\t' -v v="$1" '$1 != "MainFrame" { next } v == "*" { print; next }
    $2 == v { on = 1; print; next } on && $2 ~ /^View/ { on = 0 } on' "$PEL_LAYOUT_DUMP" 2>/dev/null
}
rect_of_id() { rows "*" | awk -F'\t' -v id="$1" '$2 == id { print $5; exit }'; }
# text SCOPE TEXT [CLASS-SUFFIX]: the rectangle of the first row showing it.
text() { rows "$1" | awk -F'\t' -v t="$2" -v cls="${3:-}" '$4 == t && $3 ~ (cls "$") { print $5; exit }'; }
# near SCOPE CLASS RECT WHERE: "text<TAB>l t r b" of the first row of the
# class beside the rectangle: WHERE right (level, starting right of it),
# left (level, ending left of it; the nearest) or below (same left edge,
# top within 8 under it).
near() {
  rows "$1" | awk -F'\t' -v cls="$2" -v where="$4" -v rect="$3" 'BEGIN { split(rect, a, " ") }
    $3 ~ (cls "$") { split($5, q, " "); d = q[2] - a[2]; if (d < 0) d = -d
      if (where == "right" && d <= 4 && q[1] + 0 >= a[3] - 1) { print $4 "\t" $5; exit }
      if (where == "left" && d <= 4 && q[3] + 0 <= a[1] + 1) best = $4 "\t" $5
      if (where == "below" && q[1] - a[1] <= 2 && a[1] - q[1] <= 2 && q[2] + 0 >= a[4] && q[2] + 0 <= a[4] + 8) { print $4 "\t" $5; exit } }
    END { if (best != "") print best }'
}
rect_part() { echo "${1#*$'\t'}"; }
text_part() { echo "${1%%$'\t'*}"; }
centre() { local l t r b; read -r l t r b <<<"$1"; echo "$(((l + r) / 2)) $(((t + b) / 2))"; }
click_rect() {
  local x y
  read -r x y <<<"$(centre "$1")"
  e2e_click "$wid" "$x" "$y"
}
# wait_for [SECONDS=10] COMMAND...: until the command prints something.
wait_for() {
  local seconds=10 i out
  [[ $1 =~ ^[0-9]+$ ]] && { seconds=$1; shift; }
  for ((i = 0; i < seconds * 10; ++i)); do
    out=$("$@")
    [[ -n $out ]] && { echo "$out"; return 0; }
    sleep 0.1
  done
  return 1
}
open_list() { rows "*" | awk -F'\t' '$3 ~ /ActiveSelectorList$/ { print $5; exit }'; }
no_list() { [[ -z $(open_list) ]] && echo closed; }
# choose RECT ROW: opens the selector at the rectangle and clicks the row
# (rows are 20 high below a frame of 1 and a padding of 2).
choose() {
  local ll lt lr lb
  click_rect "$1"
  read -r ll lt lr lb <<<"$(wait_for open_list)" || e2e_fail "a selector's list did not open"
  [[ -n $lt ]] || e2e_fail "a selector's list did not open"
  e2e_click "$wid" $(((ll + lr) / 2)) $((lt + 13 + 20 * $2))
  wait_for no_list >/dev/null || e2e_fail "the selector's list stayed open"
}
# retype RECT TEXT: a number box takes new text (caret to the end, the old
# text erased, the new one typed).
retype() {
  click_rect "$1"
  e2e_key "$wid" ctrl+Right
  e2e_key "$wid" BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  e2e_type "$wid" "$2"
}
title_has_hint() { [[ $(e2e_title "$wid") == *" [学習対局中] "* ]] && echo yes; }
title_plain() { [[ $(e2e_title "$wid") != *" [学習対局中] "* ]] && echo yes; }
# counter CAPTION: what the learning form shows beside the caption.
counter() {
  local caption
  caption=$(text ViewLearning "$1" ::Label)
  [[ -n $caption ]] && text_part "$(near ViewLearning ::Label "$caption" right)"
}
counter_is() { [[ $(counter 対局数) == "$1" ]] && echo yes; }
u32_at() { od -An -tu4 -j"$2" -N4 "$1" 2>/dev/null | tr -d ' '; }
c_string_at() { dd if="$1" bs=1 skip="$2" count=64 2>/dev/null | tr -d '\0'; }
ai_saved() {
  [[ $(u32_at "$ai_file" 32) == 100 && $(u32_at "$ai_file" 100) == 1 && $(c_string_at "$ai_file" 104) == default ]] &&
    echo yes
}
records() { find "$E2E_ROOT/log/learning" -type f 2>/dev/null | grep -E '/[0-9]{8}/' | head -1; }

wait_for rect_of_id ViewAI >/dev/null || e2e_fail "the AI editor is not in the layout dump"
wait_for rect_of_id ViewLearning >/dev/null || e2e_fail "the learning form is not in the layout dump"

# 1. The AI editor is on top at the start: a new set "fast".
add=$(wait_for text ViewAI 追加) || e2e_fail "no 追加 in the AI editor"
click_rect "$add"
prompt=$(wait_for text "*" パラメタの名前を指定してください。) || e2e_fail "the name dialog did not open"
box=$(near "*" ::TextBox "$prompt" below)
[[ -n $box ]] || e2e_fail "no text box under the dialog's prompt"
click_rect "$(rect_part "$box")"
e2e_type "$wid" fast
ok=$(text "*" ＯＫ ::Button)
[[ -n $ok ]] || e2e_fail "no ＯＫ in the name dialog"
click_rect "$ok"
row=$(wait_for text ViewAI fast ::ListLabel) || e2e_fail "fast is not listed in the AI editor"
[[ -f $ai_file ]] || e2e_fail "no $ai_file after adding the set"
click_rect "$row"
# Its values: 0 minutes, 100 ms, one thread searching with "default".
ms_caption=$(text ViewAI ミリ秒) || e2e_fail "no ミリ秒 caption"
ms=$(near ViewAI ::NumBox "$ms_caption" left)
[[ -n $ms ]] || e2e_fail "no milliseconds box"
retype "$(rect_part "$ms")" 100
count_caption=$(text ViewAI スレッド数) || e2e_fail "no スレッド数 caption"
count=$(near ViewAI ::ActiveSelector "$count_caption" below)
[[ -n $count ]] || e2e_fail "no thread count selector"
choose "$(rect_part "$count")" 0
thread_caption=$(text ViewAI 関連付ける探索パラメタ) || e2e_fail "no search-set heading"
thread0=$(near ViewAI ::ActiveSelector "$thread_caption" below)
[[ -n $thread0 ]] || e2e_fail "no thread 0 selector"
choose "$(rect_part "$thread0")" 0
wait_for 4 ai_saved >/dev/null ||
  e2e_fail "fast.ovai holds $(u32_at "$ai_file" 32) ms, $(u32_at "$ai_file" 100) threads, \"$(c_string_at "$ai_file" 104)\" 4 s after the edits"

# 2. The learning form, brought to the front through 設定 > 表示 >
# ウィンドウ > 強化学習 (hidden, then shown again).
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
toggle_learning() {
  open_entry MID_Setup MID_View
  open_entry MID_View MID_View_Window
  open_entry MID_View_Window MID_View_Window_Learning
  click_rect "$(rect_of_id MID_View_Window_Learning)"
}
gone() { [[ -z $(rect_of_id ViewLearning) ]] && echo gone; }
toggle_learning
wait_for gone >/dev/null || e2e_fail "the view menu did not hide the learning form"
toggle_learning
wait_for rect_of_id ViewLearning >/dev/null || e2e_fail "the view menu did not show the learning form"
for side in 先手AI 後手AI; do
  caption=$(wait_for text ViewLearning "$side" ::Label) || e2e_fail "no $side caption"
  selector=$(near ViewLearning ::ActiveSelector "$caption" right)
  [[ -n $selector ]] || e2e_fail "no selector beside $side"
  # The AI sets in name order: default, fast.
  choose "$(rect_part "$selector")" 1
done
start=$(text ViewLearning 開始 ::Button) || e2e_fail "no 開始"
click_rect "$start"

# 3. The title says so.
wait_for 10 title_has_hint >/dev/null || e2e_fail "the title \"$(e2e_title "$wid")\" has no learning hint after 開始"

# 4. Two games: a record on disk, the counter at 2.
wait_for 240 records >/dev/null || e2e_fail "no learning record under log/learning/ within 240 s"
wait_for 400 counter_is 2 >/dev/null || e2e_fail "the game counter reads \"$(counter 対局数)\", not 2"

# 5. 停止 in the gap before the third game.
stop=$(text ViewLearning 停止 ::Button) || e2e_fail "no 停止"
click_rect "$stop"
wait_for 10 title_plain >/dev/null || e2e_fail "the title keeps the learning hint after 停止"
sleep 5
[[ $(counter 対局数) == 2 ]] || e2e_fail "the game counter reads \"$(counter 対局数)\" after 停止, not 2"
title_plain >/dev/null || e2e_fail "a game started after 停止"
left=$(e2e_group_members "$E2E_PID" | grep -vx "$E2E_PID" || true)
[[ -z $left ]] || e2e_fail "engines still run after 停止: $(ps -o pid=,args= -p "${left//$'\n'/,}" | tr '\n' ';')"

# 6. The learned weights are on disk (written at the stop).
wins=$(($(counter 先手勝利数) + $(counter 後手勝利数)))
if ((wins > 0)); then
  cmp -s "$eva_file" "$E2E_ROOT/default.ovep.before" && e2e_fail "$wins games were won, but default.ovep is unchanged"
else
  e2e_log "both games were drawn: nothing was learned"
fi

# 7. Close.
e2e_close "$wid"
e2e_wait_exit 30
e2e_expect_status 0
e2e_log "passed"
