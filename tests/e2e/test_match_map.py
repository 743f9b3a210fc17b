"""End-to-end tests of the analysis tool's match map (--svg): one SVG file
beside unchanged CSV and JSON outputs, read back as XML against the rows, and
the real match rendered to a PNG under artifacts/ for people to look at."""
import json
import pathlib
import shutil
import struct
import subprocess
import xml.etree.ElementTree as ET
from decimal import Decimal

import pytest

from fake_bridge import REAL_MATCH_ID, REPLAY_DATA
from landings_replays import LOCAL_OUTPUTS, OUTPUTS, five_player_replay, read_csv_rows, response_text, run_tool

SVG = "{http://www.w3.org/2000/svg}"
ARTIFACTS = pathlib.Path(__file__).resolve().parent / "artifacts" / "match_map"
CHROMIUM = pathlib.Path("/usr/bin/chromium")
REAL_MATCH = REPLAY_DATA / f"{REAL_MATCH_ID}.json"


def run_into(tool, response, folder, extra=()):
    """Runs the tool on `response` with its outputs in `folder` (relative names,
    so that the summary does not depend on the folder)."""
    folder.mkdir()
    shutil.copy(response, folder / response.name)
    return run_tool(tool, [response.name] + LOCAL_OUTPUTS + list(extra), cwd=folder)


def metres(centimetres):
    return Decimal(centimetres) / 100


def point(text):
    x, y = text.split(",")
    return Decimal(x), Decimal(y)


def landing_marks(root):
    return [c for c in root.iter(f"{SVG}circle") if c.get("class", "").startswith("landing ")]


def fixture_response(tmp_path):
    path = tmp_path / "match.fixture.json"
    path.write_text(response_text(five_player_replay()), encoding="utf-8")
    return path


@pytest.mark.parametrize("response", ["real", "blind", "fixture"])
def test_with_svg_every_other_output_is_byte_identical(tool, tmp_path, response):
    path = {"real": REAL_MATCH, "blind": REPLAY_DATA / f"{REAL_MATCH_ID}.blind.json",
            "fixture": fixture_response(tmp_path)}[response]
    plain = run_into(tool, path, tmp_path / "plain")
    with_map = run_into(tool, path, tmp_path / "map", ["--svg", "map.svg"])

    assert plain[0] == 0 and with_map == plain, "the same status, the same 9 summary lines, nothing on stderr"
    assert len(plain[1].splitlines()) == 9
    for name in OUTPUTS:
        assert (tmp_path / "map" / name).read_bytes() == (tmp_path / "plain" / name).read_bytes(), name
    assert sorted(p.name for p in (tmp_path / "plain").iterdir()) == sorted(OUTPUTS + (path.name,))
    ET.parse(tmp_path / "map" / "map.svg")


def render_png(svg_path, png_path, profile):
    """A screenshot of the SVG at its own size, by Debian's chromium."""
    assert CHROMIUM.exists(), "chromium missing: run tools/install_ui_test_deps.sh"
    root = ET.parse(svg_path).getroot()
    width, height = int(root.get("width")), int(root.get("height"))
    png_path.parent.mkdir(parents=True, exist_ok=True)
    png_path.unlink(missing_ok=True)
    subprocess.run([str(CHROMIUM), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--no-first-run", f"--user-data-dir={profile}", f"--window-size={width},{height}",
                    f"--screenshot={png_path}", svg_path.as_uri()],
                   check=True, capture_output=True, timeout=120)
    data = png_path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    assert struct.unpack(">II", data[16:24]) == (width, height)
    # A blank page of this size compresses to a few kilobytes.
    assert len(data) > 30_000


def test_the_real_match_map_holds_every_landing_and_the_aircraft_line(tool, tmp_path):
    status, _, err = run_into(tool, REAL_MATCH, tmp_path / "out", ["--svg", "지도.svg"])
    assert (status, err) == (0, "")
    folder = tmp_path / "out"
    landings = read_csv_rows(folder / OUTPUTS[1])[1:]
    aircraft = read_csv_rows(folder / OUTPUTS[2])[1:]
    root = ET.parse(folder / "지도.svg").getroot()

    assert root.tag == f"{SVG}svg"
    texts = [t.text for t in root.iter(f"{SVG}text")]
    assert "착지 지도 · Desert_Main" in texts
    assert f"경기 {REAL_MATCH_ID}" in texts
    assert "플레이어 95명 · 지도 8.16 x 8.16 km" in texts
    assert "착지 · 고신뢰 81명 (속도 전환 탐지)" in texts and "착지 · 저신뢰 14명 (시간 기반 추정)" in texts
    the_map = next(s for s in root.iter(f"{SVG}svg") if s.get("id") == "map")
    assert the_map.get("viewBox") == "0 0 8160 8160"

    marks = landing_marks(root)
    assert len(landings) == 95 and len(marks) == 95
    for row, mark in zip(landings, marks):
        index, name, x, y, confidence = row[2], row[3], row[8], row[9], row[11]
        assert mark.get("data-player-index") == index
        assert (Decimal(mark.get("cx")), Decimal(mark.get("cy"))) == (metres(x), metres(y))
        assert mark.get("class") == f"landing {confidence}"
        assert (mark.get("fill") == "#ffffff") == (confidence != "high")
        title = mark.find(f"{SVG}title").text
        assert title.startswith(name + "\n") and f"착지 {row[7]}초 · x {x} · y {y} cm" in title

    line = next(p for p in root.iter(f"{SVG}polyline") if p.get("id") == "aircraft-path")
    points = [point(p) for p in line.get("points").split()]
    assert len(points) == len(aircraft) == 101
    assert points[0] == (metres(aircraft[0][4]), metres(aircraft[0][5]))
    assert points[-1] == (metres(aircraft[100][4]), metres(aircraft[100][5]))

    render_png(folder / "지도.svg", ARTIFACTS / "real_match.png", tmp_path / "profile")


def test_names_from_the_replay_cannot_break_the_document(tool, tmp_path):
    document = five_player_replay()
    document["p"][0]["i"] = {"n": "<b>&amp;\"'</b>]]>\u0001", "c": "<!--", "t": "</svg>"}
    (tmp_path / "r.json").write_text(response_text(json.dumps(document)), encoding="utf-8")
    status, _, err = run_tool(tool, ["r.json", "--svg", "map.svg"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, err) == (0, "")

    root = ET.parse(tmp_path / "map.svg").getroot()
    title = landing_marks(root)[0].find(f"{SVG}title").text
    assert title.startswith("<b>&amp;\"'</b>]]>\ufffd [<!--]\n팀 </svg> · 플레이어 번호 0\n")
    assert [e.tag for e in root.iter() if e.tag in (f"{SVG}b", f"{SVG}script")] == []
    assert "팀 </svg>" in [t.text for t in root.iter(f"{SVG}text")]


def test_a_failed_analysis_writes_no_map(tool, tmp_path):
    response = REPLAY_DATA / f"{REAL_MATCH_ID}.positions-only.json"
    status, out, err = run_into(tool, response, tmp_path / "out", ["--svg", "map.svg"])
    assert (status, out) == (1, "")
    assert err == "KraKotaa: 지도 밖 착지 좌표 (1064104, -119577)\n"
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == sorted([OUTPUTS[0], response.name])
