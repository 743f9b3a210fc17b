"""Replay responses for the end-to-end tests of the analysis tool."""
import base64
import gzip
import json
import subprocess

OUTPUTS = ("replay_decoded.json", "landings.csv", "aircraft_path.csv")
# Without these the outputs would go to the folder of the built tool.
LOCAL_OUTPUTS = ["--decoded", OUTPUTS[0], "--csv", OUTPUTS[1], "--aircraft-csv", OUTPUTS[2]]


def make_player(positions, exit_time, info=None):
    """A player on `positions` [(t, x, y)] who leaves the aircraft at exit_time."""
    player = {} if info is None else {"i": info}
    player["p"] = {"t": [p[0] for p in positions], "x": [p[1] for p in positions], "y": [p[2] for p in positions]}
    player["v"] = {"t": [exit_time - 60, exit_time], "e": [0, 1]}
    return player


def make_replay(players, scale=1, width=100000, height=100000, map_id="Erangel_Main"):
    match = {} if map_id is None else {"m": map_id}
    match.update({"w": width, "h": height})
    return {"o": {"v": "v2", "s": scale}, "m": {}, "t": match, "p": players}


def five_player_replay(map_id="Erangel_Main"):
    """Five players on the aircraft line x = 1000 (t - 10) until they jump at 40;
    players 0 and 2 then fall fast and walk (landing at 53), the others only drift."""
    aircraft = [(20, 10000, 50000), (30, 20000, 50000), (40, 30000, 50000)]
    lands = [(41, 30000, 52000), (53, 30000, 54200), (54, 30000, 54400)]
    drifts = [(60, 30000, 50100), (100, 30000, 50200)]
    players = [make_player(aircraft + (lands if i in (0, 2) else drifts), 40, {"n": "선수%d" % i, "t": i // 2})
               for i in range(5)]
    return make_replay(players, map_id=map_id)


def response_text(document):
    """A replay response; `document` is a JSON value or the document's exact text."""
    text = document if isinstance(document, str) else json.dumps(document, ensure_ascii=False)
    data = base64.b64encode(gzip.compress(text.encode("utf-8"), compresslevel=6)).decode("ascii")
    return json.dumps({"note": "test", "replayData": data})


def run_tool(binary, args, cwd):
    result = subprocess.run([str(binary)] + [str(a) for a in args], cwd=cwd, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def read_csv_rows(path):
    """Rows of a tool CSV, after checking the BOM and the CR LF line ends."""
    data = path.read_bytes()
    assert data.startswith(b"\xef\xbb\xbf")
    lines = data[3:].decode("utf-8").split("\r\n")
    assert lines[-1] == ""
    return [line.split(",") for line in lines[:-1]]
