"""Fixtures of the Windows build's end-to-end cases under Wine. They run only
when COLLECTOR_WINDOWS_BUILD_DIR names a Windows build (tools/test_windows.sh
sets it); the Linux suite passes this folder over."""
import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from collector_process import CollectorProcess  # noqa: E402
from wine import Wine  # noqa: E402

WINDOWS_BUILD = os.environ.get("COLLECTOR_WINDOWS_BUILD_DIR")
if not WINDOWS_BUILD:
    collect_ignore_glob = ["test_*.py"]


@pytest.fixture(scope="session")
def windows_build_dir():
    return pathlib.Path(WINDOWS_BUILD)


@pytest.fixture(scope="session", autouse=True)
def wine(windows_build_dir):
    """One Wine server inside the namespace for the session, in the prefix of
    the build's unit tests."""
    session = Wine(windows_build_dir / "wine")
    session.start()
    yield session
    session.stop()


@pytest.fixture(scope="session")
def collector_executable(windows_build_dir):
    executable = windows_build_dir / "replay_collector" / "replay_collector.exe"
    assert executable.is_file(), f"build the windows preset first ({executable})"
    return executable


@pytest.fixture
def program(collector_executable, tmp_path, wine):
    """The Windows collector in a fresh program folder, started under Wine."""
    process = CollectorProcess(collector_executable, tmp_path / "program", launcher=wine.launcher)
    yield process
    process.kill()
