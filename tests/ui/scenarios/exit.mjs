// Quit the collector from the page: a confirmation first, which starts on
// "취소" (Escape backs out too), then the page says that the collector
// stopped and stops polling.
import assert from 'node:assert/strict';
import { enabled, load, step, text, until, visible } from '../lib/session.mjs';

export default async function run(session) {
  const { page, base } = session;
  await load(session);

  await page.click('#exit-button');
  assert.ok(await visible(page, '#exit-confirm'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'exit-no', 'the safe choice has the focus');
  await session.shots('confirm', { focus: '#exit-confirm' });
  await page.keyboard.press('Enter');
  assert.equal(await visible(page, '#exit-confirm'), false, 'Enter alone quits nothing');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'exit-button');
  await page.keyboard.press('Enter');
  assert.ok(await visible(page, '#exit-confirm'));
  await page.keyboard.press('Escape');
  assert.equal(await visible(page, '#exit-confirm'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'exit-button');
  assert.equal(await text(page, '#connection-text'), '연결됨', 'Escape quits nothing');
  step('confirmation, Escape backs out');

  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'exit-yes');
  await page.keyboard.press('Enter');
  await until('stopped banner', async () => visible(page, '#stopped-banner'));
  assert.equal(await text(page, '#connection-text'), '종료됨');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'stopped-title', 'the focus goes to the news');
  assert.equal(await visible(page, '#exit-confirm'), false);
  for (const selector of ['#collect-button', '#links', '#ticket-button', '#exit-button', '#browse-path']) {
    assert.equal(await enabled(page, selector), false, `${selector} disabled`);
  }
  await until('announced', async () => (await text(page, '#live')) === '수집기를 종료했습니다.');
  await session.shots('stopped');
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
