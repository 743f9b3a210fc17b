// The Bridge block explains the companion extension: that it is needed, what
// this archive shows of it, how to install it (the folder opens from here).
// A scan that the collector started by itself at start-up is said to be
// one, with a button to stop it so that links can be collected; a wait
// started here explains what happens without the extension.
// options: startupScan (the collector started a scan before the page loaded)
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible } from '../lib/session.mjs';

async function waitEnds(page) {
  await until('wait stopped', async () => (await text(page, '#run-status-title')) === '중지됨'
    && enabled(page, '#collect-button'), 20000);
}

export default async function run(session, options) {
  const { page } = session;
  await load(session);

  assert.match(await text(page, '#bridge-need'), /동반 확장 프로그램이 설치된/);
  for (const id of ['#discover-button', '#scan-button']) {
    const described = await page.getAttribute(id, 'aria-describedby');
    assert.ok(described.split(' ').includes('bridge-need'), `${id} says that it needs the extension`);
  }
  assert.equal(await page.getAttribute('#extension-status', 'data-state'), 'unused');
  assert.match(await text(page, '#extension-status'), /아직 확장 프로그램으로 받은 기록이 없습니다/);
  assert.equal(await page.evaluate(() => document.getElementById('extension-guide').open), true, 'install steps open');
  assert.ok((await text(page, '#extension-folder')).endsWith('bridge_companion_extension'));
  assert.ok(await visible(page, '#extension-button'));
  assert.deepEqual((await texts(page, '#extension-guide ol li')).filter((s) => s.includes('F5')),
    ['이미 열어 둔 Bridge 탭은 새로 고침(F5)하세요. 설치하기 전에 연 탭에서는 확장 프로그램이 동작하지 않습니다.']);
  step('the Bridge block says the extension is needed and how to install it');

  if (options.startupScan) {
    await until('scan explained', async () => (await text(page, '#run-status-title')) === '여러 계정 스캔 중 — 확장 프로그램을 기다립니다');
    assert.match(await text(page, '#run-note'), /^수집기가 시작하면서 여러 계정 스캔을 스스로 시작했습니다\./);
    assert.match(await text(page, '#run-counts'), /^남은 대기 시간 1분 [01]\d초$/);
    assert.equal(await enabled(page, '#collect-button'), false, 'the scan blocks a collection from links');
    assert.equal(await text(page, '#wait-stop-button'), '스캔 멈추기');
    await session.shots('startup-scan', { focus: '#run-status' });
    await page.click('#wait-stop-button');
    await waitEnds(page);
    assert.equal(await visible(page, '#wait-note'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'run-status', 'the focus stays in the status box');
    step('a scan started by the collector itself is explained and can be stopped');
  }

  await page.click('#discover-button');
  await until('discovery waits', async () => (await text(page, '#run-status-title')) === 'Bridge 탭 연결 — 확장 프로그램을 기다립니다');
  assert.equal(await text(page, '#run-note'), '', 'a wait started here needs no origin');
  assert.match(await text(page, '#wait-note'), /확장 프로그램이 없으면 기다려도 목록이 오지 않습니다/);
  assert.equal(await text(page, '#wait-stop-button'), '대기 멈추기');
  assert.match(await text(page, '#run-counts'), /^남은 대기 시간 (3분 00초|2분 [45]\d초)$/);
  await session.shots('discovery-wait', { focus: '#run-status' });
  await page.click('#wait-stop-button');
  await waitEnds(page);
  step('a wait started here says what happens without the extension');

  await page.click('#extension-button');
  await until('folder opened or refused', async () => (await text(page, '#extension-note')) !== ''
    || (await text(page, '#extension-error')) !== '');
  await session.shots('guide', { focus: '#extension-guide' });
  step('the extension folder opens from the install steps');

  await session.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.base });
  await page.click('#extension-copy-button');
  await until('path copied', async () => (await text(page, '#extension-note')).startsWith('확장 프로그램 폴더 경로를 복사했습니다.'));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await text(page, '#extension-folder'));
  step('the extension folder\'s path is copied for the browser\'s folder picker');
}
