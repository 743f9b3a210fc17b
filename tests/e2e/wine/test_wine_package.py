"""tools/package_windows.sh refuses to build a package for users without a
real Bridge host: such a zip could download nothing."""
import os
import pathlib
import subprocess

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[3] / "tools" / "package_windows.sh"


@pytest.mark.parametrize("host", [None, "", "bridge.example.invalid", "Bridge.EXAMPLE.com",
                                  "example.org", "bridge.test", "localhost"])
def test_a_package_for_a_placeholder_host_is_refused(host, tmp_path):
    environment = {k: v for k, v in os.environ.items() if k != "BRIDGE_HOST"}
    if host is not None:
        environment["BRIDGE_HOST"] = host
    result = subprocess.run(["bash", str(SCRIPT)], env=environment, capture_output=True,
                            text=True, timeout=30)
    assert result.returncode == 1
    assert "refused" in result.stderr and "--test-package" in result.stderr


def test_unknown_arguments_are_a_usage_error():
    result = subprocess.run(["bash", str(SCRIPT), "--test"], capture_output=True, text=True,
                            timeout=30)
    assert result.returncode == 2


def test_the_read_me_tells_what_users_meet_on_windows():
    text = (SCRIPT.parent / "windows_readme_ko.txt").read_text(encoding="utf-8")
    for point in [
        "64비트 Windows 10 또는 Windows 11", "최신 버전의 Chrome 또는 Edge",
        "Windows의 PC 보호", '"추가 정보"', '"실행"',  # SmartScreen
        "이 창을 열어 두세요", "콘솔 창을 닫으면 수집기가 끝납니다",
        "chrome://extensions", "edge://extensions",
        "새 폴더에서 다시 로드하세요",  # a moved folder
        "다른 PC나 다른 Windows 계정",  # the upload connection stays
        "Program Files", "SHA256SUMS",
    ]:
        assert point in text, point
