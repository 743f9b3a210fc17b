"""Browser scenarios of the collector page against the stand-in collector.

The stand-in (tests/ui/fake_collector.py) answers every route with the
collector's shapes and messages and can simulate slow downloads, a short scan
window and an enabled automatic upload, so these scenarios cover the whole
page whatever the real service supports on this machine.
"""
import pathlib
import subprocess
import sys

import pytest

from ui_browser import ARTIFACTS, UI_TESTS, folder_tree, run_scenario

FAKE = UI_TESTS / "fake_collector.py"


class FakeCollector:
    def __init__(self, tmp_path: pathlib.Path, page_files: pathlib.Path, *args: str):
        self.home = tmp_path / "program"
        self.output = tmp_path / "program" / "리플레이_보관"
        (self.home / "bridge_companion_extension").mkdir(parents=True)
        (self.home / "bridge_companion_extension" / "manifest.json").write_text("{}", encoding="utf-8")
        self.process = subprocess.Popen(
            [sys.executable, str(FAKE), "--ui", str(page_files),
             "--home", str(self.home), "--output", str(self.output), *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        assert line.startswith("PORT "), f"stand-in did not start: {line}{self.process.stderr.read()}"
        self.base = f"http://127.0.0.1:{int(line.split()[1])}"

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        self.process.stdout.close()
        self.process.stderr.close()


@pytest.fixture
def fake(tmp_path, build_dir):
    started = []

    def start(*args):
        started.append(FakeCollector(tmp_path, build_dir / "collector_ui", *args))
        return started[-1]

    yield start
    for collector in started:
        collector.close()


# scenario, stand-in options, scenario options (a function of tmp_path)
CASES = [
    ("load", ["--seed", "30"], lambda tmp: {}),
    ("collect", ["--match-delay", "0.2"], lambda tmp: {}),
    ("stop", ["--match-delay", "2"], lambda tmp: {}),
    ("folders", [], lambda tmp: {**folder_tree(tmp), "openWorks": True, "extensionPresent": True}),
    ("ticket", [], lambda tmp: {"emptyFirst": True, "links": ["match.ticket.one", "match.ticket.two"]}),
    ("discovery", ["--scan-seconds", "8", "--match-delay", "0.1"], lambda tmp: {"scanEnds": True}),
    ("autoupload", ["--upload", "on", "--match-delay", "0.2"], lambda tmp: {
        "links": ["match.upload.one", "match.upload.two"], "account": "vantrel_user (https://upload.example.invalid)",
        "finalLabel": "완료", "finalCounters": ["0", "2", "0", "0"]}),
    ("render", [], lambda tmp: {}),
    ("audit", ["--seed", "3", "--match-delay", "0.05"], lambda tmp: {
        "failing": ["match.fail.audit.one", "match.fail.audit.two"],
        "ids": ["match.audit.one", "match.audit.two"], "nickname": "배그장인"}),
    ("bridge_trouble", ["--match-delay", "0.05"], lambda tmp: {
        "groups": [["HTTP 503 · Bridge에서 경기 조회가 가능한지 확인하세요.", ["match.fail.a", "match.fail.b"]]],
        "unreachable": [f"match.offline.{n}" for n in range(1, 6)],
        "networkReason": "네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요."}),
]


@pytest.mark.parametrize("scenario, args, options", CASES, ids=[c[0] for c in CASES])
def test_page_scenario(fake, tmp_path, scenario, args, options):
    collector = fake(*args)
    run_scenario(scenario, collector.base, options(tmp_path), ARTIFACTS / "fake")


def test_exit_stops_the_service(fake):
    collector = fake()
    run_scenario("exit", collector.base, artifacts=ARTIFACTS / "fake")
    assert collector.process.wait(timeout=10) == 0
