#!/usr/bin/env bash
# Resident memory of the window build with the in-app web page open and after it closed: the game
# process itself, and the web page's processes (ludo-webview and the WebKit processes it starts).
# Starts its own reference operator with one seeded account, signs in through the login panel and
# opens the add-cash page for 250 over the automation driver.
#   bench/webview-memory.sh [build dir]     (default: build/release, else build/debug)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
[ -x "$build/src/app/ludo" ] || build=build/debug
ludo="$build/src/app/ludo" server="$build/server/ludo-server"
[ -x "$ludo" ] && [ -x "$server" ] && [ -x "$build/webview/ludo-webview" ] || {
  echo "build ludo, ludo-server and ludo-webview first"; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work="$(mktemp -d)"
cleanup() {
  [ -n "${LUDO_PID:-}" ] && kill "$LUDO_PID" 2>/dev/null || true
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "${keep:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
keep="${KEEP:-}"

"$server" --data-dir "$work/server" --game-port 0 --api-port 0 --no-bots \
  --seed-account "bench@example.com:bench-pass-1:Bench Player" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do grep -q "ludo-server ready" "$work/server.log" && break; sleep 0.05; done
api=$(sed -n 's|.*api \(https://[^ ]*/\).*|\1|p' "$work/server.log" | head -1)
pin=$(sed -n 's|.*pinned_public_key = "\([0-9a-f]*\)".*|\1|p' "$work/server.log" | head -1)
[ -n "$api" ] && [ -n "$pin" ] || { echo "the operator did not start"; cat "$work/server.log"; exit 1; }
cat >"$work/ludo.toml" <<TOML
game_key = "LudoDevGameKey0123456789abc"
api_base_url = "${api}api/"
api_base_url_quill = "${api}quill/"
authorization_token = "dev-authorization-token"
request_hash_key = "dev-request-hash-key"
pinned_public_key = "$pin"
api_key = "dev-api-key"
store_url = "${api}store/ludo"
support_email = "support@ludo.localhost"
site_url = "$api"
cash_game = true
social_password = "bench-social"
version = "1.0"
ca_file = "$work/server/tls/cert.pem"
TOML
[ -f "$work/server/tls/cert.pem" ] || sed -i "s|ca_file = .*|ca_file = \"$(sed -n 's|.*API certificate \([^;]*\);.*|\1|p' "$work/server.log" | head -1)\"|" "$work/ludo.toml"

coproc LUDO { SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" exec "$ludo" --automation stdio \
  --data-dir "$work/data" --config "$work/ludo.toml" 2>"$work/ludo.err"; }
# The driver's answer lands in $answer (the coprocess's pipes do not reach subshells).
answer=""
ask() { echo "$1" >&"${LUDO[1]}"; read -r answer <&"${LUDO[0]}"; }
wait_for() { ask "{\"cmd\":\"waitUntil\",\"path\":\"$1\",\"property\":\"$2\",\"equals\":$3,\"timeout\":${4:-20}}"; }
pause() { ask "{\"cmd\":\"waitUntil\",\"property\":\"scene\",\"equals\":\"none\",\"timeout\":$1}"; }
kib() { local v; v=$(awk '/VmRSS/{print $2}' "/proc/$1/status" 2>/dev/null); echo "${v:-0}"; }
descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done; }
pages() { local sum=0 p; for p in $(descendants "$LUDO_PID"); do sum=$((sum + $(kib "$p"))); done; echo "$sum"; }

ask '{"cmd":"waitUntil","property":"scene","equals":"LobbyScene","timeout":30}'
wait_for LobbyCanvas/LobbyView/TopBar/onlineindigator activeInHierarchy true
pause 1
ask '{"cmd":"click","path":"LobbyCanvas/LobbyView/PlayOnline"}'
wait_for LobbyCanvas/logInPanel activeInHierarchy true
pause 0.6
ask '{"cmd":"type","path":"LobbyCanvas/logInPanel/userName","text":"bench@example.com"}'
ask '{"cmd":"type","path":"LobbyCanvas/logInPanel/password","text":"bench-pass-1"}'
ask '{"cmd":"click","path":"LobbyCanvas/logInPanel/logInButton"}'
wait_for LobbyCanvas/LobbyView/TopBar/fullName text '"Bench Player"'
pause 3
game_before=$(kib "$LUDO_PID") pages_before=$(pages)

ask '{"cmd":"click","path":"LobbyCanvas/LobbyView/TopBar/Balance/AddCash"}'
pause 0.6
ask '{"cmd":"click","path":"LobbyCanvas/AddCashPanel/popUp/amount250"}'
loaded=""
for _ in $(seq 300); do
  ask '{"cmd":"service"}'
  case "$answer" in *'"op":"loaded"'*) loaded=1; break ;; esac
  pause 0.1
done
[ -n "$loaded" ] || { echo "the page never loaded"; exit 1; }
pause 3
game_open=$(kib "$LUDO_PID") pages_open=$(pages)

ask '{"cmd":"key","name":"back"}'
wait_for LobbyCanvas/WebViewController activeInHierarchy false 5
pause 3
game_closed=$(kib "$LUDO_PID") pages_closed=$(pages)
ask '{"cmd":"quit"}' || true
wait "$LUDO_PID" 2>/dev/null || true
LUDO_PID=""

awk -v gb="$game_before" -v go="$game_open" -v gc="$game_closed" \
    -v pb="$pages_before" -v po="$pages_open" -v pc="$pages_closed" -v b="$build" 'BEGIN {
  printf "resident memory (%s), MB      game    web page processes\n", b
  printf "  lobby, no page yet:        %7.1f   %7.1f\n", gb/1024, pb/1024
  printf "  payment page open:         %7.1f   %7.1f\n", go/1024, po/1024
  printf "  page closed:               %7.1f   %7.1f\n", gc/1024, pc/1024
  printf "  game open/before ratio %.3f, closed/before %.3f\n", go/gb, gc/gb
}'
