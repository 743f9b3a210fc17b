#!/usr/bin/env python3
"""A stand-in collector for the page's browser scenarios.

It serves the three page files with the collector's reply headers and answers
the page routes, the extension routes and the export routes with the same
shapes, phases, keys and Korean messages as the collector. Downloads are
simulated (a short sleep per match; a match ID that holds "fail" fails with
HTTP 503, one that holds "offline" with the network failure) and archives live
in memory, one per folder. Nothing leaves the
loopback interface.

Prints "PORT <n>" on one line once it listens. Test-only route:
GET /__fake/opened lists the folders that the page asked to open.
"""
import argparse
import hashlib
import http.server
import json
import os
import pathlib
import re
import secrets
import sys
import threading
import time
import urllib.parse
from datetime import datetime, timezone

VERSION = "2.2.0"
CSP = ("default-src 'self'; script-src 'self'; style-src 'self'; connect-src 'self'; "
       "frame-ancestors 'none'; base-uri 'none'; form-action 'self'")
MATCH = re.compile(r"match\.[A-Za-z0-9._-]{1,220}")
EXTENSION_ORIGIN = re.compile(r"chrome-extension://[a-p]{32}")
MAP_NAMES = {"Baltic_Main": "에란겔", "Desert_Main": "미라마", "Neon_Main": "론도",
             "Savage_Main": "사녹", "Tiger_Main": "태이고"}
MAPS = list(MAP_NAMES) + ["Chimera_Main"]
FIRST_MESSAGE = "경기 링크를 넣거나 Bridge 경기 목록을 연결하세요."
BUSY = "이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요."
KEEP = " · 기존 보관본은 유지됩니다."
HTTP_FAILURE = "HTTP 503 · Bridge에서 경기 조회가 가능한지 확인하세요."
NETWORK_FAILURE = "네트워크 연결에 실패했습니다. 잠시 후 다시 시도하세요."
PAGE_FILE_LIST = pathlib.Path(__file__).resolve().parents[2] / "collector_ui" / "page_files.json"
PAGE_FILES = {page["path"]: (page["file"], page["content_type"])
              for page in json.loads(PAGE_FILE_LIST.read_text(encoding="utf-8"))["files"]}


class Refused(Exception):
    """A validation error: becomes a 400 error reply."""


def utc_now():
    return datetime.now(timezone.utc).replace(microsecond=0).isoformat()


def sha(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def parse_ids(text, bridge_host):
    if not isinstance(text, str):
        text = json.dumps(text)
    ids = []
    for piece in re.split(r"[\s,]+", text):
        if not piece:
            continue
        if piece.startswith(("https://", "http://")):
            url = urllib.parse.urlsplit(piece)
            if url.scheme != "https" or (url.hostname or "") != bridge_host or url.username or url.password:
                raise Refused("PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.")
            piece = next((s for s in url.path.split("/") if s.startswith("match.")), "")
        if not MATCH.fullmatch(piece):
            raise Refused("경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.")
        if piece not in ids:
            ids.append(piece)
    if not 1 <= len(ids) <= 50:
        raise Refused("경기 링크를 1~50개 입력하세요.")
    return ids


def manual_identity(name):
    if name is None or (isinstance(name, str) and name.strip() == ""):
        return None
    if not isinstance(name, str) or not 1 <= len(name.strip()) <= 64:
        raise Refused("수집자·티어 정보 형식을 확인하세요.")
    return {"nickname": name.strip(), "provider": "unknown", "profile_hash": None, "identity_source": "manual"}


def rank_status(snapshot):
    after = snapshot.get("rankAfterMatch")
    if after and str(after.get("tier", "")).lower() == "unranked":
        return "unranked"
    if snapshot.get("wasRankPointPlacementMatch") is True and snapshot.get("wasRankPointFinalPlacementMatch") is not True:
        return "placement"
    if after:
        return "recorded"
    league = snapshot.get("leagueType")
    if isinstance(league, str) and league and league != "competitive":
        return "not_applicable"
    return "unavailable"


class Archive:
    """What one archive folder holds: its index and its rank records."""

    def __init__(self):
        self.entries = {}
        self.records = {}

    def add_records(self, identity, ids, ranks):
        now = utc_now()
        for match_id in ids:
            snap = ranks.get(match_id, {})
            who = identity["profile_hash"] or identity["nickname"].casefold()
            key = sha(f"{identity['provider']}|{who}|{match_id}")
            status = rank_status(snap)
            old = self.records.get(key)
            if old and old["rank_status"] in ("recorded", "unranked", "placement") and status == "unavailable":
                old["last_collected_at"] = now
                continue
            before, after = snap.get("rankPointsBeforeMatch"), snap.get("rankPointsAfterMatch")
            self.records[key] = {
                **identity, "match_id": match_id,
                "collected_at": old["collected_at"] if old else now, "last_collected_at": now,
                "rank_source": "bridge_authenticated_match_list" if snap else "unavailable",
                "rank_status": status,
                "rank_before": snap.get("rankBeforeMatch"), "rank_after": snap.get("rankAfterMatch"),
                "rp_before": before, "rp_after": after,
                "rp_change": after - before if before is not None and after is not None else None,
                "start_time": snap.get("startTime"), "map_id": snap.get("map"), "game_mode": snap.get("partyType"),
                "placement_match": snap.get("wasRankPointPlacementMatch"),
                "final_placement_match": snap.get("wasRankPointFinalPlacementMatch"),
            }

    def sorted_records(self):
        return sorted(self.records.values(), key=lambda r: (r["start_time"] or "", r["nickname"]), reverse=True)

    def history_csv(self):
        def field(v):
            if isinstance(v, str) and v[:1] in ("=", "+", "-", "@", "\t", "\r"):
                v = "'" + v
            v = "" if v is None else str(v)
            return '"' + v.replace('"', '""') + '"' if re.search(r'[,"\r\n]', v) else v
        head = ["nickname", "provider", "match_id", "rank_status", "tier_after", "subtier_after", "rp_before",
                "rp_after", "rp_change", "start_time", "game_mode", "collected_at", "rank_source", "identity_source"]
        rows = [",".join(head)]
        for r in self.sorted_records():
            after = r["rank_after"] or {}
            cells = [r["nickname"], r["provider"], r["match_id"], r["rank_status"], after.get("tier"),
                     after.get("subTier"), r["rp_before"], r["rp_after"], r["rp_change"], r["start_time"],
                     r["game_mode"], r["collected_at"], r["rank_source"], r["identity_source"]]
            rows.append(",".join(field(c) for c in cells))
        return ("\ufeff" + "\r\n".join(rows) + "\r\n").encode("utf-8")


class FakeCollector:
    def __init__(self, args):
        self.args = args
        self.home = pathlib.Path(args.home).resolve()
        self.lock = threading.RLock()
        self.event = threading.Event()
        self.archives = {}
        self.output = self.resolve(args.output)
        self.archive = self.archives.setdefault(str(self.output), Archive())
        self.busy = self.cancelled = self.multi = False
        self.nonce = None
        self.discovered, self.discovery_profile, self.discovery_ranks = [], None, {}
        self.batches, self.seen_profiles = [], set()
        self.last_result = None
        self.phase, self.completed, self.total = "ready", 0, 0
        self.scan_deadline = None
        self.runs_started, self.run_kind, self.run_origin = 0, None, None
        self.current, self.outcomes = None, []
        self.tickets = {}
        self.message, self.logs = FIRST_MESSAGE, []
        self.opened = []
        if args.upload == "on":
            self.upload = {"enabled": True, "phase": "ready", "username": "vantrel_user",
                           "origin": "https://upload.example.invalid", "pending": 0, "added": 0,
                           "duplicates": 0, "failed": 0}
        else:
            self.upload = {"enabled": False, "phase": "disabled", "pending": 0}
        for i in range(args.seed):
            self.archive_match(f"match.seed-{i:03d}")

    def resolve(self, value):
        # A relative folder is taken from the program folder, as the collector does.
        return (self.home / os.path.expanduser(value)).resolve()

    def log(self, text):
        with self.lock:
            self.message = text
            self.logs = (self.logs + [text])[-60:]

    def stop(self):
        with self.lock:
            self.cancelled = True
            self.nonce = None
            self.event.set()

    def state(self):
        with self.lock:
            records = self.archive.sorted_records()
            detected = [{"nickname": p["nickname"] if p else "이름 미확인", "matches": len(ids)}
                        for p, _, ids in self.batches]
            left = 0 if self.scan_deadline is None else max(0, int(self.scan_deadline - time.monotonic()))
            return {
                "upload": dict(self.upload), "phase": self.phase, "completed": self.completed, "total": self.total,
                "stored": len(self.archive.entries), "extension_folder": str(self.home / "bridge_companion_extension"),
                "collector": VERSION, "busy": self.busy, "waiting": bool(self.nonce), "message": self.message,
                "logs": list(self.logs), "folder": str(self.output),
                "files": list(self.archive.entries.values())[-100:][::-1],
                "collector_records": records[:200], "metadata_records": len(records),
                "profiles": len(self.seen_profiles),
                "known_accounts": sorted({r["nickname"] for r in records}),
                "detected_accounts": detected, "scan_seconds_left": left, "last_result": self.last_result,
            }

    def run_outcomes(self):
        with self.lock:
            current = None
            if self.current:
                match_id, since = self.current
                current = {"match_id": match_id, "seconds": max(0, int(time.monotonic() - since))}
            return {"run": self.runs_started, "kind": self.run_kind, "origin": self.run_origin,
                    "current": current, "outcomes": [dict(o) for o in self.outcomes]}

    # ----- runs -----

    def start(self, ids, timeout=180, nickname="", multi=False, origin="page"):
        identity = manual_identity(nickname)
        with self.lock:
            if self.busy:
                raise Refused(BUSY)
            self.busy, self.cancelled = True, False
            self.event.clear()
            self.discovered, self.discovery_profile, self.discovery_ranks = [], None, {}
            self.multi, self.batches, self.seen_profiles, self.last_result = multi, [], set(), None
            self.phase = "connecting" if ids is None else "downloading"
            self.completed, self.total = 0, 0 if ids is None else len(ids)
            self.scan_deadline = time.monotonic() + timeout if ids is None else None
            self.nonce = secrets.token_hex(24) if ids is None else None
            self.runs_started += 1
            self.run_kind = "links" if ids is not None else "scan" if multi else "discovery"
            self.run_origin, self.current, self.outcomes = origin, None, []
        threading.Thread(target=self.run, args=(ids, timeout, identity), daemon=True).start()

    def is_cancelled(self):
        with self.lock:
            return self.cancelled

    def run(self, ids, timeout, identity):
        ranks = {}
        if ids is None:
            ids, identity, ranks = self.wait(timeout)
        if ids is not None:
            self.collect(ids, identity, ranks)
        self.upload_step()
        with self.lock:
            if self.cancelled:
                self.phase = "cancelled"
            self.busy, self.nonce, self.scan_deadline = False, None, None

    def wait(self, timeout):
        if self.multi:
            self.log("열린 Bridge 경기 목록을 확인하는 중입니다. 로그인된 계정을 차례로 받습니다.")
            deadline = time.monotonic() + timeout
            while not self.is_cancelled() and time.monotonic() < deadline:
                self.event.wait(max(0.0, min(0.25, deadline - time.monotonic())))
                self.event.clear()
        else:
            self.log("Bridge 연결 대기 · 로그인된 최근 경기 목록을 열어주세요.")
            self.event.wait(timeout)
        with self.lock:
            ids, identity, ranks = list(self.discovered), self.discovery_profile, dict(self.discovery_ranks)
            self.nonce = self.scan_deadline = None
            if not ids and not self.cancelled:
                self.phase = "needs_setup"
                self.log("경기 목록을 받지 못했습니다. 확장 기능 설치·로그인 상태를 확인하거나 경기 링크로 수집하세요.")
                return None, None, {}
        return ids, identity, ranks

    def collect(self, ids, identity, ranks):
        added = skipped = failed = 0
        if not self.is_cancelled():
            with self.lock:
                if self.multi:
                    for profile, batch_ranks, batch_ids in self.batches:
                        if profile:
                            self.archive.add_records(profile, batch_ids, batch_ranks)
                            self.log(f"수집자 {profile['nickname']} · 티어 정보 {len(batch_ranks)}개 보관")
                        else:
                            self.log("일부 프로필의 닉네임·티어를 받지 못했습니다. 해당 프로필의 확장 업데이트를 확인하세요.")
                elif identity:
                    self.archive.add_records(identity, ids, ranks)
                    self.log(f"수집자 {identity['nickname']} · 경기 통계 {len(ranks)}개 보관 · 조회되지 않은 티어는 미확인")
                else:
                    self.log("수집자·티어 정보가 없습니다. 확장 기능 업데이트 후 Bridge 목록 수집을 이용하면 자동 보관됩니다.")
        with self.lock:
            self.phase, self.total = "downloading", len(ids)
        for match_id in ids:
            if self.is_cancelled():
                break
            with self.lock:
                self.current = (match_id, time.monotonic())
                self.log(f"다운로드 중 · {match_id}")
            time.sleep(self.args.match_delay)
            outcome = {"match_id": match_id, "outcome": "failed", "cause": None, "message": None}
            if "fail" in match_id or "offline" in match_id:
                failed += 1
                cause, message = ("http", HTTP_FAILURE) if "fail" in match_id else ("network", NETWORK_FAILURE)
                outcome.update(cause=cause, message=message)
                self.log(f"실패 · {match_id} · {message}")
            elif self.archive_match(match_id):
                added += 1
                outcome["outcome"] = "saved"
            else:
                skipped += 1
                outcome["outcome"] = "duplicate"
            with self.lock:
                self.current = None
                self.outcomes.append(outcome)
                self.completed = added + skipped + failed
        with self.lock:
            cancelled = self.cancelled
            self.phase = "cancelled" if cancelled else "partial" if failed else "done"
            self.log(f"{'중지됨' if cancelled else '수집 완료'} · 신규 {added} · 중복 {skipped} · 실패 {failed}{KEEP}")
            detected = [{"nickname": p["nickname"] if p else "이름 미확인", "matches": len(b)} for p, _, b in self.batches]
            self.last_result = {"new": added, "duplicates": skipped, "failed": failed,
                                "profiles": len(self.seen_profiles) if self.multi else 0,
                                "detected_accounts": detected if self.multi else [], "matches": len(ids),
                                "match_ids": list(ids)}

    def archive_match(self, match_id):
        with self.lock:
            entries = self.archive.entries
            fresh = match_id not in entries
            index = len(entries) if fresh else list(entries).index(match_id)
            map_id = MAPS[index % len(MAPS)]
            entry = {"match_id": match_id, "file": f"replay_{sha(match_id)[:20]}.json", "map_id": map_id,
                     "players": 64 + index % 37, "map_name": MAP_NAMES.get(map_id, map_id), "saved_at": utc_now(),
                     "sha256": sha("body " + match_id)}
            collectors = [r for r in self.archive.records.values() if r["match_id"] == match_id]
            if collectors:
                entry.update(collectors=collectors, metadata_file=entry["file"][:-5] + ".metadata.json",
                             upload_file=entry["file"][:-5] + ".upload.json")
            if fresh or collectors:
                entries[match_id] = entry
            return fresh

    def upload_step(self):
        with self.lock:
            if self.last_result is None or self.cancelled or not self.upload["enabled"]:
                return
            self.upload.update(phase="uploading", added=0, duplicates=0, failed=0,
                               pending=self.last_result["new"] + self.last_result["duplicates"])
        while True:
            time.sleep(self.args.match_delay)
            with self.lock:
                if self.upload["pending"] == 0 or self.cancelled:
                    self.upload["phase"] = "pending" if self.upload["pending"] else "done"
                    return
                self.upload["pending"] -= 1
                self.upload["added"] += 1

    def receive(self, nonce, values, profile, rank_matches):
        with self.lock:
            if not self.nonce or not secrets.compare_digest(str(nonce), self.nonce):
                return False
            if not isinstance(values, list) or len(values) > 50 or \
                    not all(isinstance(v, str) and MATCH.fullmatch(v) for v in values):
                return False
            ids = list(dict.fromkeys(values))
            if not ids:
                return False
            identity = None
            if profile:
                identity = {"nickname": str(profile.get("nickname", "")).strip(), "provider": profile.get("provider"),
                            "profile_hash": profile.get("profile_hash"), "identity_source": "bridge_visible_profile"}
            ranks = {r["matchId"]: r for r in (rank_matches or []) if r.get("matchId") in ids}
            if not self.multi:
                self.discovered, self.discovery_profile, self.discovery_ranks = ids, identity, ranks
                self.nonce = None
                self.event.set()
                return True
            key = f"{identity['provider']}:{identity['profile_hash']}" if identity else "legacy:" + sha("|".join(ids))
            if key in self.seen_profiles:
                for i, (p, old_ranks, old_ids) in enumerate(self.batches):
                    if p and identity and (p["provider"], p["profile_hash"]) == (identity["provider"], identity["profile_hash"]):
                        merged = list(dict.fromkeys(old_ids + ids))
                        if len(merged) > 100:
                            return False
                        self.batches[i] = (identity, {**old_ranks, **ranks}, merged)
                        self.discovered = list(dict.fromkeys(self.discovered + ids))
                        if len(merged) > len(old_ids):
                            self.log(f"계정 목록 갱신 · {identity['nickname']} · {len(merged)}경기")
                        break
                return True
            if len(self.batches) >= 10:
                return False
            self.seen_profiles.add(key)
            self.batches.append((identity, ranks, ids))
            self.discovered = list(dict.fromkeys(self.discovered + ids))
            self.log(f"계정 감지 · {identity['nickname'] if identity else '이름 미확인'} · {len(ids)}경기")
            self.event.set()
            return True

    # ----- folders -----

    def list_directories(self, value):
        if not isinstance(value, str) or not value.strip():
            raise Refused("폴더 경로를 입력하세요.")
        path = self.resolve(value)
        if not path.is_dir():
            raise Refused("존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다.")
        folders = []
        for child in sorted(path.iterdir(), key=lambda p: p.name.casefold()):
            if child.name.startswith(".") or not child.is_dir():
                continue
            folders.append({"name": child.name, "path": str(path / child.name)})
            if len(folders) == 300:
                break
        return {"path": str(path), "parent": str(path.parent), "folders": folders}

    def change_output(self, value):
        with self.lock:
            if self.busy:
                raise Refused("수집이 끝난 뒤 저장 폴더를 바꿔주세요.")
            if not isinstance(value, str) or not value.strip():
                raise Refused("저장할 폴더를 선택하세요.")
            path = self.resolve(value)
            try:
                path.mkdir(parents=True, exist_ok=True)
            except OSError as e:
                raise Refused(str(e)) from e
            self.output = path
            self.archive = self.archives.setdefault(str(path), Archive())
            self.log("저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.")

    # ----- tickets -----

    def upload_ticket(self):
        with self.lock:
            if self.busy:
                raise Refused("수집이 끝난 뒤 업로드하세요.")
            entries = self.archive.entries
            candidates = (self.last_result or {}).get("match_ids") or list(entries)[-50:]
            ids = [i for i in candidates if i in entries][:50]
            if not ids:
                raise Refused("먼저 경기를 수집하세요.")
            token = secrets.token_hex(24)
            now = time.monotonic()
            self.tickets = {t: v for t, v in self.tickets.items() if v["expires"] > now}
            self.tickets[token] = {"expires": now + 300, "ids": ids, "claimed": False, "folder": str(self.output)}
            return token

    def ticket_info(self, token, claim):
        with self.lock:
            ticket = self.tickets.get(token)
            if not ticket or ticket["expires"] <= time.monotonic() or ticket["folder"] != str(self.output):
                raise Refused("업로드 요청이 만료됐습니다. 수집기에서 다시 눌러주세요.")
            if claim:
                if ticket["claimed"]:
                    raise Refused("이미 처리한 업로드 요청입니다.")
                ticket["claimed"] = True
            entries = self.archive.entries
            return [{"match_id": i, "map_name": entries[i]["map_name"], "players": entries[i]["players"]}
                    for i in ticket["ids"]]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "FakeCollector"
    collector: FakeCollector = None
    ui: pathlib.Path = None

    def log_message(self, *args):
        pass

    def respond(self, status, body, content_type="application/json; charset=utf-8"):
        if not isinstance(body, bytes):
            body = json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        for name, value in (("Content-Type", content_type), ("Cache-Control", "no-store"),
                            ("X-Content-Type-Options", "nosniff"), ("X-Frame-Options", "DENY"),
                            ("Referrer-Policy", "no-referrer"), ("Content-Security-Policy", CSP)):
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def error(self, status, message):
        self.respond(status, {"error": message})

    @property
    def page_origin(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def host_ok(self):
        if self.headers.get("Host") != f"127.0.0.1:{self.server.server_address[1]}":
            self.error(403, "잘못된 호스트")
            return False
        return True

    def extension_origin(self):
        origin = self.headers.get("Origin")
        return not origin or bool(EXTENSION_ORIGIN.fullmatch(origin))

    def query(self):
        pairs = urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query, keep_blank_values=False)
        out = {}
        for name, value in pairs:
            out.setdefault(name, value)
        return out

    def do_GET(self):
        if not self.host_ok():
            return
        c = self.collector
        path = urllib.parse.urlsplit(self.path).path
        if path == "/collector-status":
            if not self.extension_origin():
                return self.error(403, "확장 기능에서 연결하세요.")
            with c.lock:
                return self.respond(200, {"collector": VERSION, "metadata_schema": 1, "nonce": c.nonce})
        if path == "/api/state":
            return self.respond(200, c.state())
        if path == "/api/run-outcomes":
            return self.respond(200, c.run_outcomes())
        if path in ("/api/ticket", "/api/claim-ticket"):
            try:
                return self.respond(200, {"matches": c.ticket_info(self.query().get("ticket", ""),
                                                                   path == "/api/claim-ticket")})
            except Refused as e:
                return self.error(400, str(e))
        if path in ("/exports/collector_history.csv", "/exports/collector_records.json"):
            with c.lock:
                archive = c.archive
                if not archive.records:
                    return self.error(404, "아직 수집자 기록이 없습니다.")
                if path.endswith(".csv"):
                    return self.respond(200, archive.history_csv(), "text/csv; charset=utf-8")
                text = json.dumps({"version": 1, "records": archive.records}, ensure_ascii=False, indent=2)
                return self.respond(200, text.encode("utf-8"))
        if path == "/__fake/opened":
            return self.respond(200, {"opened": list(c.opened)})
        if path in PAGE_FILES:
            name, content_type = PAGE_FILES[path]
            return self.respond(200, (self.ui / name).read_bytes(), content_type)
        self.error(404, "찾을 수 없습니다.")

    def do_POST(self):
        if not self.host_ok():
            return
        path = urllib.parse.urlsplit(self.path).path
        origin = self.headers.get("Origin")
        extension = path == "/matches" or (path == "/api/scan" and origin != self.page_origin)
        if extension and not self.extension_origin():
            return self.error(403, "확장 기능에서 연결하세요.")
        if not extension and (origin != self.page_origin
                              or not self.headers.get("Content-Type", "").startswith("application/json")):
            return self.error(403, "수집기 화면에서 실행하세요.")
        try:
            length = int(self.headers.get("Content-Length", "0").strip())
        except ValueError as e:
            return self.error(400, str(e)[:180])
        if not 1 <= length <= 100000:
            return self.error(400, "요청 크기를 확인하세요.")
        try:
            body = json.loads(self.rfile.read(length).decode("utf-8-sig"))
        except ValueError as e:
            return self.error(400, str(e)[:180])
        if not isinstance(body, dict):
            return self.error(400, "요청 형식이 다릅니다.")
        route = getattr(self, "post_" + path.strip("/").replace("/", "_").replace("-", "_"), None)
        if route is None:
            return self.error(404, "찾을 수 없습니다.")
        try:
            reply = route(body)
        except Refused as e:
            return self.error(400, str(e)[:180])
        if reply is not None:
            return self.respond(*reply) if isinstance(reply, tuple) else self.respond(200, reply)
        self.respond(200, {"ok": True})

    def post_matches(self, body):
        accepted = self.collector.receive(self.query().get("nonce", ""), body.get("match_ids"), body.get("collector"),
                                          body.get("rank_matches"))
        return None if accepted else (403, {"error": "대기 중인 요청이 아닙니다."})

    def post_api_collect(self, body):
        ids = parse_ids(body.get("links", ""), self.collector.args.bridge_host)
        self.collector.start(ids, nickname=body.get("nickname", ""))

    def post_api_discover(self, body):
        self.collector.start(None, self.collector.args.discover_seconds)

    def post_api_scan(self, body):
        origin = "page" if self.headers.get("Origin") == self.page_origin else "extension"
        self.collector.start(None, self.collector.args.scan_seconds, multi=True, origin=origin)

    def post_api_stop(self, body):
        self.collector.stop()

    def post_api_output(self, body):
        self.collector.change_output(body.get("path"))

    def post_api_directories(self, body):
        value = body.get("path")
        if not value:
            value = str(self.collector.output)
        return self.collector.list_directories(value)

    def post_api_folder(self, body):
        c = self.collector
        c.output.mkdir(parents=True, exist_ok=True)
        c.opened.append(str(c.output))

    def post_api_extension_folder(self, body):
        folder = self.collector.home / "bridge_companion_extension"
        if not (folder / "manifest.json").is_file():
            raise Refused("연결 확장 폴더가 없습니다. ZIP 전체를 압축 해제한 뒤 다시 실행하세요.")
        self.collector.opened.append(str(folder))

    def post_api_upload_ticket(self, body):
        return {"ticket": self.collector.upload_ticket()}

    def post_api_exit(self, body):
        self.collector.stop()
        threading.Thread(target=self.server.shutdown, daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ui", default=str(pathlib.Path(__file__).resolve().parents[2] / "build" / "default" / "collector_ui"),
                        help="the page files as the build makes them (build/<preset>/collector_ui)")
    parser.add_argument("--home", required=True, help="program folder (extension folder lives here)")
    parser.add_argument("--output", required=True, help="archive folder")
    parser.add_argument("--bridge-host", default="bridge.example.invalid")
    parser.add_argument("--match-delay", type=float, default=0.3, help="seconds per simulated download")
    parser.add_argument("--scan-seconds", type=float, default=75)
    parser.add_argument("--discover-seconds", type=float, default=180)
    parser.add_argument("--upload", choices=("off", "on"), default="off")
    parser.add_argument("--seed", type=int, default=0, help="matches already archived at start")
    args = parser.parse_args()

    Handler.collector = FakeCollector(args)
    Handler.ui = pathlib.Path(args.ui)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
