"""The Windows build's programs under Wine, inside the suite's namespace.

Wine's server creates the sockets of the programs it serves, so it must run
inside the private network namespace: a server for the prefix that was
started outside (by the unit tests) is stopped first, and a fresh one is
kept up for the whole session. Started with no output, neither it nor the
services it boots ever hold the output pipes of a program under test."""
import os
import pathlib
import shutil
import subprocess

WINE_DIRECTORY = pathlib.Path("/usr/lib/wine")  # Debian puts wine64 outside PATH
ENVIRONMENT = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def _program(name: str) -> str:
    found = shutil.which(name) or shutil.which(name, path=str(WINE_DIRECTORY))
    assert found, f"{name} is missing (apt-get install wine64)"
    return found


class Wine:
    def __init__(self, prefix: pathlib.Path):
        self.prefix = prefix
        self.wine64 = _program("wine64")
        self.wineserver = _program("wineserver")
        self._saved = {}

    @property
    def launcher(self) -> list:
        return [self.wine64]

    def start(self):
        variables = {"WINEPREFIX": str(self.prefix), **ENVIRONMENT}
        self._saved = {name: os.environ.get(name) for name in variables}
        os.environ.update(variables)
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
                 "stderr": subprocess.DEVNULL}
        subprocess.run([self.wineserver, "-k"], **quiet)
        # The server starts only in an existing folder; wineboot fills it.
        self.prefix.mkdir(parents=True, exist_ok=True)
        subprocess.run([self.wineserver, "-p"], check=True, **quiet)
        subprocess.run([self.wine64, "wineboot"], check=True, timeout=300, **quiet)

    def stop(self):
        subprocess.run([self.wineserver, "-k"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for name, value in self._saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value

    def run(self, executable: pathlib.Path, *args, cwd: pathlib.Path,
            timeout: float = 60.0) -> subprocess.CompletedProcess:
        return subprocess.run([self.wine64, str(executable), *args], cwd=cwd,
                              capture_output=True, timeout=timeout)


def windows_path(path: pathlib.Path) -> str:
    """How a program under Wine names a file of the host: drive Z: is /."""
    return "Z:" + str(path.resolve()).replace("/", "\\")
