// Links pasted while the scan that the collector started by itself at
// start-up holds it: one button stops the scan and, once the collector is
// free, starts the links; links with a bad piece stop nothing.
// options: id (a match ID the Bridge serves)
import assert from 'node:assert/strict';
import { enabled, load, step, text, until, visible } from '../lib/session.mjs';

const HANDOFF = '스캔 멈추고 링크로 수집';

export default async function run(session, options) {
  const { page } = session;
  await load(session);

  await until('start-up scan shown', async () => (await text(page, '#run-status-title')) === '여러 계정 스캔 중 — 확장 프로그램을 기다립니다');
  assert.ok(await visible(page, '#handoff'), 'the hand-off is offered during the start-up scan');
  assert.equal(await text(page, '#handoff-button'), HANDOFF);
  assert.equal(await enabled(page, '#collect-button'), false, 'the scan still holds the collector');

  await page.fill('#links', `${options.id} 안녕하세요`);
  await page.click('#handoff-button');
  await until('bad piece named', async () => (await text(page, '#links-error')).includes('2번째 항목: “안녕하세요”'));
  assert.equal(await text(page, '#run-status-title'), '여러 계정 스캔 중 — 확장 프로그램을 기다립니다', 'the scan goes on');
  step('links with a bad piece stop no scan');

  await page.fill('#links', options.id);
  await session.shots('offered', { focus: '#handoff' });
  await page.click('#handoff-button');
  await until('links collected after the scan', async () => (await text(page, '#run-status-title')) === '수집 완료'
    && enabled(page, '#collect-button'), 30000);
  assert.equal(await visible(page, '#handoff'), false, 'nothing to hand off once the collector is free');
  assert.equal(await text(page, '#collect-error'), '');
  step('one button stops the start-up scan and collects the links');
}
