"""GET /api/state on a big archive: the collector next to a Python peer.

For each size N it builds an archive folder of N archive entries and N rank
records, starts the built collector on it and the standard-library peer
(`state_peer.py`) on the same files, checks that both answer the same bytes,
then loads each with ApacheBench (`ab`, Debian's apache2-utils) at 1 and at 8
concurrent clients, one after the other in the same run. Besides ab's request
rate it reports each server's CPU time per request, read from /proc before and
after the load: on a shared machine that figure holds while wall times wander.

Runs inside a private network namespace (re-executes itself through
`unshare --net`, so it needs root), where the collector can bind its fixed
port 127.0.0.1:8765 whatever runs on the machine.

    /usr/bin/python3 bench/state_bench.py [--collector PATH] [--sizes 10000 20000]
                                         [--requests 2000] [--concurrency 1 8]
"""
import argparse
import hashlib
import json
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_COLLECTOR = HERE.parent / "build" / "default" / "replay_collector" / "replay_collector"
COLLECTOR_PORT = 8765
PEER_PORT = 8766
ACCOUNTS = 50
MAPS = [("Baltic_Main", "에란겔"), ("Desert_Main", "미라마"), ("Savage_Main", "사녹"),
        ("Tiger_Main", "태이고"), ("Neon_Main", "론도")]
TIERS = ["Bronze", "Silver", "Gold", "Platinum", "Diamond", "Master"]


def timestamp(rng):
    return "2024-%02d-%02dT%02d:%02d:%02d+00:00" % (rng.randint(1, 12), rng.randint(1, 28),
                                                    rng.randint(0, 23), rng.randint(0, 59),
                                                    rng.randint(0, 59))


def rank(rng):
    return {"tier": rng.choice(TIERS), "subTier": str(rng.randint(1, 5))}


def rank_record(rng, account, match_id, map_id):
    before, after = rng.randint(1000, 3000), rng.randint(1000, 3000)
    return {
        "nickname": "수집자_%02d" % account,
        "provider": "steam",
        "profile_hash": hashlib.sha256(b"account %d" % account).hexdigest(),
        "identity_source": "bridge_profile",
        "match_id": match_id,
        "collected_at": timestamp(rng),
        "last_collected_at": timestamp(rng),
        "rank_source": "bridge_authenticated_match_list",
        "rank_status": "recorded",
        "rank_before": rank(rng),
        "rank_after": rank(rng),
        "rp_before": before,
        "rp_after": after,
        "rp_change": after - before,
        # Some records come without a start time and sort last.
        "start_time": None if rng.random() < 0.05 else "2024-%02d-%02dT%02d:%02d:%02d.000Z" % (
            rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23), rng.randint(0, 59),
            rng.randint(0, 59)),
        "map_id": map_id,
        "game_mode": "squad-fpp",
        "placement_match": False,
        "final_placement_match": False,
    }


def build_archive(folder, size):
    """N archive entries, each with the one rank record of its match."""
    rng = random.Random(size)
    entries, records = {}, {}
    for n in range(size):
        match_id = "match.bro.official.pc-2018-28.steam.squad-fpp.as.2024.%06d.%s" % (
            n, hashlib.md5(b"%d" % n).hexdigest())
        map_id, map_name = rng.choice(MAPS)
        record = rank_record(rng, rng.randrange(ACCOUNTS), match_id, map_id)
        key = hashlib.sha256(("steam|%s|%s" % (record["profile_hash"], match_id)).encode()).hexdigest()
        records[key] = record
        stem = "replay_%020x" % n
        entries[match_id] = {
            "match_id": match_id, "file": stem + ".json", "map_id": map_id, "players": rng.randint(60, 100),
            "map_name": map_name, "saved_at": timestamp(rng),
            "sha256": hashlib.sha256(match_id.encode()).hexdigest(),
            "collectors": [record], "metadata_file": stem + ".metadata.json",
            "upload_file": stem + ".upload.json",
        }
    folder.mkdir(parents=True)
    file_text = lambda value: json.dumps(value, ensure_ascii=False, indent=2)
    (folder / "collector_index.json").write_bytes(
        file_text({"version": 2, "matches": entries}).replace("\n", "\r\n").encode("utf-8"))
    (folder / "collector_records.json").write_bytes(
        file_text({"version": 1, "records": records}).encode("utf-8"))


def get(port):
    with urllib.request.urlopen("http://127.0.0.1:%d/api/state" % port, timeout=30) as reply:
        return reply.read()


def wait_until_serving(port, process):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise SystemExit("server on port %d ended with %d" % (port, process.returncode))
        try:
            return get(port)
        except OSError:
            time.sleep(0.05)
    raise SystemExit("server on port %d did not answer" % port)


def cpu_seconds(pid):
    """User plus system time of the process, all its threads."""
    fields = pathlib.Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def load(port, pid, requests, concurrency):
    before = cpu_seconds(pid)
    result = subprocess.run(["ab", "-q", "-n", str(requests), "-c", str(concurrency),
                             "http://127.0.0.1:%d/api/state" % port],
                            capture_output=True, text=True, check=True)
    cpu = cpu_seconds(pid) - before
    rate = float(re.search(r"Requests per second:\s+([\d.]+)", result.stdout).group(1))
    failed = int(re.search(r"Failed requests:\s+(\d+)", result.stdout).group(1))
    if failed:
        raise SystemExit("ab reports %d failed requests on port %d" % (failed, port))
    return rate, cpu / requests * 1000


def project_version():
    """The collector's version, as the top-level CMakeLists names it."""
    text = (HERE.parent / "CMakeLists.txt").read_text()
    return re.search(r"project\(\S+ VERSION ([\d.]+)", text).group(1)


def measure(collector, size, requests, concurrencies, work):
    program = work / ("program_%d" % size)
    program.mkdir()
    archive = program / "archive"
    build_archive(archive, size)
    executable = program / collector.name
    shutil.copy2(collector, executable)
    servers = {
        "collector": subprocess.Popen([str(executable), "--no-open", "--no-auto", "--output", str(archive)],
                                      cwd=program, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
        "python peer": subprocess.Popen([sys.executable, str(HERE / "state_peer.py"), str(archive),
                                         str(program), str(PEER_PORT), project_version()],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
    }
    ports = {"collector": COLLECTOR_PORT, "python peer": PEER_PORT}
    try:
        replies = {name: wait_until_serving(ports[name], servers[name]) for name in servers}
        if replies["collector"] != replies["python peer"]:
            raise SystemExit("the two snapshots differ at N = %d" % size)
        print("N = %d: reply %d bytes, identical from both servers" % (size, len(replies["collector"])))
        rows = []
        for concurrency in concurrencies:
            for name in servers:
                load(ports[name], servers[name].pid, max(50, requests // 10), concurrency)  # warm-up
                rate, cpu_ms = load(ports[name], servers[name].pid, requests, concurrency)
                rows.append((name, concurrency, rate, cpu_ms))
                print("  %-11s c=%d  %9.1f requests/s  %7.3f ms CPU per request" % (name, concurrency, rate, cpu_ms),
                      flush=True)
        return rows
    finally:
        for process in servers.values():
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--collector", type=pathlib.Path, default=DEFAULT_COLLECTOR)
    parser.add_argument("--sizes", type=int, nargs="+", default=[10000, 20000])
    parser.add_argument("--requests", type=int, default=2000)
    parser.add_argument("--concurrency", type=int, nargs="+", default=[1, 8])
    args = parser.parse_args()
    if os.environ.get("STATE_BENCH_NAMESPACE") != "1":
        if os.geteuid() != 0:
            raise SystemExit("needs root for a private network namespace (unshare --net)")
        os.execvp("unshare", ["unshare", "--net", "env", "STATE_BENCH_NAMESPACE=1", sys.executable,
                              *sys.argv])
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    print("load average before: %s" % " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]))
    results = {}
    with tempfile.TemporaryDirectory(prefix="state_bench_") as work:
        for size in args.sizes:
            results[size] = measure(args.collector.resolve(), size, args.requests, args.concurrency,
                                    pathlib.Path(work))
    print("load average after: %s" % " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3]))
    for size, rows in results.items():
        by = {(name, c): (rate, cpu) for name, c, rate, cpu in rows}
        for c in args.concurrency:
            ours, peer = by[("collector", c)], by[("python peer", c)]
            print("N = %d, c=%d: collector/peer request rate %.1fx, CPU per request %.1fx less" %
                  (size, c, ours[0] / peer[0], peer[1] / ours[1]))
    if len(args.sizes) >= 2:
        first, last = args.sizes[0], args.sizes[-1]
        for c in args.concurrency:
            cpu = lambda size: {(n, cc): v for n, cc, *v in results[size]}[("collector", c)][1]
            print("collector CPU per request, N = %d over N = %d, c=%d: %.2fx" %
                  (last, first, c, cpu(last) / cpu(first)))


if __name__ == "__main__":
    main()
