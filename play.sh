#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to ludo (for example --headless).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ludo
exec build/release/src/app/ludo "$@"
