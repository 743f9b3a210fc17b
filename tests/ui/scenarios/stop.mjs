// A slow run: the buttons that would start other work are disabled while it
// is busy, the stop button ends it, and the page shows "중지됨".
// options: ids (match IDs that download slowly; at least 3)
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible, waitForPhase } from '../lib/session.mjs';

const BLOCKED_WHILE_BUSY = ['#collect-button', '#discover-button', '#scan-button', '#output-button', '#ticket-button'];

export default async function run(session, options) {
  const { page } = session;
  const stamp = Date.now().toString(36);
  const ids = options.ids || [1, 2, 3, 4, 5].map((n) => `match.slow.${stamp}.${n}`);

  await load(session);
  assert.equal(await enabled(page, '#stop-button'), false, 'nothing to stop yet');
  await page.fill('#links', ids.join(', '));
  await page.click('#collect-button');
  await waitForPhase(page, '내려받는 중');
  await until('busy controls', async () => enabled(page, '#stop-button'));
  for (const selector of BLOCKED_WHILE_BUSY) assert.equal(await enabled(page, selector), false, `${selector} disabled while busy`);
  assert.ok(await visible(page, '#busy-note'));
  assert.equal(await page.evaluate(() => document.getElementById('progress').max), ids.length);
  assert.match(await text(page, '#progress-text'), new RegExp(`^\\d+ / ${ids.length} 경기`));
  // The phase can be shown a snapshot before the first download line.
  await until('download logged', async () => /^다운로드 중 · match\.slow\./.test((await texts(page, '#logs li'))[0] || ''));
  await session.shot('busy');
  step('busy run disables the other actions');

  await page.click('#stop-button');
  await waitForPhase(page, '중지됨', 30000);
  const logs = await texts(page, '#logs li');
  assert.match(logs[0], /^중지됨 · 신규 \d+ · 중복 \d+ · 실패 \d+ · 기존 보관본은 유지됩니다\.$/);
  const result = await texts(page, '#result dd');
  assert.equal(result[0], `${ids.length}경기`);
  assert.ok(Number(result[1]) < ids.length, 'stopped before the last match');
  await until('controls back', async () => enabled(page, '#collect-button'));
  for (const selector of BLOCKED_WHILE_BUSY) assert.equal(await enabled(page, selector), true, `${selector} enabled again`);
  assert.equal(await enabled(page, '#stop-button'), false);
  assert.equal(await visible(page, '#busy-note'), false);
  await session.shot('stopped');
  step('stop ends the run as "중지됨"');
}
