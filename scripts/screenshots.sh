#!/usr/bin/env bash
# Writes a picture of every scene to docs/screens/ (or the folder given), from the window build run
# on a virtual X server and driven through the automation driver.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screens}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target ludo test_scenes
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
{
  echo '{"cmd":"advance","seconds":0.8}'
  echo "{\"cmd\":\"screenshot\",\"file\":\"$out/SplashScreen.png\"}"
  for scene in LobbyScene Board LocalPlayerBoard withComputerPlayerBoard; do
    echo "{\"cmd\":\"load\",\"scene\":\"$scene\"}"
    echo '{"cmd":"advance","seconds":1.0}'
    echo "{\"cmd\":\"screenshot\",\"file\":\"$out/$scene.png\"}"
  done
  echo '{"cmd":"quit"}'
} | SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$data/config" xvfb-run -a -s "-screen 0 1280x1024x24" \
    build/release/src/app/ludo --automation stdio --data-dir "$data" 2>/dev/null | grep -v '"ok":true' || true
# The lobby in each language of the language file: the choice is stored by one run, shown by the next.
for language in English Hindi Gujarati Punjabi; do
  lower="$(echo "$language" | tr '[:upper:]' '[:lower:]')"
  {
    echo '{"cmd":"waitUntil","property":"scene","equals":"LobbyScene","timeout":10}'
    echo "{\"cmd\":\"prefs\",\"op\":\"set\",\"key\":\"_language\",\"type\":\"string\",\"value\":\"$language\"}"
    echo '{"cmd":"quit"}'
  } | XDG_CONFIG_HOME="$data/config" build/release/src/app/ludo --headless --automation stdio --data-dir "$data" \
      2>/dev/null | grep -v '"ok":true' || true
  {
    echo '{"cmd":"waitUntil","property":"scene","equals":"LobbyScene","timeout":10}'
    sleep 2
    echo "{\"cmd\":\"screenshot\",\"file\":\"$out/lobby-language-$lower.png\"}"
    echo '{"cmd":"quit"}'
  } | SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$data/config" xvfb-run -a -s "-screen 0 1280x1024x24" \
      build/release/src/app/ludo --automation stdio --data-dir "$data" 2>/dev/null | grep -v '"ok":true' || true
done
# The board in its four turns and the lobby's panels, set up by the screens' own operations.
LUDO_SCREENSHOT_DIR="$out" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
    build/release/tests/test_scenes --gtest_filter='BoardScreenshot*:LobbySceneScreenshot*:MatchScreenshot*:AccountScreenshot*:ProfileKycScreenshot*' >/dev/null
ls -1 "$out"
