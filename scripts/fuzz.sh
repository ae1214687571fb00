#!/usr/bin/env bash
# Builds the fuzz preset (clang-14, ASan, UBSan, libFuzzer) and runs every fuzz_* target for a
# bounded time each; fails when any target finds a crash, a leak or a time-out.
#
#   scripts/fuzz.sh [SECONDS]      seconds per target, default 60
#
# LUDO_FUZZ_BUILD sets the build folder (default build/fuzz), LUDO_JOBS the build jobs (default 4).
# Corpora grow under <build>/corpus/<target>; findings are written to <build>/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds-per-target]" >&2; exit 2 ;;
esac
build="${LUDO_FUZZ_BUILD:-build/fuzz}"
jobs="${LUDO_JOBS:-4}"

if ! command -v clang++-14 >/dev/null; then
  echo "clang-14 is missing: LUDO_WITH_FUZZ=1 scripts/install-deps.sh" >&2
  exit 1
fi

targets=()
for src in fuzz/*Fuzz.cpp; do
  [ -e "$src" ] || continue
  name="$(basename "$src" .cpp)"
  targets+=("fuzz_${name}")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets under fuzz/" >&2
  exit 1
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  echo "== $t for ${seconds}s"
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$corpus"; then
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "findings in: ${failed[*]} (see $build/artifacts/)" >&2
  exit 1
fi
echo "fuzzing done: ${#targets[@]} target(s), no findings"
