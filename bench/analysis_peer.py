"""The analysis tool's algorithm in plain Python (standard library only):
the peer that `collect_landings` is compared with on the same response file.

It decodes the response (json, base64, zlib), writes the decoded document
(2-space indent, CR LF), estimates each player's landing and fits the
aircraft's line, and writes the two CSV files as the tool does, for
well-formed replays (the tool's refusals of malformed ones are left out).

    /usr/bin/python3 bench/analysis_peer.py RESPONSE_FILE OUTPUT_FOLDER
"""
import base64
import json
import math
import os
import sys
import time
import zlib

FLIGHT_SPEED_MPS = 15.0
GROUND_MEDIAN_SPEED_MPS = 8.0
GROUND_MAX_SPEED_MPS = 13.0
MIN_SECONDS_AFTER_EXIT = 12
GROUND_WINDOW_SEGMENTS = 4
GROUND_WINDOW_SECONDS = 20
VEHICLE_LEAVE = 1


def text(value):
    if isinstance(value, str):
        return value
    if value is None:
        return ""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return repr(value)
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def csv_document(rows):
    def field(value):
        value = text(value)
        if any(c in value for c in ',"\r\n'):
            return '"' + value.replace('"', '""') + '"'
        return value
    header = list(rows[0])
    lines = [",".join(header)] + [",".join(field(row[key]) for key in header) for row in rows]
    return ("\ufeff" + "".join(line + "\r\n" for line in lines)).encode("utf-8")


def decode(path):
    with open(path, "rb") as f:
        response = json.loads(f.read())
    return json.loads(zlib.decompress(base64.b64decode(response["replayData"], validate=True), 47))


def whole(value):
    return math.trunc(float(value))


def first_leave(player):
    events = player.get("v") or {}
    for when, kind in zip(events.get("t") or [], events.get("e") or []):
        if not isinstance(kind, bool) and isinstance(kind, (int, float)) and kind == VEHICLE_LEAVE:
            return whole(when)
    raise ValueError("no aircraft leave")


def positions(player, scale):
    samples = player.get("p") or {}
    return [(whole(t), float(x) * scale, float(y) * scale)
            for t, x, y in zip(samples["t"], samples["x"], samples["y"])]


def landing(points, exit_time):
    segments = []
    for i in range(1, len(points)):
        step = points[i][0] - points[i - 1][0]
        if step > 0:
            metres = math.hypot(points[i][1] - points[i - 1][1], points[i][2] - points[i - 1][2]) / 100.0
            segments.append((i, points[i][0], metres / step))
    seen_flying = False
    for k, (index, end_time, speed) in enumerate(segments):
        if end_time <= exit_time:
            continue
        if speed >= FLIGHT_SPEED_MPS:
            seen_flying = True
        if end_time < exit_time + MIN_SECONDS_AFTER_EXIT:
            continue
        if seen_flying:
            window = sorted(s[2] for s in segments[k:k + GROUND_WINDOW_SEGMENTS]
                            if s[1] - end_time <= GROUND_WINDOW_SECONDS)
            if (len(window) >= 2 and window[len(window) // 2] <= GROUND_MEDIAN_SPEED_MPS
                    and window[-1] <= GROUND_MAX_SPEED_MPS):
                return points[index], "sustained_ground_speed", "high"
    target = exit_time + 45
    best = points[0]
    for point in points:
        if abs(point[0] - target) < abs(best[0] - target):
            best = point
    return best, "time_fallback_exit_plus_45s", "low"


def map_id(replay):
    return text(replay["t"]["m"]) if "m" in replay["t"] else "unknown"


def landings(replay, match_id):
    scale = float(replay["o"]["s"])
    rows = []
    for index, player in enumerate(replay["p"]):
        info = player.get("i") or {}
        exit_time = first_leave(player)
        (when, x, y), method, confidence = landing(positions(player, scale), exit_time)
        rows.append({"match_id": match_id, "map_id": map_id(replay), "player_index": index,
                     "player_name": info.get("n", ""), "clan_tag": info.get("c", ""),
                     "team_id": info.get("t", ""), "aircraft_exit_time_s": exit_time,
                     "landing_time_s": when, "x": round(x), "y": round(y), "method": method,
                     "confidence": confidence})
    return rows


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def linear_fit(samples):
    mean_t = sum(t for t, _ in samples) / len(samples)
    mean_v = sum(v for _, v in samples) / len(samples)
    denominator = numerator = 0.0
    for t, v in samples:
        denominator += (t - mean_t) * (t - mean_t)
        numerator += (t - mean_t) * (v - mean_v)
    slope = numerator / denominator
    return mean_v - slope * mean_t, slope


def aircraft_path(replay, match_id):
    scale = float(replay["o"]["s"])
    width, height = float(int(replay["t"]["w"])), float(int(replay["t"]["h"]))
    by_second = {}
    for player in replay["p"]:
        exit_time = first_leave(player)
        for point in positions(player, scale):
            if point[0] > exit_time:
                break
            by_second.setdefault(point[0], []).append(point)
    seconds = sorted(by_second)
    x0, xs = linear_fit([(float(s), median(p[1] for p in by_second[s])) for s in seconds])
    y0, ys = linear_fit([(float(s), median(p[2] for p in by_second[s])) for s in seconds])
    at = lambda t: (t, x0 + xs * t, y0 + ys * t)
    candidates = []
    if xs != 0.0:
        candidates += [(0.0 - x0) / xs, (width - x0) / xs]
    if ys != 0.0:
        candidates += [(0.0 - y0) / ys, (height - y0) / ys]
    crossings = sorted((c for c in map(at, candidates)
                        if -1.0 <= c[1] <= width + 1.0 and -1.0 <= c[2] <= height + 1.0),
                       key=lambda c: c[0])
    start, end = crossings[0][0], crossings[-1][0]
    rows = []
    for route_index in range(101):
        t, x, y = at(start + (end - start) * (route_index / 100.0))
        rows.append({"match_id": match_id, "map_id": map_id(replay), "route_index": route_index,
                     "time_s_estimate": float("%.3f" % t), "x": round(x), "y": round(y),
                     "source": "shared_pre_leave_positions_linear_fit"})
    return rows


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: analysis_peer.py RESPONSE_FILE OUTPUT_FOLDER")
    response, folder = sys.argv[1], sys.argv[2]
    name = os.path.basename(response)
    stem = name[:name.rfind(".")] if name.rfind(".") > 0 else name
    match_id = stem if stem.startswith("match.") else "unknown"
    start = time.perf_counter()
    replay = decode(response)
    decoded = time.perf_counter()
    with open(os.path.join(folder, "replay_decoded.json"), "wb") as f:
        f.write(json.dumps(replay, indent=2, ensure_ascii=False).replace("\n", "\r\n").encode("utf-8"))
    written = time.perf_counter()
    with open(os.path.join(folder, "landings.csv"), "wb") as f:
        f.write(csv_document(landings(replay, match_id)))
    with open(os.path.join(folder, "aircraft_path.csv"), "wb") as f:
        f.write(csv_document(aircraft_path(replay, match_id)))
    done = time.perf_counter()
    print("python analysis: decode %.1f ms, decoded JSON %.1f ms, landings and path %.1f ms, "
          "whole %.1f ms" % ((decoded - start) * 1e3, (written - decoded) * 1e3,
                             (done - written) * 1e3, (done - start) * 1e3))


if __name__ == "__main__":
    main()
