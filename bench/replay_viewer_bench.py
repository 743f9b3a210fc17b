"""The replay viewer on the maximal response: GET /api/replay-tracks and the
page's playback.

Writes the maximal response (`replay_payload_bench --generate`: 100 players,
a document of just under 20,000,000 bytes) into an archive folder as the
collector keeps it, starts the built collector on it and times the route
(median of --requests replies) and the reply's size against the decoded
document's; then opens the collector page in headless Chromium at 1280x800
(`replay_viewer_page.mjs`), opens the viewer, plays at x32 and reports the
frames per second and the page's JS heap.

Runs inside a private network namespace (re-executes itself through
`unshare --net`, so it needs root), where the collector can bind its fixed
port 127.0.0.1:8765 whatever runs on the machine.

    /usr/bin/python3 bench/replay_viewer_bench.py [--build build/default] [--requests 5]
"""
import argparse
import base64
import gzip
import hashlib
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
MATCH_ID = "match.bench.viewer"
BASE = "http://127.0.0.1:8765"


def build_archive(folder, response):
    folder.mkdir(parents=True)
    name = "replay_bench.json"
    (folder / name).write_bytes(response)
    entry = {"match_id": MATCH_ID, "file": name, "map_id": "Baltic_Main", "players": 100,
             "map_name": "에란겔", "saved_at": "2026-12-18T00:00:00+00:00",
             "sha256": hashlib.sha256(response).hexdigest()}
    text = json.dumps({"version": 2, "matches": {MATCH_ID: entry}}, ensure_ascii=False, indent=2)
    (folder / "collector_index.json").write_bytes(text.replace("\n", "\r\n").encode("utf-8"))


def get(path):
    with urllib.request.urlopen(BASE + path, timeout=60) as reply:
        return reply.read()


def wait_until_serving(process):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise SystemExit("the collector ended with %d" % process.returncode)
        try:
            return get("/api/state")
        except OSError:
            time.sleep(0.05)
    raise SystemExit("the collector did not answer")


def cpu_seconds(pid):
    """User plus system time of the process, all its threads."""
    fields = pathlib.Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build" / "default")
    parser.add_argument("--requests", type=int, default=5)
    args = parser.parse_args()
    if os.environ.get("VIEWER_BENCH_NAMESPACE") != "1":
        if os.geteuid() != 0:
            raise SystemExit("needs root for a private network namespace (unshare --net)")
        os.execvp("unshare", ["unshare", "--net", "env", "VIEWER_BENCH_NAMESPACE=1", sys.executable, *sys.argv])
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    build = args.build.resolve()
    print("load average before: %s" % " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]))
    with tempfile.TemporaryDirectory(prefix="viewer_bench_") as work:
        work = pathlib.Path(work)
        response_path = work / "response.json"
        subprocess.run([str(build / "bench" / "replay_payload_bench"), "--generate", str(response_path)], check=True)
        response = response_path.read_bytes()
        decoded = len(gzip.decompress(base64.b64decode(json.loads(response)["replayData"])))
        program = work / "program"
        program.mkdir()
        build_archive(program / "archive", response)
        executable = program / "replay_collector"
        shutil.copy2(build / "replay_collector" / "replay_collector", executable)
        collector = subprocess.Popen([str(executable), "--no-open", "--no-auto", "--output", str(program / "archive")],
                                     cwd=program, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until_serving(collector)
            path = "/api/replay-tracks?match_id=" + MATCH_ID
            times, reply = [], b""
            cpu_before = cpu_seconds(collector.pid)
            for _ in range(args.requests):
                start = time.perf_counter()
                reply = get(path)
                times.append(time.perf_counter() - start)
            cpu = (cpu_seconds(collector.pid) - cpu_before) / args.requests
            tracks = json.loads(reply)
            samples = sum(p["samples"] for p in tracks["players"])
            print("response %d bytes, decoded document %d bytes, %d players" % (len(response), decoded,
                                                                               len(tracks["players"])))
            print("route: median %.3f s (min %.3f, max %.3f, %d requests), %.3f s CPU per request" % (
                statistics.median(times), min(times), max(times), len(times), cpu))
            print("reply: %d bytes = %.3f of the decoded document, %d samples kept" % (
                len(reply), len(reply) / decoded, samples))
            page = subprocess.run(["node", str(HERE / "replay_viewer_page.mjs"), BASE, MATCH_ID],
                                  cwd=ROOT / "tests" / "ui", capture_output=True, text=True, timeout=300)
            sys.stdout.write(page.stdout + page.stderr)
            if page.returncode != 0:
                raise SystemExit("the page measurement failed")
        finally:
            collector.kill()
            collector.wait()
    print("load average after: %s" % " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]))


if __name__ == "__main__":
    main()
