#!/usr/bin/env bash
# Layering check over the #include lines of the tracked sources.
# - Folders point only down: platform -> nothing; core -> platform;
#   win -> core, platform; dx -> win, core, platform (the Direct3D window is
#   a Win32 window); guc -> dx, win, core, platform;
#   shogi -> core, platform; gui -> anything but engine;
#   engine -> shogi, win/Net, core, platform; tests, tools, bench -> anything.
#   win/Net is a room of its own under win: win may use it, it uses no window.
# - OS and third-party library headers only under platform/, tests/,
#   bench/ (benchmarks measure the layer from below too) and tools/gen/
#   (build-time generators of the program's images; no program links them).
# - Elsewhere only the platform's face headers (platform/*.h); test hooks
#   (platform/testing.h) only in tests/ and bench/, which may reach internals.
set -euo pipefail
cd "$(dirname "$0")/.."

# room_of PATH: sets room to the folder the path belongs to, as the arrows
# name it (no subshells: the check runs before every build).
room_of() {
  case $1 in
    win/Net/*) room=win/Net ;;
    tools/gen/*) room=tools/gen ;;
    */*) room=${1%%/*} ;;
    *) room="" ;;
  esac
}

# The rooms each room may include besides itself; tests, tools, bench and
# files outside the rooms may include anything.
declare -A allowed=(
  [platform]=""
  [core]="platform"
  [win]="win/Net core platform"
  [win/Net]="core platform"
  [dx]="win win/Net core platform"
  [guc]="dx win win/Net core platform"
  [shogi]="core platform"
  [gui]="guc dx win win/Net shogi core platform"
  [engine]="shogi win/Net core platform"
)

os_header='^(unistd|poll|iconv|dlfcn|fcntl|pthread|spawn|signal|dirent|netdb|termios|zlib|ft2build|stb_[a-z_]+)\.h$|^(sys|arpa|netinet|SDL2?|X11|GL|GLES[0-9]*|EGL|KHR|freetype2?|fontconfig|glslang|SPIRV|spirv_cross|stb)/|^SDL'

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'

status=0
fail() {
  echo "$1: $2" >&2
  status=1
}

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ $include_line ]] || continue
  kind=${BASH_REMATCH[1]}
  target=${BASH_REMATCH[2]}
  room_of "$file"
  from=$room
  where="$file:$line"

  if [[ $from != platform && $from != tests && $from != bench && $from != tools/gen && $target =~ $os_header ]]; then
    fail "$where" "OS or library header <$target> outside platform/, tests/, bench/ and tools/gen/: call the platform's face"
    continue
  fi
  [[ $kind == '"' ]] || continue

  room_of "$target"
  to=$room
  [[ -n $to ]] || continue
  if [[ $to == platform && $from != platform && $from != tests && $from != bench ]]; then
    if [[ $target == platform/*/* ]]; then
      fail "$where" "\"$target\" is inside a platform area: include its face header platform/<area>.h"
      continue
    fi
    if [[ $target == platform/testing.h ]]; then
      fail "$where" "\"$target\" holds test hooks: only tests include it"
      continue
    fi
  fi
  [[ $to == "$from" ]] && continue
  [[ -n $from && -v allowed[$from] ]] || continue
  [[ " ${allowed[$from]} " == *" $to "* ]] && continue
  fail "$where" "$from/ may not include $to/ (\"$target\"): folders point only down"
done < <(git grep -nE '^[[:space:]]*#[[:space:]]*include' -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' '*.inl')

if ((status)); then
  echo "check_layers: the includes above break the layering" >&2
fi
exit $status
