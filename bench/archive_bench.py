"""A lifetime archive: archiving, start-up and memory, empty against big.

For an empty archive folder and one of N archive entries with N rank records
(written as `state_bench.py` writes them), one after the other in the same
run, it starts the built collector, measures the time to its first answer
and its resident memory, then archives new matches one by one, each a run of
one pasted link with a typed nickname, downloaded from a local fake Bridge
(`tests/e2e/fake_bridge.py`), and measures each match's wall time (from the
request to the end of its run, the page's polling included) and the
collector's CPU time. Python's `json.load` of the same two files is the
start-up peer. It prints the figures and the ratios big/empty.

Runs inside a private network and mount namespace (re-executes itself
through `unshare --net --mount`, so it needs root): the fake Bridge takes
127.0.0.1:443 under the collector's Bridge host name, which resolves there
by a bind-mounted hosts file, with a test CA in a bind-mounted bundle.

    /usr/bin/python3 bench/archive_bench.py [--collector PATH] [--size 20000]
                                           [--matches 20]
"""
import argparse
import functools
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
sys.path.insert(0, str(HERE.parent / "tests" / "e2e" / "wine"))
sys.path.insert(0, str(HERE))

import fake_bridge  # noqa: E402
import loopback_bridge  # noqa: E402
import raw_http  # noqa: E402
from wine import Wine, windows_path  # noqa: E402
from state_bench import DEFAULT_COLLECTOR, build_archive, cpu_seconds  # noqa: E402

DEFAULT_WINDOWS_BUILD = HERE.parent / "build" / "windows"

# A big archive's commit may hold the collector for seconds on a loaded
# machine: the replies are waited for as long as that takes.
raw_http.exchange = functools.partial(raw_http.exchange, timeout=600.0)
NAMESPACE_FLAG = "ARCHIVE_BENCH_NAMESPACE"
FILES = ("collector_index.json", "collector_records.json")
# What a match with a typed nickname rewrites whole.
REWRITTEN = FILES + ("collector_history.csv",)
NICKNAME = "벤치_수집자"
PEER = ("import json, sys, time\n"
        "start = time.perf_counter()\n"
        "for name in sys.argv[1:]:\n"
        "    with open(name, 'rb') as f:\n"
        "        json.load(f)\n"
        "print(time.perf_counter() - start)\n")


def rss_bytes(pid):
    for line in pathlib.Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
    raise SystemExit("no VmRSS for %d" % pid)


def state(limit=600.0):
    deadline = time.monotonic() + limit
    while True:
        try:
            return raw_http.get("/api/state").json()
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.005)


def port_closed(limit=60.0):
    """Waits until nothing answers: the next start must find the port free."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            raw_http.get("/api/state")
        except OSError:
            return
        time.sleep(0.05)
    raise SystemExit("the port stayed taken")


def wait_for_end(limit=120.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        snapshot = raw_http.get("/api/state").json()
        if not snapshot["busy"]:
            return snapshot
        time.sleep(0.02)
    raise SystemExit("the run did not end")


def python_load_seconds(archive):
    files = [str(archive / name) for name in FILES if (archive / name).exists()]
    if not files:
        return 0.0
    result = subprocess.run([sys.executable, "-c", PEER, *files], capture_output=True, text=True,
                            check=True)
    return float(result.stdout)


def disk_seconds(archive, repeats=3):
    """The disk's own time to replace the files a match rewrites.

    Each file of the archive that a commit rewrites whole is written anew
    beside itself, flushed, renamed over a copy and the folder flushed, as the
    collector's atomic write does: the floor under a big archive's commits.
    """
    times = []
    for _ in range(repeats):
        took = 0.0
        for name in REWRITTEN:
            source = archive / name
            if not source.exists():
                continue
            data = source.read_bytes()
            temp, target = archive / (name + ".floor.tmp"), archive / (name + ".floor")
            begun = time.perf_counter()
            with open(temp, "wb") as f:
                f.write(data)
                f.flush()
                os.fsync(f.fileno())
            os.replace(temp, target)
            folder = os.open(archive, os.O_RDONLY | os.O_DIRECTORY)
            try:
                os.fsync(folder)
            finally:
                os.close(folder)
            took += time.perf_counter() - begun
            target.unlink()
        times.append(took)
    return sorted(times)[len(times) // 2]


def windows_startup(windows_build, archive, repeats=3):
    """The Windows build's start-up to its first answer under Wine, on
    `archive` (the best of a few, Wine's own start included)."""
    wine = Wine(windows_build / "wine")
    wine.start()
    try:
        executable = windows_build / "replay_collector" / "replay_collector.exe"
        program = archive.parent / "windows_program"
        program.mkdir(exist_ok=True)
        times = []
        for _ in range(repeats):
            started = time.monotonic()
            process = subprocess.Popen(
                [wine.wine64, str(executable), "--no-open", "--no-auto", "--output",
                 windows_path(archive)], cwd=program, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                state()
                times.append(time.monotonic() - started)
            finally:
                process.kill()
                process.wait()
            port_closed()
        return min(times)
    finally:
        wine.stop()


def measure(collector, archive, bridge, first_match, matches):
    """Start-up, memory, and `matches` archived matches on `archive`."""
    program = archive.parent
    executable = program / collector.name
    shutil.copy2(collector, executable)
    file_bytes = sum((archive / name).stat().st_size for name in FILES if (archive / name).exists())
    peer = python_load_seconds(archive)
    started = time.monotonic()
    process = subprocess.Popen([str(executable), "--no-open", "--no-auto", "--output", str(archive)],
                               cwd=program, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        state()
        startup = time.monotonic() - started
        rss_start = rss_bytes(process.pid)
        walls, cpus = [], []
        for n in range(first_match, first_match + matches):
            match_id = "match.bench.archive.%06d" % n
            bridge.serve(match_id, fake_bridge.replay_response(match_id, players=64))
            cpu_before = cpu_seconds(process.pid)
            begun = time.monotonic()
            body = json.dumps({"links": match_id, "nickname": NICKNAME}, ensure_ascii=False)
            reply = raw_http.page_post("/api/collect", body.encode())
            if reply.status != 200:
                raise SystemExit("collect refused: %s" % reply.json())
            end = wait_for_end()
            walls.append(time.monotonic() - begun)
            cpus.append(cpu_seconds(process.pid) - cpu_before)
            if not end["message"].startswith("수집 완료 · 신규 1"):
                raise SystemExit("the run of %s ended with: %s" % (match_id, end["message"]))
        rss_end = rss_bytes(process.pid)
        stored = state()["stored"]
    finally:
        process.kill()
        process.wait()
    return {
        "file_bytes": file_bytes, "peer": peer, "startup": startup, "rss_start": rss_start,
        "rss_end": rss_end, "wall": sum(walls) / len(walls), "cpu": sum(cpus) / len(cpus),
        "stored": stored, "disk": disk_seconds(archive),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--collector", type=pathlib.Path, default=DEFAULT_COLLECTOR)
    parser.add_argument("--size", type=int, default=20000)
    parser.add_argument("--matches", type=int, default=20)
    parser.add_argument("--windows-build", type=pathlib.Path, default=DEFAULT_WINDOWS_BUILD,
                        help="also time the Windows build's start-up under Wine, where built there")
    args = parser.parse_args()
    loopback_bridge.enter_namespace(NAMESPACE_FLAG)
    windows = (args.windows_build / "replay_collector" / "replay_collector.exe").is_file()
    print("load average before: %s" % " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]))
    with tempfile.TemporaryDirectory(prefix="archive_bench_") as work:
        work = pathlib.Path(work)
        with loopback_bridge.serving_bridge(work) as bridge:
            results = {}
            for name, size in (("empty", 0), ("big", args.size)):
                archive = work / name / "archive"
                if size:
                    build_archive(archive, size)
                else:
                    archive.mkdir(parents=True)
                results[name] = measure(args.collector.resolve(), archive, bridge, size, args.matches)
                if windows:
                    results[name]["windows_startup"] = windows_startup(args.windows_build.resolve(),
                                                                       archive)
    print("load average after: %s" % " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]))
    empty, big = results["empty"], results["big"]
    mb = 1024 * 1024
    print("| | empty archive | %d + %d | ratio |" % (args.size, args.size))
    print("|---|---|---|---|")
    print("| wall time per archived match | %.0f ms | %.0f ms | x%.2f |" %
          (empty["wall"] * 1000, big["wall"] * 1000, big["wall"] / empty["wall"]))
    print("| the disk's own time to replace the files a match rewrites | %.0f ms | %.0f ms | |" %
          (empty["disk"] * 1000, big["disk"] * 1000))
    print("| wall time per archived match beyond the disk's | %.0f ms | %.0f ms | x%.2f |" %
          ((empty["wall"] - empty["disk"]) * 1000, (big["wall"] - big["disk"]) * 1000,
           (big["wall"] - big["disk"]) / (empty["wall"] - empty["disk"])))
    print("| collector CPU per archived match | %.0f ms | %.0f ms | x%.2f |" %
          (empty["cpu"] * 1000, big["cpu"] * 1000, big["cpu"] / empty["cpu"]))
    print("| start-up to the first answer | %.3f s | %.3f s | Python's json.load of the two files: %.3f s (x%.2f) |" %
          (empty["startup"], big["startup"], big["peer"], big["startup"] / big["peer"]))
    if windows:
        print("| start-up to the first answer, the Windows build under Wine | %.3f s | %.3f s | x%.2f json.load |" %
              (empty["windows_startup"], big["windows_startup"], big["windows_startup"] / big["peer"]))
    print("| resident memory after start | %.1f MB | %.1f MB | %.2fx the two files' %.1f MB |" %
          (empty["rss_start"] / mb, big["rss_start"] / mb, big["rss_start"] / big["file_bytes"],
           big["file_bytes"] / mb))
    print("| resident memory after the %d matches | %.1f MB | %.1f MB | growth x%.2f |" %
          (args.matches, empty["rss_end"] / mb, big["rss_end"] / mb, big["rss_end"] / big["rss_start"]))
    print("archived: %d and %d entries at the end" % (empty["stored"], big["stored"]))


if __name__ == "__main__":
    main()
