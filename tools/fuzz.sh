#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ and
# runs each for the given number of seconds (default 60), seeded from tools/fuzz/seeds/<target>.
#   tools/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
vl_install_packages clang libclang-rt-14-dev

seconds="${1:-60}"
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVL_DATA_ONLY=ON -DVL_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(cd tools/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  seeds="tools/fuzz/seeds/$t"
  [ -d "$seeds" ] || seeds=""
  echo "== $t ($seconds s)"
  "build-fuzz/tools/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 25
done
