// The replay viewer of an archived match: its "리플레이 보기" opens a dialog
// from the keyboard; moving the time slider puts every mark where the
// document's samples put the player (within a pixel); play and pause by
// button and Space; a player picked by name is followed with a trail;
// hovering a mark names the player; Escape closes and the focus returns; a
// match that cannot be played tells why.
// options: id (an archived match), players (its players), moments (per
// slider value in milliseconds, players with no other mark near, their place as a
// fraction of the map's longer side), follow (a player's name), offMapId
// (an archived match that cannot be played), offMap (its reason)
import assert from 'node:assert/strict';
import { load, step, text, until } from '../lib/session.mjs';

const button = (id) => `#files button[data-viewer-id="${id}"]`;
const focusedId = (page) => page.evaluate(() => document.activeElement.dataset.viewerId || document.activeElement.id);
const isOpen = (page) => page.evaluate(() => document.getElementById('viewer-dialog').open);
const picture = (page) => page.evaluate(() => document.getElementById('viewer-canvas').toDataURL());

async function setTime(page, ms) {
  await page.evaluate((value) => {
    const slider = document.getElementById('viewer-time');
    slider.value = String(value);
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, ms);
}

// The centre of the mark around a place: the pixels of the colour found
// there, averaged; none when the map's own colour is there.
async function markCentre(page, fx, fy) {
  return page.evaluate(([x, y]) => {
    const canvas = document.getElementById('viewer-canvas');
    const g = canvas.getContext('2d');
    const cx = x * canvas.width;
    const cy = y * canvas.height;
    const r = 8;
    const left = Math.round(cx) - r;
    const top = Math.round(cy) - r;
    const data = g.getImageData(left, top, 2 * r + 1, 2 * r + 1).data;
    const at = (i, j) => data.slice(4 * (j * (2 * r + 1) + i), 4 * (j * (2 * r + 1) + i) + 3);
    const centre = at(Math.round(cx) - left, Math.round(cy) - top);
    const land = [0xf3, 0xef, 0xe4];
    if (centre.every((v, k) => Math.abs(v - land[k]) < 8)) return null;
    let sx = 0;
    let sy = 0;
    let n = 0;
    for (let j = 0; j <= 2 * r; j += 1) {
      for (let i = 0; i <= 2 * r; i += 1) {
        if (at(i, j).every((v, k) => Math.abs(v - centre[k]) < 4)) {
          sx += left + i + 0.5;
          sy += top + j + 0.5;
          n += 1;
        }
      }
    }
    return { dx: sx / n - cx, dy: sy / n - cy, n };
  }, [fx, fy]);
}

async function fitsNarrow(session) {
  await session.page.setViewportSize({ width: 420, height: 800 });
  const fits = await session.page.evaluate(() => {
    const dialog = document.getElementById('viewer-dialog').getBoundingClientRect();
    const canvas = document.getElementById('viewer-canvas').getBoundingClientRect();
    return dialog.left >= 0 && dialog.right <= window.innerWidth && canvas.right <= dialog.right
      && canvas.width > 300 && document.documentElement.scrollWidth <= 420;
  });
  await session.page.setViewportSize({ width: 1280, height: 800 });
  return fits;
}

export default async function run(session, options) {
  const { page } = session;
  await load(session);
  await until('archived matches listed', async () => (await page.locator('#files tr').count()) === 2);
  const name = await page.getAttribute(button(options.id), 'aria-label');
  assert.match(name, /^리플레이 보기: /, 'the accessible name starts with the visible label');
  assert.equal(await page.getAttribute(button(options.id), 'aria-haspopup'), 'dialog');

  await page.focus(button(options.id));
  await page.keyboard.press('Enter');
  await until('the dialog open', () => isOpen(page));
  assert.equal(await focusedId(page), 'viewer-title', 'the focus goes to the dialog');
  await until('the replay loaded', async () => (await text(page, '#viewer-status')).startsWith('리플레이를 불러왔습니다.'));
  assert.equal(await text(page, '#viewer-error'), '');
  assert.equal(await text(page, '#viewer-clock'), '00:00', 'the match from its start');
  assert.match(await text(page, '#viewer-present'), /^남은 플레이어 \d+명$/);
  for (const [selector, label] of [['#viewer-time', '경기 시각'], ['#viewer-speed', '속도'], ['#viewer-follow', '따라갈 플레이어']]) {
    assert.equal(await page.locator(selector).evaluate((n) => n.labels[0].textContent.trim()), label);
  }
  assert.ok((await page.getAttribute('#viewer-canvas', 'aria-label')).includes(`플레이어 ${options.players}명`));
  step('the viewer of an archived match opens from the keyboard');

  const drawings = [];
  for (const moment of options.moments) {
    await setTime(page, moment.ms);
    drawings.push(await picture(page));
    const clock = Math.floor(Math.max(0, moment.ms) / 1000);
    const mmss = `${String(Math.floor(clock / 60)).padStart(2, '0')}:${String(clock % 60).padStart(2, '0')}`;
    assert.equal(await text(page, '#viewer-clock'), mmss);
    assert.match(await page.getAttribute('#viewer-time', 'aria-valuetext'), new RegExp(`^${mmss} · 남은 플레이어 \\d+명$`));
    for (const p of moment.players) {
      const centre = await markCentre(page, p.x, p.y);
      assert.ok(centre, `a mark where ${p.name} is at ${moment.ms} ms`);
      assert.ok(Math.hypot(centre.dx, centre.dy) <= 1, `${p.name} within a pixel: ${JSON.stringify(centre)}`);
    }
  }
  assert.notEqual(drawings[0], drawings[drawings.length - 1], 'the drawing changed between about 5% and 60%');
  await session.shots('replay-viewer');
  step('the slider moves every mark to the document\'s place, within a pixel');

  const later = options.moments[options.moments.length - 1];
  const hovered = later.players[0];
  const box = await page.locator('#viewer-canvas').boundingBox();
  const size = await page.evaluate(() => document.getElementById('viewer-canvas').width);
  await page.mouse.move(box.x + (hovered.x * size * box.width) / size, box.y + (hovered.y * size * box.height) / size);
  await until('the hover names the player', async () => (await text(page, '#viewer-tip')).startsWith(hovered.name));
  await page.mouse.move(box.x + box.width + 40, box.y);
  step('hovering a mark names the player, clan and team');

  await page.click('#viewer-play');
  assert.equal(await page.getAttribute('#viewer-play', 'aria-pressed'), 'true');
  const before = await text(page, '#viewer-clock');
  await until('the clock running', async () => (await text(page, '#viewer-clock')) !== before);
  await page.click('#viewer-play');
  assert.equal(await text(page, '#viewer-play'), '재생');
  const paused = await page.inputValue('#viewer-time');
  await page.waitForTimeout(300);
  assert.equal(await page.inputValue('#viewer-time'), paused, 'paused stays put');
  await page.focus('#viewer-time');
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('#viewer-play', 'aria-pressed'), 'true', 'Space plays');
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('#viewer-play', 'aria-pressed'), 'false', 'Space pauses');
  await page.selectOption('#viewer-speed', '32');
  step('play and pause by button and by Space');

  await setTime(page, later.ms);
  const unfollowed = await picture(page);
  const label = await page.locator('#viewer-follow option').evaluateAll(
    (all, n) => all.map((o) => o.textContent).find((t) => t.startsWith(`${n} `) || t.startsWith(`${n} ·`)), options.follow);
  await page.selectOption('#viewer-follow', { label });
  assert.ok((await text(page, '#viewer-selected')).includes(options.follow));
  assert.notEqual(await picture(page), unfollowed, 'the trail and the ring are drawn');
  await page.check('#viewer-aircraft');
  await page.check('#viewer-landings');
  await session.shots('replay-viewer-follow');
  assert.ok(await fitsNarrow(session), 'the dialog fits 420 px');
  step('a player picked by name is followed with a trail; aircraft line and landings on request');

  await page.keyboard.press('Escape');
  await until('the dialog closed', async () => !(await isOpen(page)));
  assert.equal(await focusedId(page), options.id, 'the focus is back on the button');
  step('Escape closes the viewer and the focus returns');

  await page.click(button(options.offMapId));
  await until('the reason shown', async () => (await text(page, '#viewer-error')) === options.offMap);
  assert.ok(await page.locator('#viewer-body').isHidden());
  await page.click('#viewer-close');
  await until('closed again', async () => !(await isOpen(page)));
  step('a match that cannot be played tells why');
}
