#!/usr/bin/env bash
# The two entry points of the project:
#   tools/build.sh run   builds optimised and starts Pelmora
#   tools/build.sh test  checks layering and format, builds with sanitizers and
#                        the plain Release configuration, and runs every test
#                        in both
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmd=${1:-}
bash "$root/tools/setup.sh"
jobs=$(nproc)

case "$cmd" in
  run)
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPEL_TESTS=OFF >/dev/null
    cmake --build "$root/build/release" -j "$jobs"
    shift
    # Pelmora reports a missing display itself (one line naming xvfb-run)
    # and exits non-zero.
    exec "$root/build/release/Pelmora" "$@"
    ;;
  test)
    # Layering and format first: they take seconds and fail before a build.
    bash "$root/tools/check_layers.sh"
    bash "$root/tools/check_format.sh"
    # -g1 keeps the file and line of every frame a sanitizer reports, at two
    # thirds of the compile time of -g.
    cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DPEL_SANITIZE=ON >/dev/null
    cmake --build "$root/build/test" -j "$jobs"
    # The configuration a packager or an IDE builds (Release, tests on, no
    # sanitizers).
    cmake -S "$root" -B "$root/build/plain" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/plain" -j "$jobs"
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # Both builds' tests: the sanitizer's allocator hands out the same
    # addresses at every run, so a fault that depends on them shows only in
    # the plain build; the sanitizers catch what the plain build lets pass.
    status=0
    failed=()
    for cfg in test plain; do
      echo "== tests of build/$cfg"
      if ! ctest --test-dir "$root/build/$cfg" --output-on-failure -j "$jobs" --timeout 600; then
        status=1
        failed+=("build/$cfg: $(cut -d: -f2- "$root/build/$cfg/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ' || true)")
      fi
    done
    # What failed in either build, again at the end: a log cut to its tail
    # still names it.
    for line in "${failed[@]}"; do echo "== failed in $line"; done
    exit "$status"
    ;;
  *)
    echo "usage: tools/build.sh run|test" >&2
    exit 2
    ;;
esac
