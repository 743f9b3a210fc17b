// The page loads cleanly, every control has a label, the keyboard reaches the
// controls, one button stands out, and the layout fits 1280x800 and 420 px
// (down to 320 px) with long lists kept to a height of their own; dark mode.
import assert from 'node:assert/strict';
import { DESKTOP, NARROW, load, step, text, until } from '../lib/session.mjs';

async function assertFits(page, width) {
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  assert.ok(overflow <= 0, `page is ${overflow}px wider than the ${width}px window`);
}

export default async function run(session) {
  const { page } = session;
  await load(session);
  // Let a few polls pass: the page must stay quiet while it polls.
  await page.waitForTimeout(2500);
  assert.deepEqual(await session.cspViolations(), [], 'CSP violations on load');
  assert.deepEqual(session.problems.console, [], 'console errors on load');
  assert.deepEqual(session.problems.exceptions, [], 'exceptions on load');
  step('loads without CSP violations or console errors');

  assert.match(await text(page, '#version'), /버전 \d+\.\d+\.\d+/);
  assert.equal(await page.locator('.button.primary').count(), 1, 'one primary button: the start');
  assert.equal(await page.getAttribute('.button.primary', 'id'), 'collect-button');
  const aligned = await page.evaluate(() => [...document.querySelectorAll('td.num')].every((td) => {
    const th = td.closest('table').tHead.rows[0].cells[td.cellIndex];
    return getComputedStyle(th).textAlign === getComputedStyle(td).textAlign;
  }));
  assert.ok(aligned, 'number columns aligned like their headers');
  assert.notEqual(await text(page, '#phase'), '확인 중');
  assert.ok((await text(page, '#folder')).length > 0, 'archive folder shown');
  assert.ok((await text(page, '#extension-folder')).endsWith('bridge_companion_extension'));
  step('first state shown');

  const unlabelled = await page.evaluate(() => [...document.querySelectorAll('input, textarea, select, button, progress')]
    .filter((c) => {
      const named = (c.labels && c.labels.length > 0) || c.getAttribute('aria-label') || c.getAttribute('aria-labelledby');
      return !(named || (c.tagName === 'BUTTON' && c.textContent.trim() !== ''));
    })
    .map((c) => c.id || c.outerHTML));
  assert.deepEqual(unlabelled, [], 'controls without a label');
  const live = page.locator('[aria-live="polite"][role="status"]');
  assert.equal(await live.count(), 1, 'one polite status region');
  const lang = await page.evaluate(() => document.documentElement.lang);
  assert.equal(lang, 'ko');
  step('labels, live region and language');

  // Keyboard: from the top, Tab walks to the links box, the nickname and the
  // start button, each with a visible focus ring.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'skip-link');
  await page.keyboard.press('Enter');
  const seen = [];
  for (let i = 0; i < 12 && !seen.includes('collect-button'); i += 1) {
    await page.keyboard.press('Tab');
    seen.push(await page.evaluate(() => document.activeElement.id));
  }
  for (const id of ['links', 'nickname', 'collect-button']) assert.ok(seen.includes(id), `Tab reaches #${id} (${seen})`);
  const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  assert.notEqual(outline, 'none', 'focused control shows a focus ring');
  step('keyboard reaches the collect controls');

  await page.setViewportSize(DESKTOP);
  await assertFits(page, DESKTOP.width);
  const side = await page.evaluate(() => {
    const a = document.querySelector('[aria-labelledby="collect-title"]').getBoundingClientRect();
    const b = document.querySelector('[aria-labelledby="run-title"]').getBoundingClientRect();
    return { sideBySide: Math.abs(a.top - b.top) < 2 && b.left > a.right, bottom: Math.max(a.top, b.top) };
  });
  assert.ok(side.sideBySide, 'collect and progress side by side at 1280 px');
  await session.shot('desktop');

  await page.setViewportSize(NARROW);
  await until('narrow layout', async () => page.evaluate(() => {
    const a = document.querySelector('[aria-labelledby="collect-title"]').getBoundingClientRect();
    const b = document.querySelector('[aria-labelledby="run-title"]').getBoundingClientRect();
    return b.top >= a.bottom;
  }));
  await assertFits(page, NARROW.width);
  assert.equal(await page.evaluate(() => document.getElementById('version').getClientRects().length), 1, 'the version stays on one line');
  const files = await page.evaluate(() => {
    const wrap = document.getElementById('files-wrap');
    return [document.querySelectorAll('#files tr').length, wrap.clientHeight, wrap.scrollHeight, window.innerHeight];
  });
  assert.ok(files[0] >= 30 && files[1] <= files[3] && files[2] > files[1], `the file list scrolls in its own box (${files})`);
  await session.shot('narrow');
  await page.setViewportSize({ width: 320, height: 800 });
  await assertFits(page, 320);
  step('layout fits 1280x800, 420 px and 320 px; long lists keep a height');

  await page.setViewportSize(DESKTOP);
  await page.emulateMedia({ colorScheme: 'dark' });
  const dark = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
  assert.notEqual(dark, 'rgb(244, 245, 247)', 'dark colours');
  await session.shots('dark', { focus: '#collect-title' });
  step('dark mode');
}
