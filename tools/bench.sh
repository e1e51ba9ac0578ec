#!/usr/bin/env bash
# Builds the benchmarks (optimised, into build-bench/ unless BENCH_BUILD names another folder)
# and runs them all: the store, the export, the administrator's OK, the run window offscreen
# and on X, the start-up, the first help.
# Each prints its own detail and one ROW line per figure of the summary; the table of all
# of them (figure, value, goal, met) comes at the end.
#   tools/bench.sh [--loaded] [seconds a picture is shown in the run benchmark, 1..20 (default 1)]
# 20 makes the run's display phase 10 minutes long, for the drift over that time.
# --loaded runs the run benchmark on X a second time beside four busy loops at normal
# priority, which it starts and ends itself; each of its figures comes under the idle one.
set -euo pipefail
cd "$(dirname "$0")/.."
loaded=false
if [ "${1:-}" = "--loaded" ]; then
  loaded=true
  shift
fi
build="${BENCH_BUILD:-build-bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_store bench_export bench_settings bench_run \
  bench_startup bench_help Vidolik VidolikHelp
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
screen=(-s "-screen 0 1920x1080x24")

rows=$(mktemp)
busy=()
stop_busy() {
  if [ ${#busy[@]} -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  busy=()
}
trap 'stop_busy; rm -f "$rows"' EXIT
failed=()

# bench <title> <prefix for its figures> <command...>: runs one benchmark, shows its output
# and keeps its ROW lines (figures prefixed where one program runs in two settings). A
# benchmark that fails is noted and the others still run.
bench() {
  local title=$1 prefix=$2
  shift 2
  echo "== $title"
  local out
  out=$(mktemp)
  if ! "$@" | tee "$out"; then
    failed+=("$title")
  fi
  awk -F'\t' -v prefix="$prefix" 'BEGIN { OFS = FS } $1 == "ROW" { $2 = prefix $2; print }' \
    "$out" >> "$rows"
  rm -f "$out"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== machine: $(nproc) cores, load $load_before"
bench "store" "" "$build/tools/bench_store"
bench "export" "" "$build/tools/bench_export"
bench "settings" "" "$build/tools/bench_settings"
bench "run, offscreen" "offscreen: " env -u QT_QPA_PLATFORM "$build/tools/bench_run" "${1:-1}"
bench "run, X (Xvfb)" "Xvfb: " env QT_QPA_PLATFORM=xcb xvfb-run -a "${screen[@]}" "$build/tools/bench_run" "${1:-1}"
if $loaded; then
  for _ in 1 2 3 4; do
    (while :; do :; done) &
    busy+=($!)
  done
  echo "== four busy loops: ${busy[*]}; load $(cut -d' ' -f1-3 /proc/loadavg)"
  bench "run, X (Xvfb), four busy loops" "Xvfb, 4 busy loops: " \
    env QT_QPA_PLATFORM=xcb xvfb-run -a "${screen[@]}" "$build/tools/bench_run" "${1:-1}"
  echo "== four busy loops ended; load $(cut -d' ' -f1-3 /proc/loadavg)"
  stop_busy
fi
bench "start-up, X (Xvfb)" "" xvfb-run -a "${screen[@]}" "$build/tools/bench_startup" "$build/trainer/Vidolik" 11 skins
bench "first help, X (Xvfb)" "" xvfb-run -a "${screen[@]}" "$build/tools/bench_help" \
  "$build/trainer/libVidolikHelp.so" tools/demo/help.html 7
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "== summary ($(nproc) cores; load before $load_before, after $load_after)"
# A figure of the loaded run goes right under the same figure of the idle one.
awk -F'\t' -v idle="Xvfb: " -v busy="Xvfb, 4 busy loops: " '
  { figure[NR] = $2; value[NR] = $3; goal[NR] = $4; met[NR] = $5
    if (index($2, busy) == 1) under[substr($2, length(busy) + 1)] = NR
    if (length($2) > w1) w1 = length($2)
    if (length($3) > w2) w2 = length($3)
    if (length($4) > w3) w3 = length($4) }
  END {
    if (w1 < 6) w1 = 6
    if (w2 < 5) w2 = 5
    if (w3 < 4) w3 = 4
    fmt = "%-" w1 "s  %-" w2 "s  %-" w3 "s  %s\n"
    printf fmt, "figure", "value", "goal", "met"
    for (i = 1; i <= NR; ++i) {
      if (placed[i]) continue
      printf fmt, figure[i], value[i], goal[i], met[i]
      if (index(figure[i], idle) != 1) continue
      j = under[substr(figure[i], length(idle) + 1)]
      if (j && !placed[j]) {
        printf fmt, figure[j], value[j], goal[j], met[j]
        placed[j] = 1
      }
    }
  }' "$rows"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
