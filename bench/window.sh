#!/usr/bin/env bash
# Measures the window build under Xvfb: time from process start to the first drawn frame, CPU use
# while idle on the start-up screen and in the lobby (share of one core), and peak resident memory.
#   bench/window.sh [path/to/ludo]     (default: the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
ludo="${1:-build/release/src/app/ludo}"
[ -x "$ludo" ] || { echo "build the release preset first (cmake --build --preset release)"; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
mkfifo "$work/in"
hz=$(getconf CLK_TCK)
now() { date +%s.%N; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start=$(now)
SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" "$ludo" --automation stdio --data-dir "$work/data" \
  <"$work/in" >"$work/out" 2>/dev/null &
pid=$!
exec 3>"$work/in"
# The program draws its first frame before it answers its first command.
echo '{"cmd":"scene"}' >&3
until [ -s "$work/out" ]; do sleep 0.005; done
first=$(now)

# Start-up screen: from 0.8 s to 1.5 s after start (the lobby opens at 1.7 s).
sleep_until() { local t; t=$(awk -v s="$start" -v d="$1" -v n="$(now)" 'BEGIN{x=s+d-n; print (x>0?x:0)}'); sleep "$t"; }
sleep_until 0.8; t0=$(now); c0=$(ticks "$pid")
sleep_until 1.5; t1=$(now); c1=$(ticks "$pid")
# Lobby: from 3 s to 8 s.
sleep_until 3.0; t2=$(now); c2=$(ticks "$pid")
sleep_until 8.0; t3=$(now); c3=$(ticks "$pid")
hwm=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
anon=$(awk '/RssAnon/{print $2}' "/proc/$pid/status")
file=$(awk '/RssFile/{print $2}' "/proc/$pid/status")
echo '{"cmd":"quit"}' >&3
exec 3>&-
wait "$pid" || true
pid=""

awk -v s="$start" -v f="$first" -v t0="$t0" -v t1="$t1" -v t2="$t2" -v t3="$t3" \
    -v c0="$c0" -v c1="$c1" -v c2="$c2" -v c3="$c3" -v hz="$hz" -v hwm="$hwm" -v anon="$anon" -v file="$file" 'BEGIN {
  printf "first frame:        %6.0f ms   (target 300 ms, ratio %.2f)\n", (f-s)*1000, (f-s)*1000/300
  a=(c1-c0)/hz/(t1-t0)*100; b=(c3-c2)/hz/(t3-t2)*100
  printf "idle, start-up:     %6.1f %%    (target 10 %%, ratio %.2f)\n", a, a/10
  printf "idle, lobby:        %6.1f %%    (target 10 %%, ratio %.2f)\n", b, b/10
  printf "peak resident:      %6.1f MB   (target 80 MB, ratio %.2f)\n", hwm/1024, hwm/1024/80
  printf "  of which now: %.1f MB own memory, %.1f MB mapped library files (GL driver, LLVM, X11)\n", anon/1024, file/1024
}'
