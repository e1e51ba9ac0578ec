#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything into build/ and runs every
# test; then builds everything again with AddressSanitizer and UBSan into build-asan/ and runs
# the tests there.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
vl_install_packages

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

echo "== formatting"
# Every tracked C++ source as .clang-format lays it out (every source, outside a git checkout).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
  find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
fi

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== sanitizer build and test"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVL_SANITIZE=ON
cmake --build build-asan -j "$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Our own code without Qt: every leak counts.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300 -L '^(core|data|logic)$'
# With Qt: Qt and Chromium keep allocations for the life of the process and Qt WebEngine
# frees with mismatched sizes inside its own code, so those two checks are off here.
ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300 -LE '^(core|data|logic)$'
