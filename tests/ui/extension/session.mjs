// One browser session with the companion extension loaded unpacked: Debian's
// chromium (new headless mode, which runs extensions) with a fresh profile.
// Console errors and uncaught exceptions are recorded from every page of the
// session (the popup, the Bridge tabs, the collector page) and from the
// extension's service worker.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { ARGS, CHROMIUM, DESKTOP } from '../lib/session.mjs';

export async function openExtensionSession({ extension, artifacts, scenario }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'collector-extension-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [...ARGS, `--disable-extensions-except=${extension}`, `--load-extension=${extension}`],
    viewport: DESKTOP,
    locale: 'ko-KR',
    timezoneId: 'Asia/Seoul',
  });
  const problems = { console: [], exceptions: [] };
  const watched = new WeakSet();
  const watch = (target, where) => {
    if (watched.has(target)) return;
    watched.add(target);
    target.on('console', (msg) => {
      if (msg.type() === 'error') problems.console.push(`${where()}: ${msg.text()}`);
    });
    target.on('pageerror', (error) => problems.exceptions.push(`${where()}: ${error}`));
  };
  const watchWorker = (worker) => watch(worker, () => 'service worker');
  context.on('page', (page) => watch(page, () => page.url()));
  context.on('serviceworker', watchWorker);
  context.pages().forEach((page) => watch(page, () => page.url()));
  context.serviceWorkers().forEach(watchWorker);
  const worker = context.serviceWorkers()[0] || await context.waitForEvent('serviceworker');
  const extensionId = new URL(worker.url()).host;
  fs.mkdirSync(artifacts, { recursive: true });

  return {
    context,
    extensionId,
    problems,
    async open(url) {
      const page = await context.newPage();
      await page.goto(url);
      return page;
    },
    openPopup() {
      return this.open(`chrome-extension://${extensionId}/popup.html`);
    },
    async shot(page, name) {
      const file = path.join(artifacts, `extension-${scenario}-${name}.png`);
      await page.screenshot({ path: file, fullPage: true });
      console.log(`screenshot ${file}`);
      return file;
    },
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
