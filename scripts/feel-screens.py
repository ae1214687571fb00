#!/usr/bin/env python3
"""Pictures of a new player's first minutes, from the window build driven through the automation
driver: the lobby, the pass-and-play set-up, a game against the computer at the user's turn, a strip of
frames of the user's dice roll, and the board once pieces are out.

    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/feel-screens.py build/debug/src/app/ludo docs/screens after
"""
import json
import os
import subprocess
import sys
import tempfile

ludo, out, tag = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
data = tempfile.mkdtemp()
env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=os.path.join(data, "config"))
p = subprocess.Popen([ludo, "--automation", "stdio", "--data-dir", data], stdin=subprocess.PIPE,
                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)


def ask(**cmd):
    p.stdin.write(json.dumps(cmd) + "\n")
    p.stdin.flush()
    return json.loads(p.stdout.readline())


def shot(name):
    ask(cmd="screenshot", file=os.path.join(out, f"feel-{name}-{tag}.png"))


def get(path):
    return ask(cmd="get", path=path).get("object", {})


LOBBY = "LobbyCanvas/"
BOARD = "BoardCanvas/"
ask(cmd="waitUntil", property="scene", equals="LobbyScene", timeout=15)
ask(cmd="advance", seconds=1.0)
shot("lobby")
# A button whose screen this build does not hold says so.
if ask(cmd="click", path=LOBBY + "LobbyView/BottomBar/DailyBonus").get("ok"):
    ask(cmd="advance", seconds=0.6)
    shot("missing-screen")
    ask(cmd="click", path=LOBBY + "MessageView/popUp/Close")
    ask(cmd="advance", seconds=0.5)
ask(cmd="click", path=LOBBY + "LobbyView/PassAndPlay")
ask(cmd="advance", seconds=0.6)
ask(cmd="click", path=LOBBY + "localPlayerSeclectPanel/popUp/NextButton")
ask(cmd="advance", seconds=0.8)
shot("names-setup")
ask(cmd="key", name="back")
ask(cmd="advance", seconds=0.6)
ask(cmd="load", scene="LobbyScene")
ask(cmd="advance", seconds=0.5)
ask(cmd="click", path=LOBBY + "LobbyView/PlayWithComputer")
ask(cmd="advance", seconds=0.6)
panel = LOBBY + "withComputerPlayerSeclectPanel/popUp/"
ask(cmd="click", path=panel + "PlayerToggles/4playerToggle")
ask(cmd="click", path=panel + "PlayButton")
ask(cmd="waitUntil", property="scene", equals="withComputerPlayerBoard", timeout=10)
dice = BOARD + "Seats/PlayerView0/diseSpriteHolderr"
ask(cmd="waitUntil", path=dice, property="interactable", equals=True, timeout=20)
# Half a blink later the seat whose turn it is sits at its dimmest.
ask(cmd="advance", seconds=0.5)
shot("turn")
ask(cmd="click", path=dice)
for i in range(6):
    shot(f"dice-{i}")
    ask(cmd="advance", seconds=0.1)
# Play on for a while so that pieces come out of the yards.
for _ in range(40):
    r = ask(cmd="waitUntil", path=dice, property="interactable", equals=True, timeout=8)
    if not r.get("ok"):
        break
    ask(cmd="click", path=dice)
    ask(cmd="advance", seconds=1.4)
    tree = ask(cmd="tree", path=BOARD + "Board/pinLayer").get("tree", {})
    for layer in tree.get("children", []):
        for piece in layer.get("children", []):
            path = BOARD + "Board/pinLayer/" + layer["name"] + "/" + piece["name"]
            if piece["name"].startswith("Red") and get(path + "/rotatePinBottomImage").get("activeInHierarchy"):
                ask(cmd="click", path=path)
                break
shot("pieces")
ask(cmd="click", path=BOARD + "TopBar/infoButton")
ask(cmd="advance", seconds=0.6)
shot("info")
ask(cmd="quit")
p.wait(timeout=20)
