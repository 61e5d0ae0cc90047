#!/usr/bin/env bash
# sysdata.dat as the close writes it, whatever came before the close. The
# toolbar's state (one view option checked) is the same after a run that
# opened no menu and after one that rested on "棋譜", pressed it and then
# Escape: all 40 entries. A run in which nothing is done writes both
# settings files byte for byte as the run before. A close 1 s after the window shows, while a slow
# engine (a wrapper that sleeps first) is being checked, keeps every
# registered engine and the toolbar's state, and ends with status 0 and no
# engine left running.
# Needs PEL_E2E_PELMORA and PEL_E2E_FAKE_ENGINE besides the library's
# variables.
here=$(cd "$(dirname "$0")/.." && pwd)
export E2E_TIMEOUT=${E2E_TIMEOUT:-150}
source "$here/lib.sh"
: "${PEL_E2E_FAKE_ENGINE:?PEL_E2E_FAKE_ENGINE names the fake USI engine}"

sysdata=$E2E_ROOT/sysdata.dat
menu_part() { sed -n '/^Menu{/,$p' "$1"; }
close_and_wait() {
  e2e_close "$1"
  e2e_wait_exit 20
  [[ $E2E_STATUS == 0 ]] || cat "$E2E_ROOT/stderr.log" >&2
  e2e_expect_status 0
}

# A first run writes the toolbar as it is built; the view option
# "移動先の強調表示" is then turned on in the file, as a person would have.
e2e_pelmora_stage
e2e_pelmora_start
e2e_wait_for 10 e2e_main_rect MID_MenuFile >/dev/null || e2e_fail "no 棋譜 in the layout dump"
close_and_wait "$E2E_WID"
[[ -f $sysdata ]] || e2e_fail "no sysdata.dat after the first close"
awk '/UID\{ MID_ViewSupport_ShowMoveTarget \}/ { on = 1 }
  on && /Visible\{ true \}$/ { sub(/Visible\{ true \}$/, "Visible{ true },\n\t\t\t\t\tCheck{ true }"); on = 0 }
  { print }' "$sysdata" >"$E2E_ROOT/checked.dat"
mv "$E2E_ROOT/checked.dat" "$sysdata"
untouched=$(menu_part "$sysdata")
entries=$(grep -c 'UID{' <<<"$untouched")
[[ $entries == 40 ]] || e2e_fail "the toolbar's state holds $entries entries, not 40"
grep -A4 'UID{ MID_ViewSupport_ShowMoveTarget }' <<<"$untouched" | grep -q 'Check{ true }' ||
  e2e_fail "the check mark was not put into the file"

# 棋譜 rested on until its page shows, pressed, Escape, the pointer away.
e2e_pelmora_start
wid=$E2E_WID
file=$(e2e_wait_for 10 e2e_main_rect MID_MenuFile) || e2e_fail "no 棋譜 in the layout dump"
read -r x y <<<"$(e2e_centre "$file")"
e2e_move "$wid" "$x" "$y"
e2e_wait_for 5 e2e_main_rect MID_SaveRecord >/dev/null || e2e_fail "resting on 棋譜 did not open its page"
e2e_click "$wid" "$x" "$y"
sleep 0.3
e2e_key "$wid" Escape
e2e_move "$wid" 1100 800
sleep 1
close_and_wait "$wid"
after=$(menu_part "$sysdata")
[[ $after == "$untouched" ]] ||
  e2e_fail "the toolbar's state after 棋譜 was opened differs: $(grep -c 'UID{' <<<"$after") entries" \
    "$(diff <(echo "$untouched") <(echo "$after") | head -20)"

# A start and a close with nothing done in between: both files come out
# byte for byte as the last close wrote them (nothing of the run, such as
# an address, goes into them).
cp "$sysdata" "$E2E_ROOT/sysdata.before"
cp "$E2E_ROOT/windata.dat" "$E2E_ROOT/windata.before"
e2e_pelmora_start
e2e_wait_for 10 e2e_main_rect MID_MenuFile >/dev/null || e2e_fail "no 棋譜 in the layout dump"
close_and_wait "$E2E_WID"
for name in sysdata windata; do
  cmp -s "$E2E_ROOT/$name.before" "$E2E_ROOT/$name.dat" ||
    e2e_fail "$name.dat changed with nothing changed:" "$(diff "$E2E_ROOT/$name.before" "$E2E_ROOT/$name.dat" | head -20)"
done

# Four engines, the third a wrapper that takes seconds to start; the close
# comes while it is being checked.
mkdir -p "$E2E_ROOT/engines"
for name in first second fourth; do e2e_link "$PEL_E2E_FAKE_ENGINE" "$E2E_ROOT/engines/$name"; done
printf '#!/bin/sh\nsleep 4\nexec "%s"\n' "$E2E_ROOT/engines/first" >"$E2E_ROOT/engines/slow"
chmod +x "$E2E_ROOT/engines/slow"
paths=("$E2E_ROOT/engines/first" "$E2E_ROOT/engines/second" "$E2E_ROOT/engines/slow" "$E2E_ROOT/engines/fourth")
{
  sed '/^Menu{/,$d' "$sysdata"
  for path in "${paths[@]}"; do echo "EnginePath{ $path }"; done
  menu_part "$sysdata"
} >"$E2E_ROOT/engines.dat"
mv "$E2E_ROOT/engines.dat" "$sysdata"
e2e_pelmora_start
sleep 1
close_and_wait "$E2E_WID"
for path in "${paths[@]}"; do
  grep -qxF "EnginePath{ $path }" "$sysdata" ||
    e2e_fail "the engine $path is gone after a close during the check: $(grep -c '^EnginePath' "$sysdata") of 4 kept"
done
[[ $(menu_part "$sysdata") == "$untouched" ]] || e2e_fail "the toolbar's state changed with a close during the check"
[[ ! -e $sysdata.bad ]] || e2e_fail "a sysdata.dat.bad was written"
e2e_log "passed"
