#!/usr/bin/env bash
# Builds the benchmarks (optimised, into build-bench/ unless BENCH_BUILD names another folder)
# and runs them all: the store, the export, the run window offscreen and on X, the start-up.
#   tools/bench.sh [seconds a picture is shown in the run benchmark, 1..20 (default 1)]
# 20 makes the run's display phase 10 minutes long, for the drift over that time.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_store bench_export bench_run bench_startup Vidolik
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
screen=(-s "-screen 0 1920x1080x24")

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== store";              "$build/tools/bench_store"
echo "== export";             "$build/tools/bench_export"
echo "== run, offscreen";     env -u QT_QPA_PLATFORM "$build/tools/bench_run" "${1:-1}"
echo "== run, X (Xvfb)";      QT_QPA_PLATFORM=xcb xvfb-run -a "${screen[@]}" "$build/tools/bench_run" "${1:-1}"
echo "== start-up, X (Xvfb)"; xvfb-run -a "${screen[@]}" "$build/tools/bench_startup" "$build/trainer/Vidolik" 7 skins
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
