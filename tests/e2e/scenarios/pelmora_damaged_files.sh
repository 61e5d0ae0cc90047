#!/usr/bin/env bash
# A person's damaged files survive a start and a close: the AI and
# evaluation sets cut to their 16-byte signature and a search set of plain
# text (beside the loadable simulation set) stay byte for byte as they
# were, the AI and evaluation sets that did not load are
# named in a message box ("パラメタ読み込みエラー", answered with Return),
# the default set is written beside them as default_2, and a sysdata.dat
# cut two bytes short gives its whole records (the board size "Small") and
# is kept as sysdata.dat.bad when the close writes it anew.
# Needs PEL_E2E_PELMORA (the program) besides the library's variables.
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/lib.sh"
: "${PEL_E2E_PELMORA:?PEL_E2E_PELMORA names the Pelmora program}"

e2e_stage "$PEL_E2E_PELMORA"
eng=$E2E_ROOT/engine
kept=$E2E_ROOT/kept
mkdir -p "$kept"
head -c 16 "$eng/aip/default.ovai" >"$kept/ai"
head -c 16 "$eng/eva/default.ovep" >"$kept/eva"
printf 'plain text, no parameter set\n' >"$kept/sch"
printf 'SizeMode{ Small }\nLearningAppend{ 0.125000 }\nMenu{\n\tUID{ MID_File },\n\tVisible{ true }\n}\n' |
  head -c -2 >"$kept/sysdata"
cp "$kept/ai" "$eng/aip/default.ovai"
cp "$kept/eva" "$eng/eva/default.ovep"
cp "$kept/sch" "$eng/sch/default.ovsp"
cp "$kept/sysdata" "$E2E_ROOT/sysdata.dat"

e2e_start ./Pelmora
# Every box that says a set did not load is answered; the program's window
# comes once they are.
boxes=0
for ((i = 0; i < 300; ++i)); do
  box=$(xdotool search --onlyvisible --name "パラメタ読み込みエラー" 2>/dev/null | head -n 1 || true)
  if [[ -n $box ]]; then
    e2e_shot "$box" "box$boxes" >/dev/null
    xdotool windowfocus --sync "$box" key Return
    boxes=$((boxes + 1))
    sleep 0.5
    continue
  fi
  wid=
  for w in $(xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null || true); do
    [[ $(e2e_title "$w" || true) == Pelmora* ]] && wid=$w
  done
  [[ -n $wid && $boxes -ge 1 ]] && break
  e2e_running || e2e_fail "the program ended at start"
  sleep 0.1
done
((boxes >= 1)) || e2e_fail "no box named the sets that did not load"
[[ -n $wid ]] || e2e_fail "no Pelmora window"
e2e_log "$boxes box(es) answered"

e2e_finish "$wid"
cmp -s "$kept/ai" "$eng/aip/default.ovai" || e2e_fail "the AI set was written over"
cmp -s "$kept/eva" "$eng/eva/default.ovep" || e2e_fail "the evaluation set was written over"
cmp -s "$kept/sch" "$eng/sch/default.ovsp" || e2e_fail "the search set was written over"
[[ -f $eng/aip/default_2.ovai && -f $eng/eva/default_2.ovep ]] || e2e_fail "no default set beside the damaged ones"
cmp -s "$kept/sysdata" "$E2E_ROOT/sysdata.dat.bad" || e2e_fail "sysdata.dat.bad does not hold the damaged file"
grep -q "SizeMode{ Small }" "$E2E_ROOT/sysdata.dat" || e2e_fail "the board size before the damage was not kept"
