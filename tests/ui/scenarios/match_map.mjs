// The picture of an archived match: its "착지 지도" opens a dialog from the
// keyboard, the collector's SVG is placed in the page with a hover title on
// every landing mark (and a link that opens it as a document of its own),
// Escape brings the focus back to the button; its legend is page text at
// reading size (every Korean text of the dialog 12 px or more at 1280x800
// and at 420 px) and the open dialog passes the accessibility audit; a
// match that cannot be drawn shows the collector's Korean reason in the
// same dialog.
// options: id (a drawable archived match), marks (its landing marks),
// offMapId (an archived match that cannot be drawn), offMap (its reason)
import assert from 'node:assert/strict';
import { assertNoViolations } from '../lib/axe.mjs';
import { load, step, text, texts, until } from '../lib/session.mjs';

const button = (id) => `#files button[data-match-id="${id}"]`;

const focusedMatch = (page) => page.evaluate(() => document.activeElement.dataset.matchId || document.activeElement.id);

// Korean texts of the dialog drawn smaller than `least` px: an SVG text by
// its drawn height, page text by its font size. Hover titles are not drawn.
function smallKorean(page, least) {
  return page.evaluate((px) => {
    const small = [];
    const walker = document.createTreeWalker(document.getElementById('map-dialog'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const holder = node.parentElement;
      if (!/[\uac00-\ud7a3]/.test(node.data) || holder.closest('title') || holder.getClientRects().length === 0) continue;
      const size = holder.closest('svg') ? holder.getBoundingClientRect().height : parseFloat(getComputedStyle(holder).fontSize);
      if (size < px) small.push(`${node.data.trim().slice(0, 30)}: ${size.toFixed(1)} px`);
    }
    return small;
  }, least);
}

async function fitsNarrow(session) {
  await session.page.setViewportSize({ width: 420, height: 800 });
  const fits = await session.page.evaluate(() => {
    const dialog = document.getElementById('map-dialog').getBoundingClientRect();
    return dialog.left >= 0 && dialog.right <= window.innerWidth && document.documentElement.scrollWidth <= 420;
  });
  await session.page.setViewportSize({ width: 1280, height: 800 });
  return fits;
}

export default async function run(session, options) {
  const { page } = session;
  await load(session);
  await until('archived matches listed', async () => (await page.locator('#files tr').count()) === 2);
  const name = await page.getAttribute(button(options.id), 'aria-label');
  assert.match(name, /^착지 지도: /, 'the accessible name starts with the visible label');
  assert.equal(await page.getAttribute(button(options.id), 'aria-haspopup'), 'dialog');
  await session.shots('list', { focus: '#files-title' });

  await page.focus(button(options.id));
  await page.keyboard.press('Enter');
  await until('the dialog open', () => page.evaluate(() => document.getElementById('map-dialog').open));
  assert.equal(await focusedMatch(page), 'map-title', 'the focus goes to the dialog');
  await until('the map drawn', async () => (await text(page, '#map-status')) === '착지 지도를 그렸습니다.');
  assert.ok((await text(page, '#map-match')).endsWith(`경기 ${options.id}`));
  assert.equal(await text(page, '#map-error'), '');
  const picture = page.locator('#map-view > svg');
  assert.equal(await picture.getAttribute('role'), 'img');
  assert.ok((await picture.getAttribute('aria-label')).includes(options.id));
  const marks = page.locator('#map-view circle.landing');
  assert.equal(await marks.count(), options.marks);
  const titled = await marks.evaluateAll((all) => all.filter((c) => c.querySelector(':scope > title')).length);
  assert.equal(titled, options.marks, 'a hover title on every landing mark');
  // Nothing covers the marks: the pointer reaches one (Playwright checks the hit).
  await marks.nth(0).hover();
  const ids = await page.evaluate(() => [...document.querySelectorAll('[id]')].map((n) => n.id));
  assert.equal(new Set(ids).size, ids.length, 'the picture brings no id of the page twice');
  assert.equal(await page.getAttribute('#map-open', 'href'), `/api/match-map?match_id=${encodeURIComponent(options.id)}`);
  assert.ok(await fitsNarrow(session), 'the dialog fits 420 px');
  const legend = await texts(page, '#map-view .map-legend h3');
  assert.equal(legend[0], '범례', 'the legend is page text beside the map');
  assert.ok((await texts(page, '#map-view .legend-items li')).some((line) => line.startsWith('착지 · 고신뢰 ')));
  assert.deepEqual(await smallKorean(page, 12), [], 'every Korean text at 12 px or more at 1280x800');
  await session.page.setViewportSize({ width: 420, height: 800 });
  assert.deepEqual(await smallKorean(page, 12), [], 'every Korean text at 12 px or more at 420 px');
  await session.page.setViewportSize({ width: 1280, height: 800 });
  await assertNoViolations(page, 'with the map open');
  await session.shots('map');
  step('the map of an archived match, from the keyboard, with hover titles');

  const [tab] = await Promise.all([page.context().waitForEvent('page'), page.click('#map-open')]);
  await tab.waitForLoadState();
  assert.equal(await tab.evaluate(() => document.documentElement.localName), 'svg');
  assert.equal(await tab.locator('circle.landing').count(), options.marks);
  await tab.close();
  step('the map opens as a document of its own in a new tab');

  await page.keyboard.press('Escape');
  await until('the dialog closed', () => page.evaluate(() => !document.getElementById('map-dialog').open));
  assert.equal(await focusedMatch(page), options.id, 'the focus is back on the button');
  assert.equal(await page.locator('#map-view svg').count(), 0, 'the closed picture is let go');
  step('Escape closes the dialog and the focus returns');

  await page.click(button(options.offMapId));
  await until('the reason shown', async () => (await text(page, '#map-error')) === options.offMap);
  assert.equal(await page.getAttribute('#map-error', 'role'), 'alert');
  assert.equal(await text(page, '#map-status'), '');
  assert.ok(await page.locator('#map-view').isHidden());
  assert.ok(await page.locator('#map-after').isHidden(), 'no link to a picture that is not there');
  await session.shots('map-error');
  await page.click('#map-close');
  await until('closed again', () => page.evaluate(() => !document.getElementById('map-dialog').open));
  assert.equal(await focusedMatch(page), options.offMapId);
  step('a match that cannot be drawn tells why where the map would be');
}
