"""End-to-end tests of the analysis tool's executable."""
import json
import shutil

import pytest

from landings_replays import (LOCAL_OUTPUTS, OUTPUTS, five_player_replay, make_replay, read_csv_rows,
                              response_text, run_tool)


def summary(decoded, landings, aircraft, players=5, high=2, map_id="Erangel_Main"):
    return ("버전: v2\n지도: %s (100000 x 100000 cm)\n좌표 배율: 1 cm\n플레이어/착지 좌표: %d개\n"
            "고신뢰 속도 전환 탐지: %d개\n시간 기반 보조 추정: %d개\n디코딩 JSON: %s\n착지 CSV: %s\n비행기 동선 CSV: %s\n"
            % (map_id, players, high, players - high, decoded, landings, aircraft))


def test_without_arguments_the_files_lie_in_the_tools_folder(tool, tmp_path):
    folder = tmp_path / "도구 폴더"
    folder.mkdir()
    copy = folder / "collect_landings"
    shutil.copy2(tool, copy)
    (folder / "replay_response.json").write_text(response_text(five_player_replay()), encoding="utf-8")
    elsewhere = tmp_path / "cwd"
    elsewhere.mkdir()

    status, out, err = run_tool(copy, [], cwd=elsewhere)

    assert (status, err) == (0, "")
    assert out == summary(*(folder / name for name in OUTPUTS))
    assert list(elsewhere.iterdir()) == []
    landings = read_csv_rows(folder / "landings.csv")
    assert landings[0] == ["match_id", "map_id", "player_index", "player_name", "clan_tag", "team_id",
                           "aircraft_exit_time_s", "landing_time_s", "x", "y", "method", "confidence"]
    assert landings[1] == ["unknown", "Erangel_Main", "0", "선수0", "", "0", "40", "53", "30000", "54200",
                           "sustained_ground_speed", "high"]
    assert landings[2] == ["unknown", "Erangel_Main", "1", "선수1", "", "0", "40", "100", "30000", "50200",
                           "time_fallback_exit_plus_45s", "low"]
    aircraft = read_csv_rows(folder / "aircraft_path.csv")
    assert aircraft[0] == ["match_id", "map_id", "route_index", "time_s_estimate", "x", "y", "source"]
    assert len(aircraft) == 102
    assert aircraft[1] == ["unknown", "Erangel_Main", "0", "10.0", "0", "50000", "shared_pre_leave_positions_linear_fit"]
    assert aircraft[8][2:6] == ["7", "17.0", "7000", "50000"]
    assert aircraft[101][2:6] == ["100", "110.0", "100000", "50000"]


@pytest.mark.parametrize("file_name, options, match_id", [
    ("match.abc123.json", [], "match.abc123"),
    ("replay_1f2e.json", [], "unknown"),
    ("match.abc123.json", ["--match-id", ""], "match.abc123"),
    ("match.abc123.json", ["--match-id", "아무 텍스트"], "아무 텍스트"),
])
def test_match_id_from_the_option_or_the_file_name(tool, tmp_path, file_name, options, match_id):
    (tmp_path / file_name).write_text(response_text(five_player_replay()), encoding="utf-8")
    status, out, err = run_tool(tool, [file_name] + LOCAL_OUTPUTS + options, cwd=tmp_path)
    assert (status, err) == (0, "")
    assert out == summary(*OUTPUTS)
    assert {row[0] for row in read_csv_rows(tmp_path / OUTPUTS[1])[1:]} == {match_id}
    assert {row[0] for row in read_csv_rows(tmp_path / OUTPUTS[2])[1:]} == {match_id}


def test_a_replay_without_map_id_is_unknown(tool, tmp_path):
    (tmp_path / "r.json").write_text(response_text(five_player_replay(map_id=None)), encoding="utf-8")
    status, out, _ = run_tool(tool, ["r.json"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert status == 0
    assert out == summary(*OUTPUTS, map_id="unknown")
    assert {row[1] for row in read_csv_rows(tmp_path / OUTPUTS[1])[1:]} == {"unknown"}


def replay_data_with_line_break():
    response = json.loads(response_text(five_player_replay()))
    data = response["replayData"]
    response["replayData"] = data[:76] + "\n" + data[76:]
    return json.dumps(response)


@pytest.mark.parametrize("response, message", [
    ("\ufeff" + response_text(five_player_replay()), None),
    ('{"replayData": ""}', "replayData 문자열이 없습니다.\n"),
    (replay_data_with_line_break(), "replayData 디코딩 실패: "),
    (response_text("[1, 2, 3]"), "압축 해제 결과의 최상위 값이 객체가 아닙니다.\n"),
])
def test_an_unreadable_response_fails_before_writing_anything(tool, tmp_path, response, message):
    (tmp_path / "replay_response.json").write_text(response, encoding="utf-8")
    status, out, err = run_tool(tool, ["replay_response.json"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, out) == (1, "")
    if message is None:
        assert err.strip()
    elif message.endswith(" "):
        assert err.startswith(message) and len(err.strip()) > len(message)
    else:
        assert err == message
    assert sorted(p.name for p in tmp_path.iterdir()) == ["replay_response.json"]


def test_a_decompressed_document_above_20_megabytes_is_analysed(tool, tmp_path):
    document = five_player_replay()
    document["m"] = {"padding": "x" * 20_000_001}
    (tmp_path / "r.json").write_text(response_text(document), encoding="utf-8")
    status, out, err = run_tool(tool, ["r.json"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, err) == (0, "")
    assert out == summary(*OUTPUTS)
    assert (tmp_path / OUTPUTS[0]).stat().st_size > 20_000_000


def test_an_empty_player_array_writes_the_document_but_no_csv(tool, tmp_path):
    (tmp_path / "replay_response.json").write_text(response_text(make_replay([])), encoding="utf-8")
    status, out, err = run_tool(tool, ["replay_response.json"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, out, err) == (1, "", "저장할 착지 좌표가 없습니다.\n")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["replay_decoded.json", "replay_response.json"]


def test_the_decoded_document_keeps_order_integers_and_shortest_floats(tool, tmp_path):
    document = json.dumps(five_player_replay(), ensure_ascii=False)
    document = document[:-1] + ', "z": [2.50, 3.0, 0.00001, 1e16, 123456789012345678901234567890, "é\\u00e9"]}'
    (tmp_path / "r.json").write_text(response_text(document), encoding="utf-8")
    status, _, err = run_tool(tool, ["r.json"] + LOCAL_OUTPUTS, cwd=tmp_path)
    assert (status, err) == (0, "")
    text = (tmp_path / OUTPUTS[0]).read_bytes().decode("utf-8")
    assert text.startswith('{\r\n  "o": {\r\n    "v": "v2",\r\n    "s": 1\r\n  },\r\n  "m": {},\r\n')
    assert text.endswith('  "z": [\r\n    2.5,\r\n    3.0,\r\n    1e-05,\r\n    1e+16,\r\n'
                         '    123456789012345678901234567890,\r\n    "éé"\r\n  ]\r\n}')
    assert "\n" not in text.replace("\r\n", "")
    assert '"n": "선수0"' in text


def test_a_command_line_that_cannot_be_parsed_ends_with_status_2(tool, tmp_path):
    status, out, err = run_tool(tool, ["--no-such-option"], cwd=tmp_path)
    assert (status, out) == (2, "")
    assert "usage:" in err
    assert list(tmp_path.iterdir()) == []
