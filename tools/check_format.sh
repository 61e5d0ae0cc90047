#!/usr/bin/env bash
# Format check: every tracked C++ source must be as clang-format (the root
# .clang-format) writes it. Fix with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 32 clang-format --dry-run -Werror
