"""A soak: the collector's memory, threads and descriptors over a user's hour.

It starts the built collector on an empty archive folder (or one of N archive
entries with N rank records, written as `state_bench.py` writes them) and
keeps up, side by side for the given minutes:
- the page's polling of `/api/state`, every 0.5 to 1 s;
- runs of 1 to 5 new matches with a typed nickname every few seconds,
  downloaded from the end-to-end suite's fake Bridge, each waited for;
- the page's other reads: `/api/run-outcomes`, the rank record exports, the
  page itself;
- upload tickets: the page asks for one, the outside party lists, claims and
  fetches a few exports; and the companion extension's status reads;
- a few connections opened and left idle (silent, half a request head, half
  a head then closed for writing, a finished request kept open), opened
  anew whenever the server closes one.
It samples the collector's resident memory, threads and descriptors every
10 s and prints a row a minute. Then it stops the collector, starts a fresh
one on the final archive and reads its memory after its first answer and
after a minute of the same polling: the soak's memory at its end against the
fresh start's is the figure that counts.

Exits non-zero when a run failed or the collector died.

Runs inside a private network and mount namespace (`loopback_bridge.py`;
needs root).

    /usr/bin/python3 bench/soak_bench.py [--collector PATH] [--minutes 30] [--size 0]
"""
import argparse
import collections
import json
import pathlib
import random
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import quote

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import loopback_bridge  # noqa: E402  (first: it puts tests/e2e on the path)
import fake_bridge  # noqa: E402
import raw_http  # noqa: E402
from archive_bench import state  # noqa: E402
from state_bench import DEFAULT_COLLECTOR, build_archive  # noqa: E402

NAMESPACE_FLAG = "SOAK_BENCH_NAMESPACE"
NICKNAME = "소크_수집자"
MB = 1024 * 1024
SAMPLE_EVERY = 10.0  # seconds
FRESH_POLLING = 60.0  # seconds of polling on the fresh start
RUN_LIMIT = 300.0  # seconds a run may take before it counts as failed
PAGE_READS = ("/api/run-outcomes", "/exports/collector_history.csv", "/exports/collector_records.json", "/")
EXTENSION = [("Origin", raw_http.EXTENSION_ORIGIN)]
# Idle connections: what each sends before it is left alone.
PARTIAL_HEAD = b"GET /api/state HTTP/1.1\r\nHost: " + raw_http.GOOD_HOST.encode() + b"\r\n"
IDLE_KINDS = {
    "silent": (b"", False),
    "half a head": (PARTIAL_HEAD, False),
    "half a head, then closed for writing": (PARTIAL_HEAD, True),
    "keep-alive after a reply": (PARTIAL_HEAD + b"Connection: keep-alive\r\n\r\n", False),
}


class Traffic:
    """The soak's clients, each on a thread of its own, until `stop` is set."""

    def __init__(self, bridge, first_match):
        self.bridge = bridge
        self.next_match = first_match
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.replies = collections.Counter()  # (route, status or error) -> count
        self.runs = self.matches = 0
        self.failed_runs = []
        self.idle_closed = collections.Counter()  # kind -> closed by the server

    def count(self, route, outcome):
        with self.lock:
            self.replies[(route, outcome)] += 1

    def call(self, route, send):
        """The reply of `send()`, counted under `route`; None when none came."""
        try:
            reply = send()
        except OSError as failure:
            self.count(route, type(failure).__name__)
            return None
        self.count(route, reply.status)
        return reply

    def pause(self, low, high):
        return self.stop.wait(random.uniform(low, high))

    def poll_state(self):
        while not self.pause(0.5, 1.0):
            self.call("/api/state", lambda: raw_http.get("/api/state"))

    def make_runs(self):
        while not self.pause(2.0, 6.0):
            count = random.randint(1, 5)
            ids = ["match.bench.soak.%06d" % (self.next_match + n) for n in range(count)]
            self.next_match += count
            for match_id in ids:
                self.bridge.serve(match_id, fake_bridge.replay_response(match_id, players=64))
            links = "\n".join("https://%s/ko/replay/%s" % (fake_bridge.BRIDGE_HOST, m) for m in ids)
            body = json.dumps({"links": links, "nickname": NICKNAME}, ensure_ascii=False).encode()
            reply = self.call("/api/collect", lambda: raw_http.page_post("/api/collect", body))
            outcome = self.run_end() if reply and reply.status == 200 else "refused: %r" % (reply and reply.body)
            expected = "수집 완료 · 신규 %d · 중복 0 · 실패 0" % count
            with self.lock:
                self.runs += 1
                if outcome.startswith(expected):
                    self.matches += count
                else:
                    self.failed_runs.append("%s: %s" % (ids[0], outcome))

    def run_end(self):
        deadline = time.monotonic() + RUN_LIMIT
        while time.monotonic() < deadline:
            reply = self.call("/api/state", lambda: raw_http.get("/api/state"))
            if reply and reply.status == 200 and not reply.json()["busy"]:
                return reply.json()["message"]
            if reply is None and self.stop.is_set():
                return "no reply from the collector"
            time.sleep(0.2)
        return "still busy after %d s" % RUN_LIMIT

    def read_pages(self):
        while not self.pause(3.0, 8.0):
            route = random.choice(PAGE_READS)
            self.call(route, lambda: raw_http.get(route))

    def use_tickets(self):
        """What an outside party does with a ticket the page hands it; the
        ticket is refused while a run is busy or before anything was collected."""
        while not self.pause(10.0, 20.0):
            self.call("/collector-status", lambda: raw_http.get("/collector-status", headers=EXTENSION))
            reply = self.call("/api/upload-ticket", lambda: raw_http.page_post("/api/upload-ticket"))
            if not reply or reply.status != 200:
                continue
            token = quote(reply.json()["ticket"])
            self.call("/api/ticket", lambda: raw_http.get("/api/ticket?ticket=" + token, headers=EXTENSION))
            rows = self.call("/api/claim-ticket",
                             lambda: raw_http.get("/api/claim-ticket?ticket=" + token, headers=EXTENSION))
            if not rows or rows.status != 200:
                continue
            for row in rows.json()["matches"][:3]:
                path = "/api/export?ticket=%s&match_id=%s" % (token, quote(row["match_id"]))
                self.call("/api/export", lambda: raw_http.get(path, headers=EXTENSION))

    def keep_idle(self):
        """One connection of each idle kind, opened anew once the server
        closed it."""
        idle = dict.fromkeys(IDLE_KINDS)
        while not self.stop.is_set():
            for kind, (data, close_writing) in IDLE_KINDS.items():
                connection = idle[kind]
                if connection is None:
                    idle[kind] = self.open_idle(kind, data, close_writing)
                elif select.select([connection], [], [], 0)[0] and not self.drain(connection):
                    connection.close()
                    idle[kind] = None
                    with self.lock:
                        self.idle_closed[kind] += 1
            self.stop.wait(1.0)
        for connection in filter(None, idle.values()):
            connection.close()

    def open_idle(self, kind, data, close_writing):
        try:
            connection = socket.create_connection((raw_http.HOST, raw_http.PORT), timeout=10)
            connection.sendall(data)
            if close_writing:
                connection.shutdown(socket.SHUT_WR)
        except OSError as failure:
            self.count("idle: " + kind, type(failure).__name__)
            return None
        connection.setblocking(False)
        return connection

    @staticmethod
    def drain(connection):
        """Reads what arrived; false once the server closed the connection."""
        try:
            return bool(connection.recv(65536))
        except BlockingIOError:
            return True
        except OSError:
            return False

    def start(self):
        jobs = (self.poll_state, self.make_runs, self.read_pages, self.use_tickets, self.keep_idle)
        self.threads = [threading.Thread(target=job, daemon=True) for job in jobs]
        for thread in self.threads:
            thread.start()

    def finish(self):
        self.stop.set()
        for thread in self.threads:
            thread.join()


# Resident bytes, of which anonymous (the heap; the rest is mostly the code of
# the program and its libraries, paged in as it is used), threads, descriptors.
Sample = collections.namedtuple("Sample", "rss anon threads descriptors")


def sample(pid):
    status = dict(line.split(":", 1) for line in pathlib.Path("/proc/%d/status" % pid).read_text().splitlines())
    kilobytes = lambda name: int(status[name].split()[0]) * 1024
    return Sample(kilobytes("VmRSS"), kilobytes("RssAnon"), int(status["Threads"]),
                  len(list(pathlib.Path("/proc/%d/fd" % pid).iterdir())))


def settled(pid, threads_before, limit=15.0):
    """The sample once the connections' threads have ended (or after `limit`)."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and sample(pid).threads > threads_before:
        time.sleep(0.5)
    return sample(pid)


def start_collector(executable, archive):
    process = subprocess.Popen([str(executable), "--no-open", "--no-auto", "--output", str(archive)],
                               cwd=executable.parent, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stored = state()["stored"]
    return process, stored


def stop_collector(process):
    try:
        raw_http.page_post("/api/exit")
        process.wait(timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        process.kill()
        process.wait()


def soak(process, traffic, minutes):
    """Samples every 10 s while the traffic runs; a row a minute. Returns the
    samples, or stops early when the collector died."""
    samples = []
    print("| minute | entries | runs | RSS MB | of it anonymous | peak RSS | threads | descriptors |", flush=True)
    print("|---|---|---|---|---|---|---|---|", flush=True)
    started = time.monotonic()
    end = started + minutes * 60
    next_row = started + 60
    while time.monotonic() < end:
        time.sleep(min(SAMPLE_EVERY, max(0.0, end - time.monotonic())))
        if process.poll() is not None:
            print("the collector died (exit status %d)" % process.returncode, flush=True)
            return samples, False
        samples.append(sample(process.pid))
        if time.monotonic() >= next_row or time.monotonic() >= end:
            next_row += 60
            last = samples[-1]
            print("| %.1f | %d | %d | %.1f | %.1f | %.1f | %d | %d |" % (
                (time.monotonic() - started) / 60, state()["stored"], traffic.runs, last.rss / MB,
                last.anon / MB, max(s.rss for s in samples) / MB, last.threads, last.descriptors), flush=True)
    return samples, True


def fresh_start(executable, archive):
    """Memory after the first answer and after a minute of the page's polling."""
    process, stored = start_collector(executable, archive)
    try:
        first = sample(process.pid)
        end = time.monotonic() + FRESH_POLLING
        while time.monotonic() < end:
            raw_http.get("/api/state")
            time.sleep(random.uniform(0.5, 1.0))
        return stored, first, sample(process.pid)
    finally:
        stop_collector(process)



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--collector", type=pathlib.Path, default=DEFAULT_COLLECTOR)
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--size", type=int, default=0)
    args = parser.parse_args()
    loopback_bridge.enter_namespace(NAMESPACE_FLAG)
    load_before = " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3])
    with tempfile.TemporaryDirectory(prefix="soak_bench_") as work:
        work = pathlib.Path(work)
        archive = work / "program" / "archive"
        if args.size:
            build_archive(archive, args.size)
        else:
            archive.mkdir(parents=True)
        executable = archive.parent / args.collector.name
        shutil.copy2(args.collector.resolve(), executable)
        with loopback_bridge.serving_bridge(work) as bridge:
            process, stored_at_start = start_collector(executable, archive)
            time.sleep(1.0)
            before = sample(process.pid)
            traffic = Traffic(bridge, args.size)
            traffic.start()
            try:
                samples, alive = soak(process, traffic, args.minutes)
            finally:
                traffic.finish()
            if alive:
                after = settled(process.pid, before.threads)
                stored_at_end = state()["stored"]
            stop_collector(process)
            if alive:
                fresh_stored, fresh_first, fresh_polled = fresh_start(executable, archive)
    load_after = " ".join(pathlib.Path("/proc/loadavg").read_text().split()[:3])

    print("\nload average before: %s, after: %s" % (load_before, load_after))
    print("replies (route, status or error: count): " + ", ".join(
        "%s %s: %d" % (route, outcome, n) for (route, outcome), n in sorted(traffic.replies.items(), key=str)))
    print("idle connections closed by the server: " + ", ".join(
        "%s: %d" % (kind, traffic.idle_closed[kind]) for kind in IDLE_KINDS))
    print("runs: %d (%d matches), failed: %d" % (traffic.runs, traffic.matches, len(traffic.failed_runs)))
    for failure in traffic.failed_runs[:10]:
        print("  failed run %s" % failure)
    if not alive:
        raise SystemExit(1)
    memory = lambda s: "%.1f MB (%.1f anonymous)" % (s.rss / MB, s.anon / MB)
    print("| | %g minutes from %d entries | fresh start on the final archive |" % (args.minutes, stored_at_start))
    print("|---|---|---|")
    print("| entries | %d at the end | %d |" % (stored_at_end, fresh_stored))
    print("| resident memory | start %s, peak %.1f MB, end %s | %s at its first answer, %s after a minute "
          "of polling |" % (memory(before), max(s.rss for s in samples + [before, after]) / MB, memory(after),
                            memory(fresh_first), memory(fresh_polled)))
    print("| threads at idle | %d before, %d after | |" % (before.threads, after.threads))
    print("| descriptors at idle | %d before, %d after | |" % (before.descriptors, after.descriptors))
    print("end of the soak / fresh start: x%.2f (after its minute of polling), x%.2f (at its first answer); "
          "goal at most x1.5" % (after.rss / fresh_polled.rss, after.rss / fresh_first.rss))
    if traffic.failed_runs:
        raise SystemExit(1)


if __name__ == "__main__":
    main()
