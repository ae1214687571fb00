#!/usr/bin/env bash
# Builds everything and runs every test. LUDO_PRESET=asan runs the sanitizer build instead.
set -euo pipefail
cd "$(dirname "$0")"
preset="${LUDO_PRESET:-debug}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
