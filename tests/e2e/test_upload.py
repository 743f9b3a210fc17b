"""The automatic upload as start-up and the state snapshot see it: the device
configuration in .private/ is read before the collector exists."""
import base64
import json

import pytest

import raw_http

from collector_process import write_json

ORIGIN = "https://upload.example.invalid"
TOKEN_BYTES = b"protected-token-bytes"


def device_config(**changes):
    config = {"enabled": True, "origin": ORIGIN, "username": "tester",
              "token_dpapi": base64.b64encode(TOKEN_BYTES).decode(),
              "profile_hashes": ["a" * 64]}
    config.update(changes)
    return config


def test_enabled_configuration_shows_the_enabled_status(program):
    path = program.folder / ".private" / "collector-device.json"
    path.parent.mkdir(parents=True)
    # A byte-order mark is allowed in the device configuration.
    path.write_bytes(b"\xef\xbb\xbf" + json.dumps(device_config()).encode())
    state = program.start().state()
    assert list(state)[0] == "upload"
    assert state["upload"] == {"enabled": True, "phase": "ready", "username": "tester",
                               "origin": ORIGIN, "pending": 0, "added": 0, "duplicates": 0,
                               "failed": 0}
    assert base64.b64encode(TOKEN_BYTES).decode() not in json.dumps(state)


@pytest.mark.parametrize("config", [
    device_config(origin="http://upload.example.invalid"),
    device_config(origin=ORIGIN + "/path"),
    {"enabled": True, "username": "tester"},
])
def test_refused_configuration_ends_start_up_with_status_1(program, config):
    write_json(program.folder / ".private" / "collector-device.json", config)
    before = sorted(p.name for p in program.folder.rglob("*"))
    result = program.run("--no-open", "--no-auto")
    assert result.returncode == 1
    assert sorted(p.name for p in program.folder.rglob("*")) == before


def test_disabled_configuration_is_off(program):
    write_json(program.folder / ".private" / "collector-device.json", device_config(enabled=0))
    assert program.start().state()["upload"] == {"enabled": False, "phase": "disabled",
                                                 "pending": 0}


def test_sends_fail_without_the_token_and_no_token_material_leaks(program, bridge):
    """On a system without the data protection service the token can never be
    read back: the run's upload step ends "pending" with the failure counted."""
    from test_discovery import hand_over, pending_nonce, profile, rank_item
    from fake_bridge import replay_response
    from run_helpers import accepted, wait_for_end

    token_text = base64.b64encode(TOKEN_BYTES).decode()
    write_json(program.folder / ".private" / "collector-device.json", device_config())
    collector = program.start("--no-auto")
    match_id = "match.e2e.upload-1"
    bridge.serve(match_id, replay_response(match_id))
    assert accepted(raw_http.page_post("/api/discover"))
    assert accepted(hand_over(pending_nonce(), [match_id], profile("하나", "a"),
                              [rank_item(match_id, 1525)]))
    state = wait_for_end(collector)
    assert state["phase"] == "done"
    assert state["upload"] == {"enabled": True, "phase": "pending", "username": "tester",
                               "origin": ORIGIN, "pending": 1, "added": 0, "duplicates": 0,
                               "failed": 1}
    leaked = [path for path in program.folder.rglob("*")
              if path.is_file() and path.name != "collector-device.json"
              and (TOKEN_BYTES in path.read_bytes() or token_text.encode() in path.read_bytes())]
    assert leaked == []
    assert token_text not in json.dumps(state, ensure_ascii=False)
    assert not (program.folder / ".private" / "collector-upload-state.json").exists()
