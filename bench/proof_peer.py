"""The replay proof in plain Python (standard library only): the peer that
`replay_payload_bench` is compared with on the same response file.

The same checks in the same order: the size limit, the response's JSON and
its "replayData" string, strict Base64, gzip inflation capped one byte past
20,000,000 bytes, the document's JSON (json.loads detects UTF-8/16/32), its
shape (an object with "o", "m", "t", "p", version "v2", "p" a list, a
positive scale, width and height) and 1 to 150 players.

    /usr/bin/python3 bench/proof_peer.py RESPONSE_FILE
"""
import binascii
import json
import math
import statistics
import sys
import time
import zlib

MAX_BODY = 3_000_000
MAX_DECODED = 20_000_000
RUNS = 5


class NotAReplay(Exception):
    pass


def inflate(stream):
    inflater = zlib.decompressobj(wbits=16 + zlib.MAX_WBITS)
    text = inflater.decompress(stream, MAX_DECODED + 1)
    if len(text) > MAX_DECODED:
        raise NotAReplay("압축 해제 크기가 20MB를 넘습니다.")
    if not inflater.eof or inflater.unused_data:
        raise NotAReplay("not one whole gzip member")
    return text


def validate_response(body):
    if len(body) > MAX_BODY:
        raise NotAReplay("리플레이 응답은 최대 3MB까지 보관합니다.")
    response = json.loads(body.decode("utf-8-sig"))
    data = response.get("replayData") if isinstance(response, dict) else None
    if not isinstance(data, str):
        raise NotAReplay("실제 replayData 응답이 아닙니다.")
    document = json.loads(inflate(binascii.a2b_base64(data, strict_mode=True)))
    if not isinstance(document, dict):
        raise NotAReplay("압축 해제 결과의 최상위 값이 객체가 아닙니다.")
    missing = sorted(key for key in ("o", "m", "t", "p") if key not in document)
    if missing:
        raise NotAReplay("필수 최상위 필드 누락: %r" % missing)
    options, match = document["o"], document["t"]
    if not isinstance(options, dict) or options.get("v") != "v2":
        raise NotAReplay("지원하지 않는 리플레이 버전: %r" % (options,))
    if not isinstance(document["p"], list):
        raise NotAReplay("p(플레이어)가 배열이 아닙니다.")
    scale = float(options.get("s", 0))
    width, height = int(match.get("w", 0)), int(match.get("h", 0))
    if not (scale > 0 and math.isfinite(scale) and width > 0 and height > 0):
        raise NotAReplay("좌표 배율 또는 지도 크기가 올바르지 않습니다.")
    players = len(document["p"])
    if not 1 <= players <= 150:
        raise NotAReplay("플레이어 수가 지원 범위를 벗어납니다.")
    return {"map_id": match.get("m", "unknown"), "players": players}


def median_ms(run):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000, result


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: proof_peer.py RESPONSE_FILE")
    with open(sys.argv[1], "rb") as f:
        body = f.read()
    stream = binascii.a2b_base64(json.loads(body.decode("utf-8-sig"))["replayData"], strict_mode=True)
    inflate_ms, text = median_ms(lambda: inflate(stream))
    proof_ms, result = median_ms(lambda: validate_response(body))
    print("python response: %d bytes, document: %d bytes, result %s" %
          (len(body), len(text), json.dumps(result, ensure_ascii=False)))
    print("python zlib inflate:      %8.1f ms (median of %d)" % (inflate_ms, RUNS))
    print("python validate_response: %8.1f ms (median of %d)" % (proof_ms, RUNS))


if __name__ == "__main__":
    main()
