"""Shared fixtures of the end-to-end suite: the built programs, and a collector
started in a temporary program folder on the real port 8765.

The suite runs inside a private network namespace (run_in_namespace.sh), where
port 8765 belongs to the tests alone."""
import os
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import collector_process  # noqa: E402
import fake_bridge  # noqa: E402
import namespace  # noqa: E402

BUILD_DIR = pathlib.Path(os.environ.get("COLLECTOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[2] / "build" / "default"))


def pytest_configure(config):
    if not namespace.inside():
        raise pytest.UsageError("run the end-to-end suite through tests/e2e/run_in_namespace.sh "
                                "(a private network namespace keeps port 8765 to the tests)")
    # No collector under test may open a real browser window.
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        os.environ.pop(name, None)


@pytest.fixture(scope="session")
def build_dir():
    return BUILD_DIR


@pytest.fixture(scope="session")
def tool(build_dir):
    """The built analysis tool (of the Linux build, under Wine too)."""
    binary = build_dir / "collect_landings" / "collect_landings"
    assert binary.is_file(), "build the collect_landings target first: %s" % binary
    return binary


@pytest.fixture(scope="session")
def collector_executable(build_dir):
    executable = build_dir / "replay_collector" / "replay_collector"
    assert executable.is_file(), f"build the replay_collector target first ({executable})"
    return executable


@pytest.fixture
def program(collector_executable, tmp_path):
    """The collector copied into a fresh program folder, not started yet;
    killed on teardown if still running."""
    process = collector_process.CollectorProcess(collector_executable, tmp_path / "program")
    yield process
    process.kill()


@pytest.fixture
def collector(program):
    """A collector serving on 127.0.0.1:8765 from a fresh program folder."""
    return program.start()


@pytest.fixture(scope="module")
def shared_collector(collector_executable, tmp_path_factory):
    """One collector for a module of tests that only read from it."""
    process = collector_process.CollectorProcess(collector_executable,
                                                 tmp_path_factory.mktemp("shared") / "program")
    process.start()
    yield process
    process.kill()


@pytest.fixture(scope="session")
def bridge_certificates(tmp_path_factory):
    """A test CA trusted, and the Bridge host resolving to 127.0.0.1, for
    every process of the suite's namespace (bind mounts, undone at the end)."""
    folder = tmp_path_factory.mktemp("bridge")
    certificates = fake_bridge.make_certificates(folder)
    mounted = fake_bridge.install_trust(folder, certificates)
    yield certificates
    for target in mounted:
        namespace.unbind(target)


@pytest.fixture
def bridge(bridge_certificates):
    """The fake Bridge web-replay endpoint on 127.0.0.1:443."""
    server = fake_bridge.FakeBridge(bridge_certificates)
    yield server
    server.close()
