// The axe-core audit of the page in the states a new user meets: idle,
// after a run whose matches all failed (the upload token says beforehand
// that it has nothing to hold), with collector records, and 420 px wide.
// Any violation of any impact fails. The keyboard reaches the work first. (The map dialog is audited in its own
// scenario, against the real collector's drawing.)
// options: failing (match IDs whose download fails), ids (match IDs that
// download), nickname
import { assertNoViolations } from '../lib/axe.mjs';
import assert from 'node:assert/strict';
import { DESKTOP, NARROW, enabled, load, step, text, until } from '../lib/session.mjs';

async function collect(page, links, nickname, headline) {
  await page.fill('#links', links.join('\n'));
  await page.fill('#nickname', nickname);
  await page.click('#collect-button');
  await until(`outcome "${headline}"`, async () => (await text(page, '#run-status-title')) === headline
    && enabled(page, '#collect-button'), 30000);
}

export default async function run(session, options) {
  const { page } = session;
  await load(session);
  await assertNoViolations(page, 'on the idle page');
  const stops = [];
  for (let i = 0; i < 2; i += 1) {
    await page.keyboard.press('Tab');
    stops.push(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
  }
  assert.deepEqual(stops, ['skip-link', 'links'], 'after the skip link comes the work, not the exit');
  step('idle page: no violation; the first stop after the skip link is the links box');

  await collect(page, options.failing, '', '모두 실패');
  assert.equal(await text(page, '#ticket-matches'),
    '마지막 수집에서 보관된 경기가 없어 지금은 토큰을 만들 수 없습니다. 먼저 경기를 수집하세요.');
  await assertNoViolations(page, 'after a run whose matches all failed');
  step('after an all-failed run: no violation, and the token hint says there is nothing to hold');

  await collect(page, options.ids, options.nickname, '수집 완료');
  await until('records listed', async () => (await page.locator('#records tr').count()) === options.ids.length);
  assert.equal(await text(page, '#ticket-matches'), ` 마지막 수집의 보관된 경기 ${options.ids.length}개가 담깁니다.`.trim());
  await assertNoViolations(page, 'with collector records');
  step('with records: no violation');

  await page.setViewportSize(NARROW);
  await assertNoViolations(page, 'at 420 px');
  await page.setViewportSize(DESKTOP);
  step('420 px wide: no violation');
}
