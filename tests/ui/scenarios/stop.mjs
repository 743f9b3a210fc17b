// A slow run: the buttons that would start other work are disabled while it
// is busy; "중지" (pressed from the keyboard) shows "중지 요청됨" beside the
// start button until the run has ended, with the stop button disabled and
// the focus kept on it; the page then shows "중지됨".
// options: ids (match IDs that download slowly; at least 3), held (the first
// download hangs until the hook "release" lets it answer)
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible, waitForPhase } from '../lib/session.mjs';

const BLOCKED_WHILE_BUSY = ['#collect-button', '#discover-button', '#scan-button', '#output-button', '#ticket-button'];
const STOPPING = '중지 요청됨 — 지금 경기를 마치는 중';

// Resolves once the page has taken `n` more state snapshots.
function snapshots(page, n) {
  return new Promise((resolve) => {
    let seen = 0;
    const onResponse = (response) => {
      if (!response.url().endsWith('/api/state')) return;
      seen += 1;
      if (seen < n) return;
      page.off('response', onResponse);
      resolve();
    };
    page.on('response', onResponse);
  });
}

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
  assert.equal(await text(page, '#run-status-title'), '내려받는 중');
  assert.match(await text(page, '#run-counts'), new RegExp(`^\\d+ / ${ids.length} 경기$`));
  // The phase can be shown a snapshot before the first download line.
  await until('download logged', async () => /^다운로드 중 · match\.slow\./.test((await texts(page, '#logs li'))[0] || ''));
  await session.shots('busy', { focus: '#run-status' });
  step('busy run disables the other actions');

  await page.focus('#stop-button');
  await page.keyboard.press('Enter');
  await page.waitForFunction((t) => document.getElementById('run-status-title').textContent === t, STOPPING, { polling: 'raf' });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'stop-button', 'the focus stays on the stop button');
  assert.equal(await enabled(page, '#stop-button'), false, 'stop cannot be asked twice');
  assert.equal(await page.getAttribute('#run-status-title', 'data-tone'), 'warn');
  if (options.held) {
    // The hanging download keeps the run busy: the feedback must last.
    await snapshots(page, 3);
    assert.equal(await text(page, '#run-status-title'), STOPPING);
    assert.equal(await text(page, '#phase'), '중지 요청됨');
    assert.equal(await enabled(page, '#stop-button'), false, 'still disabled while the run finishes its match');
    assert.equal(await enabled(page, '#collect-button'), false);
    await session.shots('stopping', { focus: '#run-status' });
    await session.hook('release');
  }
  step('"중지 요청됨" shows until the run ends; the stop button stays disabled');

  await waitForPhase(page, '중지됨', 30000);
  const logs = await texts(page, '#logs li');
  assert.match(logs[0], /^중지됨 · 신규 \d+ · 중복 \d+ · 실패 \d+ · 기존 보관본은 유지됩니다\.$/);
  const [, added] = /새로 보관 (\d+)/.exec(await text(page, '#run-counts'));
  assert.ok(Number(added) < ids.length, 'stopped before the last match');
  await until('controls back', async () => enabled(page, '#collect-button'));
  assert.equal(await text(page, '#run-status-title'), '중지됨');
  assert.match(await text(page, '#run-counts'), new RegExp(`^요청 ${ids.length}경기 · 새로 보관 \\d+ · 이미 보관됨 \\d+ · 실패 0 · 받지 않음 \\d+$`));
  for (const selector of BLOCKED_WHILE_BUSY) assert.equal(await enabled(page, selector), true, `${selector} enabled again`);
  assert.equal(await enabled(page, '#stop-button'), false);
  assert.equal(await visible(page, '#busy-note'), false);
  await session.shots('stopped', { focus: '#run-status' });
  step('stop ends the run as "중지됨"');
}
