// Upload token: not offered for an empty archive, issued after a collection, shown
// with a copy button and a 5-minute countdown that ends in "expired"; the
// token works on the service's ticket route.
// options: emptyFirst (the archive starts empty: only the refusal is shown
// unless links are given), links (collected before the token is asked for;
// without them the archive must hold matches)
import assert from 'node:assert/strict';
import { enabled, load, step, text, until, visible, waitForRunEnd } from '../lib/session.mjs';

export default async function run(session, options) {
  const { page, context, base } = session;
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  await page.clock.install();
  await load(session);

  if (options.emptyFirst) {
    assert.equal(await enabled(page, '#ticket-button'), false);
    assert.equal(await text(page, '#ticket-empty'), '보관된 경기가 없어 아직 토큰을 만들 수 없습니다. 먼저 경기를 수집하세요.');
    assert.equal(await visible(page, '#ticket'), false);
    step('an empty archive has nothing to upload: the button says why it waits');
    if (!options.links) return;
  }
  if (options.links) {
    await page.fill('#links', options.links.join('\n'));
    await page.click('#collect-button');
    const last = options.links[options.links.length - 1].split(/[/?#]/).find((p) => p.startsWith('match.'));
    await waitForRunEnd(page, last, '수집 완료');
    await until('token offered', async () => enabled(page, '#ticket-button'));
    assert.equal(await visible(page, '#ticket-empty'), false);
  }

  await page.click('#ticket-button');
  await until('token shown', async () => /^[0-9a-f]{48}$/.test(await page.inputValue('#ticket-token')));
  const token = await page.inputValue('#ticket-token');
  assert.equal(await text(page, '#ticket-error'), '');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ticket-token');
  assert.match(await text(page, '#ticket-countdown'), /^남은 시간 (5분 00초|4분 5\d초)$/);
  const listed = await fetch(`${base}/api/ticket?ticket=${token}`).then(async (r) => [r.status, await r.json()]);
  assert.equal(listed[0], 200);
  assert.ok(listed[1].matches.length >= 1, 'the ticket lists matches');
  await session.shots('issued', { focus: '#ticket' });
  step('token issued, shown and accepted by the service');

  await page.click('#copy-button');
  await until('copied', async () => (await text(page, '#copy-note')) === '토큰을 복사했습니다.');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), token);
  step('copy button puts the token on the clipboard');

  await page.clock.fastForward('04:00');
  await until('countdown after 4 minutes', async () => /^남은 시간 (1분 00초|[3-5]\d초)$/.test(await text(page, '#ticket-countdown')));
  await page.clock.fastForward('01:01');
  await until('expired', async () => (await text(page, '#ticket-countdown')) === '토큰이 만료됐습니다. 새 토큰을 만들어 주세요.');
  assert.equal(await enabled(page, '#copy-button'), false);
  await session.shots('expired', { focus: '#ticket' });
  await page.click('#ticket-button');
  await until('new token', async () => {
    const value = await page.inputValue('#ticket-token');
    return value !== token && /^[0-9a-f]{48}$/.test(value);
  });
  assert.match(await text(page, '#ticket-countdown'), /^남은 시간 (5분 00초|4분 5\d초)$/);
  assert.equal(await enabled(page, '#copy-button'), true);
  step('countdown runs out, a new token starts again');
}
