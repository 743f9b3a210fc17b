// Quit the collector from the page: a confirmation first (Escape backs out),
// then the page says that the collector stopped and stops polling.
import assert from 'node:assert/strict';
import { enabled, load, step, text, until, visible } from '../lib/session.mjs';

export default async function run(session) {
  const { page, base } = session;
  await load(session);

  await page.click('#exit-button');
  assert.ok(await visible(page, '#exit-confirm'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'exit-yes');
  await page.keyboard.press('Escape');
  assert.equal(await visible(page, '#exit-confirm'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'exit-button');
  assert.equal(await text(page, '#connection-text'), '연결됨', 'Escape quits nothing');
  step('confirmation, Escape backs out');

  await page.keyboard.press('Enter');
  await page.click('#exit-yes');
  await until('stopped banner', async () => visible(page, '#stopped-banner'));
  assert.equal(await text(page, '#connection-text'), '종료됨');
  assert.equal(await visible(page, '#exit-confirm'), false);
  for (const selector of ['#collect-button', '#links', '#ticket-button', '#exit-button', '#browse-path']) {
    assert.equal(await enabled(page, selector), false, `${selector} disabled`);
  }
  await until('announced', async () => (await text(page, '#live')) === '수집기를 종료했습니다.');
  await session.shot('stopped');
  step('the page shows that the collector stopped');

  let polls = 0;
  page.on('request', (request) => {
    if (request.url().endsWith('/api/state')) polls += 1;
  });
  await page.waitForTimeout(3000);
  assert.equal(polls, 0, 'no polling after exit');
  const gone = await until('service gone', async () => fetch(`${base}/api/state`).then(() => false, () => true), 10000);
  assert.ok(gone);
  step('polling stops and the service is gone');
}
