// The outcome of a run beside the start button, brought into view on a
// narrow screen: two of two downloads fail
// ("모두 실패" in the error colour, each match with its reason), a retry
// re-posts just the failed IDs, a second retry finishes the run. The records
// table tells each record's match, date and whether it was archived.
// options: ids (two match IDs that the Bridge refuses at first), reasons (the
// two failure reasons the collector logs), nickname
// hooks: serve-first (the Bridge now serves ids[0]), serve-rest (and ids[1])
import assert from 'node:assert/strict';
import { DESKTOP, NARROW, enabled, load, step, text, texts, until, visible } from '../lib/session.mjs';

async function outcome(page) {
  return {
    headline: await text(page, '#run-status-title'),
    tone: await page.getAttribute('#run-status-title', 'data-tone'),
    counts: await text(page, '#run-counts'),
    // [match ID, reason] of each failed match, through the reason groups.
    failed: await page.locator('#failure-list .failure-group').evaluateAll((groups) => groups.flatMap((g) => [
      ...g.querySelectorAll('.id-copy')].map((button) => [
      button.getAttribute('aria-label').replace('경기 ID 복사: ', ''),
      g.querySelector('.reason').textContent,
    ]))),
  };
}

async function waitForOutcome(page, headline) {
  await until(`outcome "${headline}"`, async () => (await visible(page, '#run-status'))
    && (await text(page, '#run-status-title')) === headline && enabled(page, '#collect-button'), 30000);
  return outcome(page);
}

async function recordOutcomes(page) {
  return page.locator('#records tr').evaluateAll((rows) => rows.map((r) => [
    r.querySelector('.id-copy').getAttribute('aria-label').replace('경기 ID 복사: ', ''),
    r.cells[8].textContent,
  ]).sort());
}

export default async function run(session, options) {
  const { page } = session;
  const { ids, reasons, nickname } = options;
  const posted = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/api/collect')) posted.push(JSON.parse(request.postData()));
  });
  await load(session);
  await page.fill('#links', ids.join('\n'));
  await page.fill('#nickname', nickname);
  // On a narrow screen the start button may sit at the bottom of the window.
  await page.setViewportSize(NARROW);
  await page.locator('#collect-button').evaluate((button) => button.scrollIntoView({ block: 'end' }));
  await page.click('#collect-button');

  const allFailed = await waitForOutcome(page, '모두 실패');
  const shown = await page.evaluate(() => {
    const box = document.getElementById('run-status').getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight;
  });
  assert.ok(shown, 'the outcome is brought into view');
  await page.setViewportSize(DESKTOP);
  assert.equal(allFailed.tone, 'bad');
  assert.equal(allFailed.counts, '요청 2경기 · 새로 보관 0 · 이미 보관됨 0 · 실패 2');
  assert.deepEqual(allFailed.failed, [[ids[0], reasons[0]], [ids[1], reasons[1]]]);
  const colours = await page.evaluate(() => {
    const danger = getComputedStyle(document.querySelector('.error')).color;
    const of = (selector) => getComputedStyle(document.querySelector(selector)).color;
    return [danger, of('#run-status-title'), of('#run-counts [data-tone="bad"]')];
  });
  assert.ok(colours.every((c) => c === colours[0]), `error colour everywhere (${colours})`);
  assert.equal(await text(page, '#phase'), '모두 실패');
  assert.equal(await page.getAttribute('#progress', 'data-tone'), 'bad');
  assert.equal(await page.locator('#run-counts [data-tone="bad"]').textContent(), '실패 2');
  assert.ok((await text(page, '#live')).startsWith('모두 실패'), 'the outcome is announced');
  assert.deepEqual(await recordOutcomes(page), [[ids[0], '실패'], [ids[1], '실패']].sort());
  const why = await page.locator('#records tr', { has: page.locator(`[aria-label="경기 ID 복사: ${ids[0]}"]`) })
    .locator('td[data-label="보관"]').getAttribute('title');
  assert.equal(why, reasons[0], 'a failed record tells why on hover');
  await session.shots('all-failed', { focus: '#run-status' });
  step('all failed: "모두 실패" in the error colour, each match with its reason');

  await session.hook('serve-first');
  await page.click('#retry-button');
  const partial = await waitForOutcome(page, '일부 실패');
  assert.deepEqual(posted[1], { links: ids.join('\n'), nickname });
  assert.equal(partial.tone, 'warn');
  assert.equal(partial.counts, '요청 2경기 · 새로 보관 1 · 이미 보관됨 0 · 실패 1');
  assert.deepEqual(partial.failed, [[ids[1], reasons[1]]]);
  assert.deepEqual(await recordOutcomes(page), [[ids[0], '보관됨'], [ids[1], '실패']].sort());
  await session.shots('partial', { focus: '#run-status' });
  step('the retry re-posts just the failed IDs; one of them still fails');

  await session.hook('serve-rest');
  await page.click('#retry-button');
  const done = await waitForOutcome(page, '수집 완료');
  assert.deepEqual(posted[2], { links: ids[1], nickname });
  assert.equal(done.tone, 'good');
  assert.equal(done.counts, '요청 1경기 · 새로 보관 1 · 이미 보관됨 0 · 실패 0');
  assert.equal(await visible(page, '#failures'), false);
  assert.equal(await page.getAttribute('#progress', 'data-tone'), 'good');
  assert.deepEqual(await recordOutcomes(page), [[ids[0], '보관됨'], [ids[1], '보관됨']].sort());
  step('the second retry saves the last match');

  const first = page.locator('#records tr').first();
  const cells = await first.locator('td').allTextContents();
  assert.match(cells[0], /^(…\S+|match\.\S+)$/, 'a short match ID');
  assert.match(cells[1], /\d{4}\. \d{2}\. \d{2}\..* 수집$/, 'the collection date when Bridge gave no start time');
  assert.equal(cells[2], nickname);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.base });
  const full = (await first.locator('.id-copy').getAttribute('aria-label')).replace('경기 ID 복사: ', '');
  assert.ok(ids.includes(full));
  assert.ok((await first.locator('.id-copy').getAttribute('title')).startsWith(full), 'the full ID on hover');
  await first.locator('.id-copy').click();
  await until('copied', async () => (await text(page, '#copy-id-note')) === `경기 ID를 복사했습니다: ${full}`);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), full);
  assert.deepEqual(await texts(page, '#records-wrap thead th'),
    ['경기', '경기 시각', '닉네임', '경기 후 티어', '이전 RP', '이후 RP', 'RP 변화', '티어 기록', '보관']);
  await session.shots('records', { focus: '#records-title' });
  step('records show the match (full ID copied), the date and the outcome');
}
