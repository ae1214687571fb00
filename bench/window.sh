#!/usr/bin/env bash
# Measures the window build under Xvfb: time from process start to the first drawn frame, CPU use on
# the start-up screen, in the idle lobby and through a game against the computer (share of one core,
# every thread of the process), and peak resident memory. Each figure is given as a ratio to its
# target (below 1 is within it); RUNS runs are made and their median is reported.
#   bench/window.sh [path/to/ludo] [extra ludo options...]     (default: the release build)
#   RUNS=3 (default)  GAME_SECONDS=12 (default)
set -euo pipefail
cd "$(dirname "$0")/.."
ludo="${1:-build/release/src/app/ludo}"
shift || true
[ -x "$ludo" ] || { echo "build the release preset first (cmake --build --preset release)"; exit 2; }
command -v jq >/dev/null || { echo "jq is needed (scripts/install-deps.sh)"; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$ludo" "$@"
fi
# A desktop session has a session bus; without one SDL starts its own through D-Bus autolaunch
# (forty milliseconds of the first frame, and a bus daemon left behind by every run).
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$0" "$ludo" "$@"
fi

runs="${RUNS:-3}"
game_seconds="${GAME_SECONDS:-12}"

now() { date +%s.%N; }
# CPU time of every thread of the process, in seconds (scheduler run time: nanosecond precision).
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.6f", s / 1e9}'; }
sleep_until() {
  local t
  t=$(awk -v s="$start" -v d="$1" -v n="$(now)" 'BEGIN{x=s+d-n; print (x>0?x:0)}')
  sleep "$t"
}
share() { awk -v a="$1" -v b="$2" -v t0="$3" -v t1="$4" 'BEGIN{printf "%.2f", (b-a)/(t1-t0)*100}'; }

one_run() {
  local work reply
  work="$(mktemp -d)"
  start=$(now)
  coproc LUDO { SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" exec "$ludo" --automation stdio \
                  --data-dir "$work/data" "$@" 2>"$work/log"; }
  local pid=$LUDO_PID
  ask() {
    echo "$1" >&"${LUDO[1]}"
    IFS= read -r reply <&"${LUDO[0]}" || reply='{"ok":false}'
  }
  # The program draws its first frame before it answers its first command.
  ask '{"cmd":"scene"}'
  local first
  first=$(awk -v s="$start" -v f="$(now)" 'BEGIN{printf "%.0f", (f-s)*1000}')

  # Start-up screen: from 0.3 s to 1.6 s after start (the lobby opens at 1.7 s).
  sleep_until 0.3; local t0 c0; t0=$(now); c0=$(cpu "$pid")
  sleep_until 1.6; local t1 c1; t1=$(now); c1=$(cpu "$pid")
  # Idle lobby: from 3 s to 8 s.
  sleep_until 3.0; local t2 c2; t2=$(now); c2=$(cpu "$pid")
  sleep_until 8.0; local t3 c3; t3=$(now); c3=$(cpu "$pid")

  # A game against the computer: green against three computer seats; this script rolls the user's
  # dice and moves a marked piece whenever the board asks, four times a second.
  local panel='LobbyCanvas/withComputerPlayerSeclectPanel/popUp/'
  ask '{"cmd":"click","path":"LobbyCanvas/LobbyView/PlayWithComputer"}'
  sleep 0.6
  ask "{\"cmd\":\"click\",\"path\":\"${panel}ColourToggles/GreenPinToggle\"}"
  ask "{\"cmd\":\"click\",\"path\":\"${panel}PlayerToggles/4playerToggle\"}"
  ask "{\"cmd\":\"click\",\"path\":\"${panel}PlayButton\"}"
  ask '{"cmd":"waitUntil","property":"scene","equals":"withComputerPlayerBoard","timeout":10}'
  [ "$(jq -r .ok <<<"$reply")" = true ] || { echo "the board did not open: $reply" >&2; return 1; }
  sleep 1
  local dice='BoardCanvas/Seats/PlayerView0/diseSpriteHolderr' layers='BoardCanvas/Board/pinLayer'
  local t4 c4 rolls=0 moves=0 end path
  t4=$(now); c4=$(cpu "$pid")
  end=$(awk -v t="$t4" -v d="$game_seconds" 'BEGIN{printf "%.3f", t+d}')
  while awk -v n="$(now)" -v e="$end" 'BEGIN{exit !(n<e)}'; do
    ask "{\"cmd\":\"get\",\"path\":\"$dice\"}"
    if [ "$(jq -r '.object.interactable // false' <<<"$reply")" = true ]; then
      ask "{\"cmd\":\"click\",\"path\":\"$dice\"}"
      [ "$(jq -r .ok <<<"$reply")" = true ] && rolls=$((rolls + 1))
    fi
    ask "{\"cmd\":\"tree\",\"path\":\"$layers\"}"
    for path in $(jq -r --arg l "$layers" '.tree.children[]? as $layer | $layer.children[]?
                    | select(.name | startswith("Green")) | "\($l)/\($layer.name)/\(.name)"' <<<"$reply"); do
      ask "{\"cmd\":\"get\",\"path\":\"$path/rotatePinBottomImage\"}"
      if [ "$(jq -r '.object.activeInHierarchy // false' <<<"$reply")" = true ]; then
        ask "{\"cmd\":\"click\",\"path\":\"$path\"}"
        [ "$(jq -r .ok <<<"$reply")" = true ] && { moves=$((moves + 1)); break; }
      fi
    done
    sleep 0.25
  done
  local t5 c5; t5=$(now); c5=$(cpu "$pid")
  local hwm; hwm=$(awk '/VmHWM/{print $2}' "/proc/$pid/status")
  ask '{"cmd":"quit"}'
  wait "$pid" 2>/dev/null || true
  local renderer
  renderer=$(grep -o 'Window: renderer [a-z]*' "$work/log" | head -1 | awk '{print $3}')
  rm -rf "$work"
  echo "$first $(share "$c0" "$c1" "$t0" "$t1") $(share "$c2" "$c3" "$t2" "$t3") $(share "$c4" "$c5" "$t4" "$t5") $hwm $rolls $moves ${renderer:-?}"
}

results=()
for ((i = 0; i < runs; i++)); do
  results+=("$(one_run "$@")")
done
printf '%s\n' "${results[@]}" | sort -n | awk -v n="$runs" '
  { f[NR]=$1; s[NR]=$2; l[NR]=$3; g[NR]=$4; m[NR]=$5; r[NR]=$6; v[NR]=$7; how=$8 }
  function median(a,   i, j, t, k) { k = 0; for (i in a) b[++k] = a[i];
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return b[int((k + 1) / 2)] }
  END {
    printf "renderer: %s; median of %d runs (user rolls / moves in the game: %s / %s)\n", how, n, median(r), median(v)
    printf "first frame:          %7.0f ms   target 100 ms   ratio %.2f\n", median(f), median(f) / 100
    printf "start-up screen:      %7.1f %%    target 10 %%     ratio %.2f\n", median(s), median(s) / 10
    printf "game vs computer:     %7.1f %%    target 20 %%     ratio %.2f\n", median(g), median(g) / 20
    printf "idle lobby:           %7.1f %%    target 2 %%      ratio %.2f\n", median(l), median(l) / 2
    printf "peak resident:        %7.1f MB   target 70 MB    ratio %.2f\n", median(m) / 1024, median(m) / 1024 / 70
  }'
