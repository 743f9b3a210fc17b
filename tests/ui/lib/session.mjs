// One browser session for a scenario: Debian's chromium in headless mode with
// a fresh profile, a page that records console errors, uncaught exceptions and
// Content-Security-Policy violations, and small waiting helpers.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { chromium } from 'playwright-core';

export const CHROMIUM = '/usr/bin/chromium';
export const ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

export const DESKTOP = { width: 1280, height: 800 };
export const NARROW = { width: 420, height: 800 };

export async function openSession({ base, artifacts, scenario }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'collector-ui-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ARGS,
    viewport: DESKTOP,
    locale: 'ko-KR',
    timezoneId: 'Asia/Seoul',
    acceptDownloads: true,
  });
  const page = context.pages()[0] || await context.newPage();
  const problems = { console: [], exceptions: [], csp: [] };
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.console.push(msg.text());
  });
  page.on('pageerror', (error) => problems.exceptions.push(String(error)));
  // Runs before the page's own script; the page's policy does not apply to it.
  await page.addInitScript(() => {
    window.__csp = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.__csp.push(`${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  fs.mkdirSync(artifacts, { recursive: true });

  let hookReplies = null;
  const session = {
    base,
    page,
    context,
    problems,
    async shot(name, { fullPage = true } = {}) {
      const file = path.join(artifacts, `${scenario}-${name}.png`);
      await page.screenshot({ path: file, fullPage });
      console.log(`screenshot ${file}`);
      return file;
    },
    // The state as people see it: the 1280x800 window, then 420 px wide with
    // `focus` (a selector) scrolled into view; the window is put back after.
    async shots(name, { focus } = {}) {
      const before = page.viewportSize();
      for (const [size, viewport] of [['desktop', DESKTOP], ['narrow', NARROW]]) {
        await page.setViewportSize(viewport);
        if (focus) await page.locator(focus).first().evaluate((node) => node.scrollIntoView({ block: 'center' }));
        await this.shot(`${name}-${size}`, { fullPage: false });
      }
      await page.setViewportSize(before);
    },
    // Asks the test driver to do something outside the browser (stop or start
    // the collector, release a Bridge answer): prints "hook <name>" and waits
    // for the driver's line on standard input.
    hook(name) {
      if (!hookReplies) {
        hookReplies = { lines: [], waiting: [] };
        readline.createInterface({ input: process.stdin }).on('line', (line) => {
          const next = hookReplies.waiting.shift();
          if (next) next(line);
          else hookReplies.lines.push(line);
        });
      }
      console.log(`hook ${name}`);
      return new Promise((resolve) => {
        if (hookReplies.lines.length > 0) resolve(hookReplies.lines.shift());
        else hookReplies.waiting.push(resolve);
      });
    },
    async cspViolations() {
      const inPage = await page.evaluate(() => window.__csp || []).catch(() => []);
      return [...new Set([...inPage, ...problems.console.filter((t) => /Content Security Policy/i.test(t))])];
    },
    // Console errors other than the browser's own note on a refused request,
    // which every 4xx reply of an action produces.
    unexpectedConsole() {
      return problems.console.filter((t) => !/^Failed to load resource/.test(t));
    },
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  return session;
}

export function step(name) {
  console.log(`ok ${name}`);
}

// Polls an async condition until it holds; the error names what was awaited
// and the last value seen.
export async function until(what, probe, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export async function text(page, selector) {
  return ((await page.locator(selector).textContent()) || '').trim();
}

export async function visible(page, selector) {
  return page.locator(selector).isVisible();
}

export async function enabled(page, selector) {
  return page.locator(selector).isEnabled();
}

export async function texts(page, selector) {
  return (await page.locator(selector).allTextContents()).map((t) => t.trim());
}

export async function waitForPhase(page, label, timeoutMs = 20000) {
  await until(`phase "${label}"`, async () => (await text(page, '#phase')) === label, timeoutMs);
}

// Loads the page and waits for the first state snapshot to be shown.
export async function load(session) {
  await session.page.goto(`${session.base}/`);
  await until('first state', async () => (await text(session.page, '#connection-text')) === '연결됨');
}

// Waits for the end of the run whose last download was lastId: the newest log
// line is the summary and the one before it names that download.
export async function waitForRunEnd(page, lastId, label, timeoutMs = 30000) {
  await until(`run ending after ${lastId} with phase "${label}"`, async () => {
    const logs = await texts(page, '#logs li');
    return /^(수집 완료|중지됨) · /.test(logs[0] || '') && logs[1] === `다운로드 중 · ${lastId}`
      && (await text(page, '#phase')) === label;
  }, timeoutMs);
}
