"""Files held open by another program, under Wine with a Korean Windows'
locale: a settings write waits out a hold of 1.5 s (a virus scan, the search
indexer, cloud sync), and one that outlasts its waits fails with a message
whose system part is Korean text, not the ANSI code page's bytes."""
import json
import subprocess

import raw_http
from collector_process import CollectorProcess
from run_helpers import accepted
from wine import windows_path

# Korean Windows: code page 949, Korean system messages (the host needs the
# locale: tools/install_windows_deps.sh makes it).
KOREAN = ["env", "LANG=ko_KR.UTF-8", "LC_ALL=ko_KR.UTF-8"]


class Holder:
    """file_holder.exe holding a file open without delete sharing."""

    def __init__(self, wine, build, path, milliseconds=None):
        command = [*KOREAN, *wine.launcher, str(build / "common" / "file_holder.exe"),
                   windows_path(path)]
        if milliseconds is not None:
            command.append(str(milliseconds))
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        assert self.process.stdout.readline() == b"held\n"

    def release(self):
        self.process.stdin.close()
        assert self.process.wait(timeout=30) == 0


def change_folder(folder):
    return raw_http.page_post("/api/output", json.dumps({"path": windows_path(folder)}).encode())


def test_a_settings_write_waits_out_a_hold_and_says_why_it_failed_after_a_longer_one(
        collector_executable, windows_build_dir, wine, tmp_path):
    program = CollectorProcess(collector_executable, tmp_path / "program",
                               launcher=[*KOREAN, *wine.launcher])
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    assert "ko_kr.utf8" in locales.split(), "no ko_KR.UTF-8 locale: run tools/install_windows_deps.sh"
    settings = program.folder / ".collector-settings.json"
    first, second = tmp_path / "보관1", tmp_path / "보관2"
    try:
        program.start("--no-auto")
        assert accepted(change_folder(first))

        holder = Holder(wine, windows_build_dir, settings, 1500)
        assert accepted(change_folder(second))
        holder.release()
        assert json.loads(settings.read_bytes())["output"] == windows_path(second)

        holder = Holder(wine, windows_build_dir, settings)
        reply = change_folder(first)
        holder.release()
        assert reply.status == 400
        message = reply.json()["error"]
        print(message)
        assert message.startswith("파일을 교체하지 못했습니다: ")
        assert "\ufffd" not in message
        # The cause in words, then the system's text (Korean under this locale).
        cause, system = message.split(" (", 1)[0], message.split(" (", 1)[1].split(")")[0]
        assert "다른 프로그램" in cause
        assert any("\uac00" <= c <= "\ud7a3" for c in system), system
        assert "경로: Z:" in message
        assert json.loads(settings.read_bytes())["output"] == windows_path(second)
        assert not (program.folder / ".collector-settings.json.tmp").exists()
        assert program.exit() == 0
    finally:
        program.kill()
