"""A plain Python standard-library server of the collector's state snapshot.

The peer that `state_bench.py` measures the collector against: it loads the
archive index and the rank records of an archive folder once, as the collector
does at start, and answers every GET /api/state by computing the snapshot anew
from them (the newest 100 entries, the first 200 records in history order,
the sorted nicknames) and serialising it as the collector's replies are
(", " and ": ", non-ASCII as is). Run with /usr/bin/python3; nothing but the
standard library.

    python3 state_peer.py ARCHIVE_FOLDER PROGRAM_FOLDER PORT VERSION
"""
import http.server
import json
import os
import sys

SNAPSHOT_FILES = 100
SNAPSHOT_RECORDS = 200


def load(folder):
    with open(os.path.join(folder, "collector_index.json"), encoding="utf-8") as f:
        entries = json.load(f)["matches"]
    records_path = os.path.join(folder, "collector_records.json")
    records = {}
    if os.path.exists(records_path):
        with open(records_path, encoding="utf-8") as f:
            records = json.load(f)["records"]
    return entries, records


def text_field(record, key):
    value = record.get(key)
    return value if isinstance(value, str) else ""


def snapshot(entries, records, folder, program_folder, version):
    # Python compares str by code point; the sort is stable, like the collector's.
    ordered = sorted(records.values(), reverse=True,
                     key=lambda r: (text_field(r, "start_time"), text_field(r, "nickname")))
    nicknames = sorted({r["nickname"] for r in records.values() if isinstance(r.get("nickname"), str)})
    return {
        "upload": {"enabled": False, "phase": "disabled", "pending": 0},
        "phase": "ready",
        "completed": 0,
        "total": 0,
        "stored": len(entries),
        "extension_folder": os.path.join(program_folder, "bridge_companion_extension"),
        "collector": version,
        "busy": False,
        "waiting": False,
        "message": "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.",
        "logs": [],
        "folder": folder,
        "files": list(reversed(list(entries.values())[-SNAPSHOT_FILES:])),
        "collector_records": ordered[:SNAPSHOT_RECORDS],
        "metadata_records": len(records),
        "profiles": 0,
        "known_accounts": nicknames,
        "detected_accounts": [],
        "scan_seconds_left": 0,
        "last_result": None,
    }


def make_handler(entries, records, folder, program_folder, version):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path != "/api/state":
                self.send_error(404)
                return
            body = json.dumps(snapshot(entries, records, folder, program_folder, version), ensure_ascii=False,
                              separators=(", ", ": ")).encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    return Handler


def main():
    folder, program_folder, port, version = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    entries, records = load(folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             make_handler(entries, records, folder, program_folder, version))
    server.daemon_threads = True
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
