"""Starting and stopping the built collector in a program folder of its own."""
import json
import pathlib
import shutil
import signal
import socket
import subprocess
import time

import raw_http

START_TIMEOUT = 20.0


class CollectorProcess:
    """The collector executable copied into `folder` (its program folder),
    started through `launcher` when one is given (wine64 for a Windows build,
    prlimit for a smaller stack)."""

    def __init__(self, executable: pathlib.Path, folder: pathlib.Path, launcher=()):
        self.folder = folder
        folder.mkdir(parents=True, exist_ok=True)
        self.executable = folder / executable.name
        shutil.copy2(executable, self.executable)
        self.launcher = list(launcher)
        self.process = None

    def command(self, *args) -> list:
        return [*self.launcher, str(self.executable), *args]

    def run(self, *args, timeout: float = 30.0) -> subprocess.CompletedProcess:
        """Runs the program to its end (self-check, hand-off, failed start)."""
        return subprocess.run(self.command(*args), cwd=self.folder, capture_output=True,
                              timeout=timeout)

    def start(self, *args, open_page: bool = False):
        """Starts serving and returns once GET /api/state answers."""
        command = self.command(*args, *([] if open_page else ["--no-open"]))
        self.process = subprocess.Popen(command, cwd=self.folder, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                out, err = self.process.communicate()
                raise AssertionError(f"collector ended with {self.process.returncode}: {err!r}")
            try:
                if raw_http.get("/api/state").status == 200:
                    return self
            except OSError:
                time.sleep(0.05)
        raise AssertionError("collector did not answer in time")

    def state(self) -> dict:
        reply = raw_http.get("/api/state")
        assert reply.status == 200
        return reply.json()

    def exit(self, timeout: float = 10.0) -> int:
        """POST /api/exit, then waits for the process to end; returns its status."""
        reply = raw_http.page_post("/api/exit")
        assert (reply.status, reply.json()) == (200, {"ok": True})
        return self.wait(timeout)

    def interrupt(self, timeout: float = 10.0) -> int:
        self.process.send_signal(signal.SIGINT)
        return self.wait(timeout)

    def wait(self, timeout: float = 10.0) -> int:
        self.process.wait(timeout)
        return self.process.returncode

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def port_answers() -> bool:
    try:
        with socket.create_connection((raw_http.HOST, raw_http.PORT), timeout=1):
            return True
    except OSError:
        return False


def folder_snapshot(folder: pathlib.Path) -> dict:
    """Every file and folder below `folder` with its bytes and modification time."""
    snapshot = {}
    for path in sorted(folder.rglob("*")):
        stat = path.stat()
        content = path.read_bytes() if path.is_file() else None
        snapshot[str(path.relative_to(folder))] = (content, stat.st_mtime_ns)
    return snapshot


def write_json(path: pathlib.Path, value) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, ensure_ascii=False, indent=2), encoding="utf-8")
