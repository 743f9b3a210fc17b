"""The resource section of both Windows executables: the manifest (run as the
invoking user, paths beyond 260 characters, per-monitor DPI), the version
information of the build's project version, and the icon."""
import re
import subprocess

import pytest


def project_version(build):
    cache = (build / "CMakeCache.txt").read_text()
    return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)


@pytest.mark.parametrize("executable, description", [
    ("replay_collector/replay_collector.exe", "Vantrel 리플레이 수집기"),
    ("collect_landings/collect_landings.exe", "Vantrel 리플레이 착지 분석 도구"),
])
def test_manifest_version_information_and_icon(windows_build_dir, executable, description):
    # windres writes the resources back as a resource script.
    script = subprocess.run(["x86_64-w64-mingw32-windres", "-i",
                             str(windows_build_dir / executable), "-O", "rc"],
                            capture_output=True, text=True, check=True).stdout
    assert re.search(r'level=""asInvoker""', script)
    assert re.search(r">true</longPathAware>", script)
    assert re.search(r">PerMonitorV2</dpiAwareness>", script)
    assert "RT_GROUP_ICON" in script
    version = project_version(windows_build_dir)
    commas = ", ".join(version.split(".") + ["0"])
    assert f" FILEVERSION {commas}\n" in script
    assert f'VALUE "ProductVersion", "{version}"' in script
    escaped = "".join(c if ord(c) < 128 else f"\\x{ord(c):x}" for c in description)
    assert f'VALUE "FileDescription", L"{escaped}"' in script
    assert 'VALUE "ProductName", L"Vantrel \\xb9ac\\xd50c\\xb808\\xc774 \\xc218\\xc9d1\\xae30"' in script
