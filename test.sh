#!/usr/bin/env bash
# Builds everything and runs every test. LUDO_PRESET=asan runs the sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")"
preset="${LUDO_PRESET:-debug}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
# The window tests need a display; without one they run on a virtual X server.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset"
fi
ctest --preset "$preset"
