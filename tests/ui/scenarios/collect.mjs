// Paste two links and a nickname, start from the keyboard, follow the run to
// "done", see the outcome beside the start button and the files and records
// appear; bad input shows the service's Korean message under its field.
// options: links (two pasted links), nickname, bridgeHost
import assert from 'node:assert/strict';
import { load, step, text, texts, until, visible } from '../lib/session.mjs';

// The run has ended once the newest log line is its summary and the newest
// download line names lastId (the real collector logs each saved file in
// between).
async function waitForRunEnd(page, lastId, label, timeoutMs = 30000) {
  await until(`run ending after ${lastId} with phase "${label}"`, async () => {
    const logs = await texts(page, '#logs li');
    const download = logs.find((line) => line.startsWith('다운로드 중 · '));
    return /^(수집 완료|중지됨) · /.test(logs[0] || '') && download === `다운로드 중 · ${lastId}`
      && (await text(page, '#phase')) === label;
  }, timeoutMs);
}

export default async function run(session, options) {
  const { page } = session;
  const host = options.bridgeHost || 'bridge.example.invalid';
  const stamp = Date.now().toString(36);
  const links = options.links || [
    `https://${host}/ko/2d-replay/steam/match.ui.${stamp}.alpha`,
    `https://${host}/ko/2d-replay/steam/match.ui.${stamp}.bravo?lang=ko`,
  ];
  const ids = links.map((link) => link.split(/[/?#]/).find((part) => part.startsWith('match.')));
  const nickname = options.nickname || '배그장인';

  await load(session);
  await page.focus('#links');
  await page.fill('#links', links.join('\n'));
  await page.keyboard.press('Tab');
  await page.keyboard.type(nickname);
  await page.focus('#links');
  await page.keyboard.press('Control+Enter');
  step('links and nickname entered, started with Ctrl+Enter');

  await waitForRunEnd(page, ids[1], '수집 완료');
  assert.equal(await text(page, '#progress-text'), '2 / 2 경기 (100%)');
  const bar = await page.evaluate(() => [document.getElementById('progress').value, document.getElementById('progress').max]);
  assert.deepEqual(bar, [2, 2]);
  assert.equal(await text(page, '#collect-error'), '');
  assert.match((await texts(page, '#logs li'))[0], /^수집 완료 · 신규 \d+ · 중복 \d+ · 실패 0/);
  assert.equal(await text(page, '#run-status-title'), '수집 완료');
  assert.match(await text(page, '#run-counts'), /^요청 2경기 · 새로 보관 \d · 이미 보관됨 \d · 실패 0$/);
  assert.equal(await page.getAttribute('#progress', 'data-tone'), 'good');
  const [, added, kept] = /새로 보관 (\d) · 이미 보관됨 (\d)/.exec(await text(page, '#run-counts'));
  assert.equal(Number(added) + Number(kept), 2, 'new + duplicates');
  assert.equal(await visible(page, '#result'), false, 'the outcome is told once, beside the start button');
  await until('announcement', async () => (await text(page, '#live')).startsWith('수집 완료'));
  step('run reached "done" with progress 2 / 2');

  await until('files listed', async () => {
    const shown = await texts(page, '#files td.id');
    return ids.every((id) => shown.includes(id));
  });
  const first = await page.locator('#files tr').first().locator('td').allTextContents();
  assert.equal(first[3], ids[1], 'newest file first');
  assert.ok(first[0].length > 0 && first[0] !== '—', 'map name');
  assert.match(first[1], /^\d+명$/);
  assert.match(first[2], /\d{4}\. \d{2}\. \d{2}\./);
  step('files appear with map, players, time and match ID');

  const records = await page.locator('#records tr').evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  const mine = records.filter((r) => r[2] === nickname);
  assert.ok(mine.length >= 2, `two records for ${nickname}`);
  for (const r of mine) assert.deepEqual(r.slice(3), ['—', '—', '—', '—', '미확인', '보관됨']);
  assert.deepEqual(mine.map((r) => r[0]).sort(), [...ids].sort());
  assert.ok((await texts(page, '#accounts li')).includes(nickname));
  assert.ok(await visible(page, '#csv-link'));
  const downloads = await page.evaluate(async () => {
    const csv = await fetch(document.getElementById('csv-link').href);
    const json = await fetch(document.getElementById('json-link').href);
    return [csv.status, await csv.text(), json.status, await json.json()];
  });
  assert.equal(downloads[0], 200);
  assert.ok(downloads[1].includes(nickname), 'CSV holds the nickname');
  assert.equal(downloads[2], 200);
  const recorded = Object.values(downloads[3].records).map((r) => r.match_id);
  assert.ok(ids.every((id) => recorded.includes(id)), 'JSON holds both matches');
  await session.shots('done', { focus: '#run-status' });
  step('records, known account and downloads');

  const refusals = [
    [`http://${host}/ko/2d-replay/match.ui.plain`, 'PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.'],
    ['https://elsewhere.example/match.ui.other', 'PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.'],
    ['Match.capital', '경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.'],
    ['   ', '경기 링크를 1~50개 입력하세요.'],
  ];
  for (const [pasted, message] of refusals) {
    await page.fill('#links', pasted);
    await page.click('#collect-button');
    await until(`error for ${JSON.stringify(pasted)}`, async () => (await text(page, '#links-error')).startsWith(message)
      && (await page.getAttribute('#links', 'aria-invalid')) === 'true');
    assert.equal(await text(page, '#collect-error'), '');
  }
  assert.equal(await text(page, '#phase'), '수집 완료', 'a refused start changes nothing');
  await session.shots('invalid-link', { focus: '#links' });
  step('refused links show the Korean message under the box');

  await page.fill('#links', ids[0]);
  await page.fill('#nickname', 'x'.repeat(65));
  await page.click('#collect-button');
  await until('nickname error', async () => (await text(page, '#nickname-error')) === '수집자·티어 정보 형식을 확인하세요.');
  assert.equal(await text(page, '#links-error'), '', 'the links were fine');
  await page.fill('#nickname', '');
  assert.equal(await text(page, '#nickname-error'), '', 'an edit clears the error');
  await page.click('#collect-button');
  await waitForRunEnd(page, ids[0], '수집 완료');
  assert.equal(await text(page, '#run-counts'), '요청 1경기 · 새로 보관 0 · 이미 보관됨 1 · 실패 0', 'the match is a duplicate now');
  step('a bad nickname is refused; the next start clears the message');
}
