#!/usr/bin/env bash
# Builds the fuzz preset (clang-14, ASan, UBSan, libFuzzer) and runs every fuzz_* target for a
# bounded time each, several at once; fails when any target finds a crash, a leak or a time-out.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   seconds per target (default 60); all targets, or the
#                                           ones named (fuzz_ConfigFuzz or ConfigFuzz)
#
# LUDO_FUZZ_BUILD sets the build folder (default build/fuzz), LUDO_JOBS the build jobs and the
# number of targets run at the same time (default 4). Each target starts from its committed seeds
# (fuzz/corpus/<Name>/) and uses its dictionary (fuzz/<Name>.dict) when there is one. Corpora grow
# under <build>/corpus/<target>, each run's output is <build>/logs/<target>.log, and findings are
# written to <build>/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds-per-target] [target...]" >&2; exit 2 ;;
esac
shift || true
build="${LUDO_FUZZ_BUILD:-build/fuzz}"
jobs="${LUDO_JOBS:-4}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "LUDO_JOBS must be a positive number" >&2; exit 2 ;;
esac

if ! command -v clang++-14 >/dev/null; then
  echo "clang-14 is missing: LUDO_WITH_FUZZ=1 scripts/install-deps.sh" >&2
  exit 1
fi

targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    name="${name#fuzz_}"
    [ -e "fuzz/$name.cpp" ] || { echo "no fuzz target fuzz/$name.cpp" >&2; exit 2; }
    targets+=("fuzz_$name")
  done
else
  for src in fuzz/*Fuzz.cpp; do
    [ -e "$src" ] || continue
    targets+=("fuzz_$(basename "$src" .cpp)")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets under fuzz/" >&2
  exit 1
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts" "$build/logs"
# A sanitizer report ends the run with a stack, so that it counts as a finding.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
run_target() {
  local t="$1" name="${1#fuzz_}"
  local corpus="$build/corpus/$t"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$build/artifacts/$t-")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "fuzz/corpus/$name" ] && dirs+=("fuzz/corpus/$name")
  "$build/fuzz/$t" "${args[@]}" "${dirs[@]}" >"$build/logs/$t.log" 2>&1
}

# One line per target: its executions per second and whether it found anything.
report() {
  local t="$1" status="$2" log="$build/logs/$1.log"
  local rate runs
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    echo "== $t: ${runs:-?} runs, ${rate:-?} exec/s, no findings"
  else
    echo "== $t: FINDING (exit $status) after ${runs:-?} runs; the end of $log:" >&2
    tail -n 60 "$log" >&2
  fi
}

echo "fuzzing ${#targets[@]} target(s) for ${seconds}s each, $jobs at a time"
failed=()
declare -A running=()
# Waits for one running target to end and reports it.
reap_one() {
  local done status
  set +e
  wait -n -p done "${!running[@]}"
  status=$?
  set -e
  report "${running[$done]}" "$status"
  [ "$status" -eq 0 ] || failed+=("${running[$done]}")
  unset "running[$done]"
}
for t in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do reap_one; done
  run_target "$t" &
  running[$!]="$t"
done
while [ ${#running[@]} -gt 0 ]; do reap_one; done

if [ ${#failed[@]} -ne 0 ]; then
  echo "findings in: ${failed[*]} (see $build/artifacts/ and $build/logs/)" >&2
  exit 1
fi
echo "fuzzing done: ${#targets[@]} target(s), no findings"
