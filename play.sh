#!/usr/bin/env bash
# Builds the game and starts it. Extra arguments go to ludo (for example --headless).
# When no settings file names an operator (no --config, no $LUDO_CONFIG, no user settings file), the
# reference operator is started in the background on loopback for the game's run, so online tables
# work out of the box; its bots fill empty seats after a short wait.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh >&2
cmake --preset release >/dev/null

own_operator=1
for arg in "$@"; do
  case "$arg" in --config | --config=*) own_operator=0 ;; esac
done
[ -n "${LUDO_CONFIG:-}" ] && own_operator=0
[ -f "${XDG_CONFIG_HOME:-$HOME/.config}/ludo/ludo.toml" ] && own_operator=0

if [ "$own_operator" = 0 ]; then
  cmake --build --preset release --target ludo >&2
  exec build/release/src/app/ludo "$@"
fi

cmake --build --preset release --target ludo ludo-server >&2
server_pid=""
if (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null; then
  echo "play.sh: an operator already answers on 127.0.0.1:8443; using it" >&2
else
  log="${XDG_STATE_HOME:-$HOME/.local/state}/ludo/ludo-server.log"
  mkdir -p "$(dirname "$log")"
  build/release/server/ludo-server --bot-wait 5 >"$log" 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
  # The game asks the operator for its server once, at start-up: wait until the API answers.
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null && break
    sleep 0.1
  done
  echo "play.sh: reference operator started on loopback (log: $log)" >&2
fi
build/release/src/app/ludo "$@"
