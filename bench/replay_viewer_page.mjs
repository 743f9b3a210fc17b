// The replay viewer's playback in headless Chromium at 1280x800: opens the
// viewer of an archived match, plays it at x32 for a few seconds and prints
// the frames per second (animation frames the page got) and the JS heap.
// usage: node bench/replay_viewer_page.mjs BASE MATCH_ID (from tests/ui, whose
// playwright-core it uses)
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.join(process.cwd(), 'package.json'));
const { chromium } = require('playwright-core');
const [base, matchId] = process.argv.slice(2);
const SECONDS = 5;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'viewer-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  viewport: { width: 1280, height: 800 },
});
try {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(base);
  const button = page.locator(`#files button[data-viewer-id="${matchId}"]`);
  await button.waitFor();
  const opened = Date.now();
  await button.click();
  await page.waitForFunction(() => document.getElementById('viewer-status').textContent.startsWith('리플레이를 불러왔습니다.'),
    null, { timeout: 120000 });
  console.log(`viewer open: ${((Date.now() - opened) / 1000).toFixed(3)} s from the click (route, reading the tracks, first frame)`);
  await page.selectOption('#viewer-speed', '32');
  await page.click('#viewer-play');
  const frames = await page.evaluate((seconds) => new Promise((resolve) => {
    const times = [];
    const tick = (now) => {
      times.push(now);
      if (now - times[0] < seconds * 1000) requestAnimationFrame(tick);
      else resolve(times);
    };
    requestAnimationFrame(tick);
  }), SECONDS);
  const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const fps = (frames.length - 1) / ((frames[frames.length - 1] - frames[0]) / 1000);
  console.log(`playback at x32: ${fps.toFixed(1)} frames/s over ${SECONDS} s (median frame ${gaps[gaps.length >> 1].toFixed(1)} ms, slowest ${gaps[gaps.length - 1].toFixed(1)} ms)`);
  console.log(`clock after: ${await page.textContent('#viewer-clock')}, playing: ${await page.getAttribute('#viewer-play', 'aria-pressed')}`);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name).value / (1024 * 1024);
  console.log(`JS heap: ${metric('JSHeapUsedSize').toFixed(1)} MiB used, ${metric('JSHeapTotalSize').toFixed(1)} MiB total`);
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
