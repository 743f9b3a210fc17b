"""Reading the replay viewer's tracks (GET /api/replay-tracks) and the
replay document they come from, for the route's and the page's tests."""
import base64
import gzip
import json
import math
from bisect import bisect_right


def rounded(value):
    """The nearest whole number, halves away from zero, as the collector rounds."""
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def decoded_track(text):
    """The samples of a player's track: [(ms, x, y)] in units of the map."""
    values, value, shift = [], 0, 0
    for byte in base64.b64decode(text, validate=True):
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            values.append(-(value + 1) // 2 if value & 1 else value // 2)
            value, shift = 0, 0
    assert len(values) % 3 == 0
    samples, at = [], (0, 0, 0)
    for i in range(0, len(values), 3):
        at = (at[0] + values[i], at[1] + values[i + 1], at[2] + values[i + 2])
        samples.append(at)
    return samples


def replay_document(response_path):
    """The decoded replay document of a saved response, and its size in bytes."""
    text = gzip.decompress(base64.b64decode(json.loads(response_path.read_bytes())["replayData"]))
    return json.loads(text), len(text)


def document_samples(document, index):
    """A player's samples in the document, in time order: [(seconds, x_cm, y_cm)]."""
    scale = document["o"]["s"]
    p = document["p"][index]["p"]
    return sorted(zip(p["t"], (x * scale for x in p["x"]), (y * scale for y in p["y"])), key=lambda s: s[0])


def place(samples, time):
    """Where samples [(time, x, y)] in time order put a player at `time`:
    straight between the two around it, the last one after the end, None
    before the first."""
    times = [s[0] for s in samples]
    if time < times[0]:
        return None
    after = bisect_right(times, time)
    if after == len(times):
        return samples[-1][1], samples[-1][2]
    a, b = samples[after - 1], samples[after]
    f = (time - a[0]) / (b[0] - a[0])
    return a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])
