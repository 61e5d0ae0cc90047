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

e2e_pelmora_stage
eva_file=$E2E_ROOT/engine/eva/default.ovep
ai_file=$E2E_ROOT/engine/aip/fast.ovai
[[ -f $eva_file ]] || e2e_fail "the build left no $eva_file"
cp "$eva_file" "$E2E_ROOT/default.ovep.before"
e2e_pelmora_start
wid=$E2E_WID

# The layout dump through e2e_main_*; a control found by e2e_main_near comes
# as "text<TAB>l t r b".
rect_part() { echo "${1#*$'\t'}"; }
text_part() { echo "${1%%$'\t'*}"; }
open_list() { e2e_layout_rows "*" | awk -F'\t' '$3 ~ /ActiveSelectorList$/ { print $5; exit }'; }
no_list() { [[ -z $(open_list) ]] && echo closed; }
# choose RECT ROW: opens the selector at the rectangle and clicks the row
# (rows are 20 high below a frame of 1 and a padding of 2).
choose() {
  local ll lt lr lb
  e2e_open_selector "$wid" "$1"
  read -r ll lt lr lb <<<"$(e2e_wait_for open_list)" || e2e_fail "a selector's list did not open"
  [[ -n $lt ]] || e2e_fail "a selector's list did not open"
  e2e_click "$wid" $(((ll + lr) / 2)) $((lt + 13 + 20 * $2))
  e2e_wait_for no_list >/dev/null || e2e_fail "the selector's list stayed open"
}
# retype RECT TEXT: a number box takes new text (caret to the end, the old
# text erased, the new one typed).
retype() {
  e2e_click_rect "$wid" "$1"
  e2e_key "$wid" ctrl+Right
  e2e_key "$wid" BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  e2e_type "$wid" "$2"
}
title_has_hint() { [[ $(e2e_title "$wid") == *" [学習対局中] "* ]] && echo yes; }
title_plain() { [[ $(e2e_title "$wid") != *" [学習対局中] "* ]] && echo yes; }
# counter CAPTION: what the learning form shows beside the caption.
counter() {
  local caption
  caption=$(e2e_main_text ViewLearning "$1" ::Label)
  [[ -n $caption ]] && text_part "$(e2e_main_near ViewLearning ::Label "$caption" right)"
}
counter_is() { [[ $(counter 対局数) == "$1" ]] && echo yes; }
u32_at() { od -An -tu4 -j"$2" -N4 "$1" 2>/dev/null | tr -d ' '; }
c_string_at() { dd if="$1" bs=1 skip="$2" count=64 2>/dev/null | tr -d '\0'; }
ai_saved() {
  [[ $(u32_at "$ai_file" 32) == 100 && $(u32_at "$ai_file" 100) == 1 && $(c_string_at "$ai_file" 104) == default ]] &&
    echo yes
}
records() { find "$E2E_ROOT/log/learning" -type f 2>/dev/null | grep -E '/[0-9]{8}/' | head -1; }

e2e_wait_for e2e_main_rect ViewAI >/dev/null || e2e_fail "the AI editor is not in the layout dump"
e2e_wait_for e2e_main_rect ViewLearning >/dev/null || e2e_fail "the learning form is not in the layout dump"

# 1. The AI editor is on top at the start: a new set "fast".
add=$(e2e_wait_for e2e_main_text ViewAI 追加) || e2e_fail "no 追加 in the AI editor"
e2e_click_rect "$wid" "$add"
prompt=$(e2e_wait_for e2e_main_text "*" パラメタの名前を指定してください。) || e2e_fail "the name dialog did not open"
box=$(e2e_main_near "*" ::TextBox "$prompt" below)
[[ -n $box ]] || e2e_fail "no text box under the dialog's prompt"
e2e_click_rect "$wid" "$(rect_part "$box")"
e2e_type "$wid" fast
ok=$(e2e_main_text "*" ＯＫ ::Button)
[[ -n $ok ]] || e2e_fail "no ＯＫ in the name dialog"
e2e_click_rect "$wid" "$ok"
row=$(e2e_wait_for e2e_main_text ViewAI fast ::ListLabel) || e2e_fail "fast is not listed in the AI editor"
[[ -f $ai_file ]] || e2e_fail "no $ai_file after adding the set"
e2e_click_rect "$wid" "$row"
# Its values: 0 minutes, 100 ms, one thread searching with "default".
ms_caption=$(e2e_main_text ViewAI ミリ秒) || e2e_fail "no ミリ秒 caption"
ms=$(e2e_main_near ViewAI ::NumBox "$ms_caption" left)
[[ -n $ms ]] || e2e_fail "no milliseconds box"
retype "$(rect_part "$ms")" 100
count_caption=$(e2e_main_text ViewAI スレッド数) || e2e_fail "no スレッド数 caption"
count=$(e2e_main_near ViewAI ::ActiveSelector "$count_caption" below)
[[ -n $count ]] || e2e_fail "no thread count selector"
choose "$(rect_part "$count")" 0
thread_caption=$(e2e_main_text ViewAI 関連付ける探索パラメタ) || e2e_fail "no search-set heading"
thread0=$(e2e_main_near ViewAI ::ActiveSelector "$thread_caption" below)
[[ -n $thread0 ]] || e2e_fail "no thread 0 selector"
choose "$(rect_part "$thread0")" 0
e2e_wait_for 4 ai_saved >/dev/null ||
  e2e_fail "fast.ovai holds $(u32_at "$ai_file" 32) ms, $(u32_at "$ai_file" 100) threads, \"$(c_string_at "$ai_file" 104)\" 4 s after the edits"

# 2. The learning form, brought to the front through 設定 > 表示 >
# ウィンドウ > 強化学習 (hidden, then shown again).
gone() { [[ -z $(e2e_main_rect ViewLearning) ]] && echo gone; }
e2e_toggle_view "$wid" MID_View_Window_Learning
e2e_wait_for gone >/dev/null || e2e_fail "the view menu did not hide the learning form"
e2e_toggle_view "$wid" MID_View_Window_Learning
e2e_wait_for e2e_main_rect ViewLearning >/dev/null || e2e_fail "the view menu did not show the learning form"
for side in 先手AI 後手AI; do
  caption=$(e2e_wait_for e2e_main_text ViewLearning "$side" ::Label) || e2e_fail "no $side caption"
  selector=$(e2e_main_near ViewLearning ::ActiveSelector "$caption" right)
  [[ -n $selector ]] || e2e_fail "no selector beside $side"
  # The AI sets in name order: default, fast.
  choose "$(rect_part "$selector")" 1
done
start=$(e2e_main_text ViewLearning 開始 ::Button) || e2e_fail "no 開始"
e2e_click_rect "$wid" "$start"

# 3. The title says so.
e2e_wait_for 10 title_has_hint >/dev/null || e2e_fail "the title \"$(e2e_title "$wid")\" has no learning hint after 開始"

# 4. Two games: a record on disk, the counter at 2.
e2e_wait_for 240 records >/dev/null || e2e_fail "no learning record under log/learning/ within 240 s"
e2e_wait_for 400 counter_is 2 >/dev/null || e2e_fail "the game counter reads \"$(counter 対局数)\", not 2"

# 5. 停止 in the gap before the third game.
stop=$(e2e_main_text ViewLearning 停止 ::Button) || e2e_fail "no 停止"
e2e_click_rect "$wid" "$stop"
e2e_wait_for 10 title_plain >/dev/null || e2e_fail "the title keeps the learning hint after 停止"
sleep 5
[[ $(counter 対局数) == 2 ]] || e2e_fail "the game counter reads \"$(counter 対局数)\" after 停止, not 2"
title_plain >/dev/null || e2e_fail "a game started after 停止"
left=$(e2e_session_members "$E2E_PID" | grep -vx "$E2E_PID" || true)
[[ -z $left ]] || e2e_fail "engines still run after 停止: $(ps -o pid=,args= -p "${left//$'\n'/,}" | tr '\n' ';')"

# 6. The learned weights are on disk (written at the stop).
wins=$(($(counter 先手勝利数) + $(counter 後手勝利数)))
if ((wins > 0)); then
  cmp -s "$eva_file" "$E2E_ROOT/default.ovep.before" && e2e_fail "$wins games were won, but default.ovep is unchanged"
else
  e2e_log "both games were drawn: nothing was learned"
fi

# 7. Close.
e2e_finish "$wid" 30
