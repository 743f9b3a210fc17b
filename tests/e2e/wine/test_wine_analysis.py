"""The analysis tool's Windows executable on the real match: the same files,
byte for byte, as the Linux build writes, from folders with Korean names."""
import shutil
import subprocess

from fake_bridge import REAL_MATCH_FILE
from landings_replays import LOCAL_OUTPUTS, OUTPUTS, run_tool


def test_the_windows_tool_writes_the_linux_tools_files_byte_for_byte(
        build_dir, windows_build_dir, wine, tmp_path):
    linux_tool = build_dir / "collect_landings" / "collect_landings"
    windows_tool = windows_build_dir / "collect_landings" / "collect_landings.exe"
    assert linux_tool.is_file(), f"build the default preset's collect_landings_tool ({linux_tool})"
    # Without arguments the tool reads and writes beside itself: the program
    # folder comes from the executable's own (wide) path.
    linux_folder = tmp_path / "linux"
    windows_folder = tmp_path / "윈도우 분석 폴더"
    for folder, executable in ((linux_folder, linux_tool), (windows_folder, windows_tool)):
        folder.mkdir()
        shutil.copy2(executable, folder / executable.name)
        shutil.copy2(REAL_MATCH_FILE, folder / "replay_response.json")
    elsewhere = tmp_path / "cwd"
    elsewhere.mkdir()

    linux = subprocess.run([str(linux_folder / linux_tool.name)], cwd=elsewhere,
                           capture_output=True, timeout=60)
    windows = wine.run(windows_folder / windows_tool.name, cwd=elsewhere)

    assert (linux.returncode, linux.stderr) == (0, b"")
    assert (windows.returncode, windows.stderr) == (0, b"")
    for name in OUTPUTS:
        assert (windows_folder / name).read_bytes() == (linux_folder / name).read_bytes(), name
    # The summary names the same things; Windows text output ends lines with CR LF.
    linux_lines = linux.stdout.decode().splitlines()
    windows_lines = windows.stdout.decode().splitlines()
    assert b"\r\n" in windows.stdout
    assert len(windows_lines) == len(linux_lines) == 9
    assert windows_lines[:6] == linux_lines[:6]
    assert windows_lines[6].endswith("\\윈도우 분석 폴더\\replay_decoded.json")
    assert list(elsewhere.iterdir()) == []


def test_arguments_and_paths_with_korean_names(windows_build_dir, wine, tmp_path):
    folder = tmp_path / "경기 파일"
    folder.mkdir()
    shutil.copy2(REAL_MATCH_FILE, folder / "리플레이 응답.json")
    tool = windows_build_dir / "collect_landings" / "collect_landings.exe"
    result = wine.run(tool, "리플레이 응답.json", "--csv", "착지.csv", "--decoded", "해독.json",
                      "--aircraft-csv", "비행.csv", "--match-id", "경기-하나", cwd=folder)
    assert (result.returncode, result.stderr) == (0, b"")
    rows = (folder / "착지.csv").read_bytes().decode("utf-8-sig").splitlines()
    assert rows[1].startswith("경기-하나,Desert_Main,")
    assert (folder / "해독.json").is_file() and (folder / "비행.csv").is_file()

    usage = wine.run(tool, "--unknown", cwd=folder)
    assert usage.returncode == 2
    assert "usage: collect_landings" in usage.stderr.decode()


def test_the_match_map_is_the_linux_tools_byte_for_byte(tool, windows_build_dir, wine, tmp_path):
    arguments = [REAL_MATCH_FILE.name, *LOCAL_OUTPUTS, "--svg", "착지 지도.svg"]
    linux_folder, windows_folder = tmp_path / "linux", tmp_path / "윈도우"
    for folder in (linux_folder, windows_folder):
        folder.mkdir()
        shutil.copy2(REAL_MATCH_FILE, folder / REAL_MATCH_FILE.name)
    linux = run_tool(tool, arguments, cwd=linux_folder)
    windows = wine.run(windows_build_dir / "collect_landings" / "collect_landings.exe", *arguments,
                       cwd=windows_folder)
    assert (linux[0], linux[2]) == (0, "")
    assert (windows.returncode, windows.stderr) == (0, b"")
    for name in (*OUTPUTS, "착지 지도.svg"):
        assert (windows_folder / name).read_bytes() == (linux_folder / name).read_bytes(), name
