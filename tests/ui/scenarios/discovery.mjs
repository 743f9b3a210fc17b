// Connect to the Bridge tab and run a multi-account scan, with this script
// playing the companion extension (GET /collector-status, POST /matches).
// options: scanEnds (the scan window is short enough to wait for its end;
// otherwise the scan is stopped once both accounts are shown), ids (three
// match IDs the Bridge serves), origin (the extension's Origin header)
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible, waitForPhase } from '../lib/session.mjs';

const HASH_A = 'a1'.repeat(32);

async function handOver(base, body, origin) {
  const from = origin ? { Origin: origin } : {};
  const status = await fetch(`${base}/collector-status`, { headers: from }).then((r) => r.json());
  assert.match(String(status.nonce), /^[0-9a-f]{48}$/, 'a nonce is pending');
  const reply = await fetch(`${base}/matches?nonce=${status.nonce}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...from },
    body: JSON.stringify(body),
  });
  assert.equal(reply.status, 200, `hand-over accepted: ${await reply.text()}`);
}

function rank(matchId, before, after, rpBefore, rpAfter) {
  return {
    matchId, startTime: '2024-05-01T21:00:00+09:00', map: 'Baltic_Main', partyType: 'squad', leagueType: 'competitive',
    rankBeforeMatch: before, rankAfterMatch: after, rankPointsBeforeMatch: rpBefore, rankPointsAfterMatch: rpAfter,
    wasRankPointPlacementMatch: false, wasRankPointFinalPlacementMatch: false,
  };
}

async function rows(page) {
  return page.locator('#records tr').evaluateAll((trs) => trs.map((r) => [...r.cells].map((c) => c.textContent)));
}

export default async function run(session, options) {
  const { page, base } = session;
  const stamp = Date.now().toString(36);
  const ids = options.ids || ['a', 'b', 'c'].map((n) => `match.found.${stamp}.${n}`);
  const origin = options.origin;
  await load(session);

  await page.click('#discover-button');
  await waitForPhase(page, 'Bridge 연결 대기 중');
  await until('waiting shown', async () => visible(page, '#waiting'));
  assert.match(await text(page, '#countdown'), /^남은 대기 시간 (3분 00초|2분 [45]\d초)$/);
  assert.equal(await page.evaluate(() => document.getElementById('progress').hasAttribute('value')), false, 'indeterminate progress');
  assert.equal(await text(page, '#progress-text'), '경기 목록을 받는 중…');
  assert.equal(await enabled(page, '#scan-button'), false);
  assert.equal(await enabled(page, '#stop-button'), true);
  assert.equal(await text(page, '#run-status-title'), 'Bridge 탭 연결 — 확장 프로그램을 기다립니다');
  assert.equal(await text(page, '#wait-stop-button'), '대기 멈추기');
  await session.shots('waiting', { focus: '#run-status' });
  step('discovery waits with a countdown');

  await handOver(base, {
    match_ids: ids.slice(0, 2),
    collector: { nickname: '카카오짱', provider: 'kakao', profile_hash: HASH_A },
    rank_matches: [
      rank(ids[0], { tier: 'Gold', subTier: '2' }, { tier: 'Gold', subTier: '1' }, 1500, 1525),
      rank(ids[1], { tier: 'Platinum', subTier: '5' }, { tier: 'Platinum', subTier: '5' }, 1600, 1580),
    ],
  }, origin);
  await waitForPhase(page, '수집 완료');
  assert.equal(await visible(page, '#waiting'), false);
  await until('tier records', async () => (await rows(page)).filter((r) => r[2] === '카카오짱' && r[8] === '보관됨').length === 2);
  const mine = (await rows(page)).filter((r) => r[2] === '카카오짱');
  const expected = [['카카오짱', '골드 1', '1,500', '1,525', '+25', '기록됨'], ['카카오짱', '플래티넘 5', '1,600', '1,580', '-20', '기록됨']];
  for (const row of expected) assert.ok(mine.some((r) => JSON.stringify(r.slice(2, 8)) === JSON.stringify(row)), `row ${row}`);
  assert.ok(mine.every((r) => r[8] === '보관됨'), 'both matches archived');
  assert.equal(await page.getAttribute('#extension-status', 'data-state'), 'used');
  const trend = await page.locator('#records td[data-trend="down"]').count();
  assert.ok(trend >= 1, 'a loss is marked');
  step('hand-over downloads and records tiers and RP');

  await page.click('#scan-button');
  await waitForPhase(page, 'Bridge 연결 대기 중');
  await handOver(base, { match_ids: [ids[0], ids[2]], collector: { nickname: '카카오짱', provider: 'kakao', profile_hash: HASH_A } }, origin);
  await handOver(base, { match_ids: [ids[1]] }, origin);
  await until('two detected accounts', async () => (await texts(page, '#detected-list li')).length === 2);
  assert.deepEqual(await texts(page, '#detected-list li'), ['카카오짱 · 2경기', '이름 미확인 · 1경기']);
  assert.match((await texts(page, '#logs li'))[0], /^계정 감지 · 이름 미확인 · 1경기$/);
  assert.match(await text(page, '#countdown'), /^남은 대기 시간 (1분 [01]\d초|\d+초)$/);
  assert.equal(await text(page, '#run-status-title'), '여러 계정 스캔 중 — 확장 프로그램을 기다립니다');
  assert.match(await text(page, '#run-counts'), / · 받은 계정 2개$/);
  await session.shots('scan', { focus: '#run-status' });
  step('scan shows the detected accounts');

  if (options.scanEnds) {
    await waitForPhase(page, '수집 완료', 90000);
    assert.match(await text(page, '#run-counts'),
      /^요청 3경기 · .* · 감지한 계정 2개: 카카오짱 · 2경기, 이름 미확인 · 1경기$/);
    step('scan ends and shows its accounts in the result');
  } else {
    await page.click('#stop-button');
    await waitForPhase(page, '중지됨', 30000);
    step('scan stopped');
  }
}
