// How the page shows snapshots that a test cannot easily bring about in the
// service: every phase, every upload status form, hostile texts, 60 log
// lines, a wait that ended without a list, a broken run, failures grouped by
// their reason, a lost service and polling that never overlaps. The page
// files come from the service; GET /api/state and GET /api/run-outcomes are
// answered by this script.
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible } from '../lib/session.mjs';

const HOSTILE = '<img src=x onerror="window.__xss=1">';

function snapshot(overrides = {}) {
  return {
    upload: { enabled: false, phase: 'disabled', pending: 0 },
    phase: 'ready', completed: 0, total: 0, stored: 1, extension_folder: 'C:\\수집기\\bridge_companion_extension',
    collector: '2.2.0', busy: false, waiting: false, message: '경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.',
    logs: [], folder: 'C:\\수집기\\리플레이_보관',
    files: [{
      match_id: `match.${HOSTILE}`, file: 'replay_0.json', map_id: 'Baltic_Main', players: 97, map_name: HOSTILE,
      saved_at: '2024-05-01T12:00:00+00:00', sha256: '0'.repeat(64),
    }],
    collector_records: [{
      nickname: HOSTILE, provider: 'kakao', profile_hash: 'a'.repeat(64), identity_source: 'bridge_visible_profile',
      match_id: 'match.x', collected_at: '2024-05-01T12:00:00+00:00', last_collected_at: '2024-05-01T12:00:00+00:00',
      rank_source: 'bridge_authenticated_match_list', rank_status: 'placement', rank_before: null,
      rank_after: { tier: 'Diamond', subTier: null }, rp_before: 0, rp_after: 2700, rp_change: 2700,
      start_time: '2024-05-01T21:00:00+09:00', map_id: 'Baltic_Main', game_mode: 'squad',
      placement_match: true, final_placement_match: false,
    }],
    metadata_records: 1, profiles: 0, known_accounts: [HOSTILE], detected_accounts: [], scan_seconds_left: 0,
    last_result: null,
    ...overrides,
  };
}

const PHASES = {
  ready: '준비됨', connecting: 'Bridge 연결 대기 중', downloading: '내려받는 중', needs_setup: '경기 목록을 받지 못했습니다',
  done: '수집 완료', partial: '일부 실패', cancelled: '중지됨', error: '오류로 중단됨', some_new_phase: '상태 확인 중',
};

const UPLOADS = [
  [{ enabled: false, phase: 'disabled', pending: 0 }, '꺼짐', null],
  [{ enabled: true, phase: 'ready', username: 'pubg_fan', origin: 'https://upload.example', pending: 0, added: 0, duplicates: 0, failed: 0 }, '준비됨', ['0', '0', '0', '0']],
  [{ enabled: true, phase: 'uploading', username: 'pubg_fan', origin: 'https://upload.example', pending: 4, added: 1, duplicates: 0, failed: 0 }, '업로드 중', ['4', '1', '0', '0']],
  [{ enabled: true, phase: 'pending', username: 'pubg_fan', origin: 'https://upload.example', pending: 2, added: 3, duplicates: 1, failed: 1 }, '남은 업로드 있음', ['2', '3', '1', '1']],
  [{ enabled: true, phase: 'done', username: 'pubg_fan', origin: 'https://upload.example', pending: 0, added: 5, duplicates: 2, failed: 0 }, '완료', ['0', '5', '2', '0']],
];

export default async function run(session) {
  const { page } = session;
  let current = snapshot();
  let mode = 'answer';
  let inFlight = 0;
  let most = 0;
  const started = [];
  await page.route('**/api/state', async (route) => {
    inFlight += 1;
    most = Math.max(most, inFlight);
    started.push({ at: Date.now() });
    try {
      if (mode === 'slow') await new Promise((r) => setTimeout(r, 1500));
      if (mode === 'down') await route.abort('connectionrefused');
      else await route.fulfill({ status: 200, contentType: 'application/json; charset=utf-8', body: JSON.stringify(current) });
    } finally {
      inFlight -= 1;
    }
  });
  await load(session);
  // The page polls at once when it becomes visible again.
  const show = async (overrides, probe, what) => {
    current = snapshot(overrides);
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await until(what, probe);
  };

  for (const [phase, label] of Object.entries(PHASES)) {
    await show({ phase }, async () => (await text(page, '#phase')) === label, `phase ${phase}`);
  }
  step('every phase has a Korean label');

  for (const [upload, label, counters] of UPLOADS) {
    await show({ upload }, async () => (await text(page, '#upload-phase')) === label, `upload ${upload.phase}`);
    if (counters) {
      assert.deepEqual(await texts(page, '#upload-counters dd'), counters);
      assert.match(await text(page, '#upload-detail'), /pubg_fan \(https:\/\/upload\.example\)/);
    } else {
      assert.equal(await visible(page, '#upload-counters'), false);
    }
  }
  await session.shots('upload-done', { focus: '#upload-title' });
  step('every upload status form');

  assert.equal(await text(page, '#files td.id'), `match.${HOSTILE}`);
  assert.equal(await page.locator('#records td[data-label="닉네임"]').first().textContent(), HOSTILE);
  assert.deepEqual(await texts(page, '#records tr:first-child td'),
    ['match.x', '2024. 05. 01. 오후 09:00', HOSTILE, '다이아몬드', '0', '2,700', '+2,700', '배치고사', '보관 안 됨']);
  assert.equal(await page.locator('main img').count(), 0);
  assert.equal(await page.evaluate(() => window.__xss), undefined);
  step('outside texts are shown as text');

  const logs = Array.from({ length: 60 }, (_, i) => `기록 ${i + 1} · ${HOSTILE}`);
  await show({
    phase: 'connecting', busy: true, waiting: true, scan_seconds_left: 74, logs, message: logs[59],
    detected_accounts: [{ nickname: '첫째', matches: 12 }, { nickname: '이름 미확인', matches: 3 }],
  }, async () => (await texts(page, '#logs li')).length === 60, '60 log lines');
  assert.equal(await text(page, '#countdown'), '남은 대기 시간 1분 14초');
  assert.deepEqual(await texts(page, '#detected-list li'), ['첫째 · 12경기', '이름 미확인 · 3경기']);
  const newest = await page.evaluate(() => {
    const box = document.getElementById('logs').getBoundingClientRect();
    const first = document.querySelector('#logs li').getBoundingClientRect();
    return [document.querySelector('#logs li').textContent, first.top >= box.top && first.bottom <= box.bottom];
  });
  assert.deepEqual(newest, [logs[59], true], 'newest line first and in view');
  assert.equal(await enabled(page, '#stop-button'), true);
  await session.shots('scan-waiting', { focus: '#run-status' });
  step('countdown, detected accounts and newest log line in view');

  await show({ phase: 'downloading', busy: true, completed: 3, total: 8 },
    async () => (await text(page, '#progress-text')) === '3 / 8 경기 (38%)', 'progress');
  await show({
    phase: 'done', last_result: {
      new: 2, duplicates: 1, failed: 0, profiles: 2,
      detected_accounts: [{ nickname: '첫째', matches: 2 }, { nickname: '둘째', matches: 1 }], matches: 3, match_ids: [],
    },
  }, async () => (await text(page, '#run-counts')) === '요청 3경기 · 새로 보관 2 · 이미 보관됨 1 · 실패 0 · 감지한 계정 2개: 첫째 · 2경기, 둘째 · 1경기', 'result');
  step('progress and last result');

  const missed = '경기 목록을 받지 못했습니다. 확장 기능 설치·로그인 상태를 확인하거나 경기 링크로 수집하세요.';
  await show({ phase: 'needs_setup', logs: [missed], message: missed },
    async () => (await text(page, '#run-status-title')) === '경기 목록을 받지 못했습니다', 'needs setup');
  const said = await page.evaluate((line) => document.body.innerText.split(line).length - 1, missed);
  assert.equal(said, 1, 'the collector\'s sentence appears once');
  assert.equal(await page.getAttribute('#extension-status', 'data-state'), 'missed');
  await page.evaluate(() => { document.getElementById('extension-guide').open = false; });
  await page.click('#guide-button');
  assert.equal(await page.evaluate(() => [document.getElementById('extension-guide').open, document.activeElement.id].join()), 'true,guide-summary');
  await session.shots('needs-setup', { focus: '#run-status' });
  const broken = '수집 기록 저장 실패 · 파일을 쓰지 못했습니다. 디스크 공간을 확인하세요. · 기존 보관본은 유지됩니다.';
  await show({ phase: 'error', logs: [broken], message: broken },
    async () => (await text(page, '#run-status-title')) === '오류로 중단됨', 'error');
  assert.equal(await text(page, '#run-note'), broken);
  assert.equal(await page.getAttribute('#run-status', 'data-tone'), 'bad');
  await page.emulateMedia({ colorScheme: 'dark' });
  await session.shots('error-dark', { focus: '#run-status' });
  await page.emulateMedia({ colorScheme: 'light' });
  step('a wait without a list and a broken run are explained beside the start button');

  const lost = ['match.lost.one', 'match.lost.two', 'match.lost.three'];
  const reasons = ['HTTP 404 · Bridge에서 경기 조회가 가능한지 확인하세요.', '리플레이 형식이 다릅니다.'];
  await page.route('**/api/run-outcomes', (route) => route.fulfill({
    status: 200, contentType: 'application/json; charset=utf-8',
    body: JSON.stringify({
      run: 1, kind: 'links', origin: 'page', current: null,
      outcomes: lost.map((id, i) => ({ match_id: id, outcome: 'failed', cause: 'other', message: reasons[i % 2] })),
    }),
  }));
  const posted = [];
  await page.route('**/api/collect', async (route) => {
    posted.push(JSON.parse(route.request().postData()));
    await route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok": true}' });
  });
  await show({
    phase: 'partial', logs: [], last_result: {
      new: 0, duplicates: 0, failed: 3, profiles: 0, detected_accounts: [], matches: 3, match_ids: lost,
    },
  }, async () => (await page.locator('#failure-list .failure-group').count()) === 2, 'failures grouped by reason');
  assert.equal(await text(page, '#run-status-title'), '모두 실패');
  assert.deepEqual(await texts(page, '#failure-list .reason'), reasons);
  assert.deepEqual(await texts(page, '#failure-list .failure-count'), ['2경기', '1경기']);
  assert.equal(await page.locator('#failure-list .id-copy').count(), 3);
  await page.click('#retry-button');
  await until('retry posted', async () => posted.length === 1);
  assert.deepEqual(posted[0], { links: lost.join('\n'), nickname: '' });
  await page.unroute('**/api/collect');
  await page.unroute('**/api/run-outcomes');
  step('failures are grouped by their reason and all retried');

  await show({ phase: 'done', last_result: {
    new: 2, duplicates: 1, failed: 0, profiles: 2,
    detected_accounts: [{ nickname: '첫째', matches: 2 }, { nickname: '둘째', matches: 1 }], matches: 3, match_ids: [],
  } }, async () => (await text(page, '#run-counts')) === '요청 3경기 · 새로 보관 2 · 이미 보관됨 1 · 실패 0 · 감지한 계정 2개: 첫째 · 2경기, 둘째 · 1경기', 'result back');
  mode = 'down';
  await until('no answer shown', async () => (await text(page, '#connection-text')) === '수집기가 응답하지 않습니다. 다시 연결하는 중…');
  assert.ok(await visible(page, '#offline-banner'));
  assert.equal(await enabled(page, '#collect-button'), false, 'actions wait for the service');
  assert.equal(await text(page, '#run-counts'), '요청 3경기 · 새로 보관 2 · 이미 보관됨 1 · 실패 0 · 감지한 계정 2개: 첫째 · 2경기, 둘째 · 1경기', 'last data kept');
  await until('announced', async () => (await text(page, '#live')) === '수집기가 응답하지 않습니다. 수집기를 다시 실행하세요.');
  const retriesFrom = started.length;
  await page.waitForTimeout(4000);
  assert.ok(started.length - retriesFrom >= 1 && started.length - retriesFrom <= 4, 'keeps retrying, not hammering');
  await session.shots('offline');
  mode = 'answer';
  await until('back online', async () => (await text(page, '#connection-text')) === '연결됨', 10000);
  assert.equal(await visible(page, '#offline-banner'), false);
  await until('reconnect announced', async () => (await text(page, '#live')) === '수집기에 다시 연결했습니다.');
  assert.equal(await enabled(page, '#collect-button'), true);
  step('a silent service is reported and retried');

  mode = 'slow';
  current = snapshot({ phase: 'downloading', busy: true, completed: 1, total: 5 });
  await page.route('**/api/stop', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: '{"ok": true}' }));
  await page.waitForTimeout(1000);
  await page.click('#stop-button');
  await page.waitForTimeout(4000);
  mode = 'answer';
  assert.equal(most, 1, 'never two state requests at once');
  current = snapshot({ phase: 'done' });
  const from = started.length;
  await page.waitForTimeout(5000);
  const idle = started.slice(from).map((s) => s.at);
  const idleGaps = idle.slice(1).map((t, i) => t - idle[i]);
  assert.ok(idleGaps.length >= 1 && Math.min(...idleGaps) >= 1500, `slower when idle (${idleGaps})`);
  step('polling never overlaps and slows down when idle');
}
