// The collector goes away: a banner that stays in view says so and what to
// do next, the page greys out and its actions wait; what the user typed is
// kept, and the page carries on by itself once the collector answers again.
// hooks: stop-collector (the collector process ends without a word),
// start-collector (it is started again)
import assert from 'node:assert/strict';
import { enabled, load, step, text, until, visible } from '../lib/session.mjs';

export default async function run(session) {
  const { page } = session;
  await load(session);
  await page.fill('#links', 'match.kept.while.offline');
  assert.equal(await visible(page, '#offline-banner'), false);

  await session.hook('stop-collector');
  await until('banner', async () => visible(page, '#offline-banner'), 20000);
  assert.match(await text(page, '#offline-banner'), /수집기를 다시 실행하세요\./);
  assert.equal(await page.getAttribute('#main', 'data-offline'), 'true');
  const look = await page.evaluate(() => {
    const main = getComputedStyle(document.getElementById('main'));
    return [main.filter, Number(main.opacity) < 1, main.pointerEvents];
  });
  assert.deepEqual(look, ['grayscale(1)', true, 'none'], 'the page is greyed out');
  for (const id of ['#collect-button', '#discover-button', '#ticket-button', '#exit-button']) {
    assert.equal(await enabled(page, id), false, `${id} waits for the service`);
  }
  assert.equal(await text(page, '#connection-text'), '수집기가 응답하지 않습니다. 다시 연결하는 중…');
  await until('announced', async () => (await text(page, '#live')) === '수집기가 응답하지 않습니다. 수집기를 다시 실행하세요.');
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  const top = await page.evaluate(() => document.getElementById('offline-banner').getBoundingClientRect().top);
  assert.equal(top, 0, 'the banner stays at the top while the page scrolls');
  await page.evaluate(() => window.scrollTo(0, 0));
  await session.shots('gone');
  step('a sticky banner with the next step; the page greyed out');

  await session.hook('start-collector');
  await until('back', async () => (await text(page, '#connection-text')) === '연결됨', 20000);
  assert.equal(await visible(page, '#offline-banner'), false);
  assert.equal(await page.getAttribute('#main', 'data-offline'), null);
  assert.equal(await enabled(page, '#collect-button'), true);
  assert.equal(await page.inputValue('#links'), 'match.kept.while.offline', 'typed text kept');
  await until('reconnect announced', async () => (await text(page, '#live')) === '수집기에 다시 연결했습니다.');
  step('the page carries on once the collector answers again');
}
