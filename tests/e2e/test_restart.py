"""A collector can start again right after the previous one ended, while a
second collector next to a live one still cannot take the port."""
import errno
import socket

import pytest

import raw_http
from collector_process import CollectorProcess, port_answers


def test_restart_right_after_exit_serves(collector, collector_executable):
    for _ in range(5):
        assert raw_http.get("/api/state").status == 200
    assert raw_http.get("/").status == 200
    assert collector.exit() == 0
    # The connections the server closed now linger in TIME_WAIT on the port:
    # a listener without the address-reuse option cannot bind it.
    with socket.socket() as plain:
        with pytest.raises(OSError) as refused:
            plain.bind((raw_http.HOST, raw_http.PORT))
        assert refused.value.errno == errno.EADDRINUSE
    collector.start()
    assert collector.state()["phase"] == "ready"
    assert collector.exit() == 0


def test_second_instance_hands_off_to_the_live_one(collector, collector_executable, tmp_path):
    second = CollectorProcess(collector_executable, tmp_path / "second")
    result = second.run("--no-open")
    assert result.returncode == 0
    assert collector.process.poll() is None
    assert collector.state()["folder"] == str(collector.folder / "리플레이_보관")
    assert collector.exit() == 0
    assert not port_answers()
