// Errors where the eye is: pasted text is checked as it is typed (the count
// of recognised IDs, which piece is wrong), the collector's refusal appears
// under the box that holds the cause, marked aria-invalid and described, and
// goes away with an edit; keyboard actions keep the focus where it was.
// options: bridgeHost, id and otherId (match IDs the Bridge serves)
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible } from '../lib/session.mjs';

const HTTPS_ONLY = 'PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.';
const BAD_LINK = '경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.';

async function field(page, id) {
  return page.evaluate((fieldId) => {
    const node = document.getElementById(fieldId);
    const described = (node.getAttribute('aria-describedby') || '').split(' ');
    return {
      invalid: node.getAttribute('aria-invalid'),
      described: described.map((d) => document.getElementById(d).textContent.trim()).filter(Boolean),
    };
  }, id);
}

const focused = (page) => page.evaluate(() => document.activeElement.id);

export default async function run(session, options) {
  const { page } = session;
  const host = options.bridgeHost;
  await load(session);

  await page.focus('#links');
  await page.keyboard.type(`match.ok.one\nhttp://${host}/ko/replay/match.ok.two\nmatch.ok.one `);
  await until('piece named', async () => (await text(page, '#links-error'))
    === `${HTTPS_ONLY} 2번째 항목: “http://${host}/ko/replay/match.ok.two”`);
  assert.equal(await text(page, '#links-count'), '경기 1개 인식됨 · 겹치는 1개는 한 번만 받습니다');
  let box = await field(page, 'links');
  assert.equal(box.invalid, 'true');
  assert.ok(box.described[0].startsWith(HTTPS_ONLY), 'the error describes the box');
  await session.shots('live-error', { focus: '#links' });
  step('a wrong piece is named as it is pasted');

  await page.fill('#links', `match.ok.one, https://${host}/ko/replay/match.ok.two\nmatc`);
  await until('typing', async () => (await text(page, '#links-count')) === '경기 2개 인식됨');
  assert.equal(await text(page, '#links-error'), '', 'a piece still being typed is not wrong yet');
  assert.equal((await field(page, 'links')).invalid, null);
  await page.keyboard.press('Tab');
  await until('checked on leaving', async () => (await text(page, '#links-error')) === `${BAD_LINK} 3번째 항목: “matc”`);
  step('a piece being typed waits; leaving the box checks it');

  // Every bad piece is named with its reason, a link to another site too.
  const other = 'https://elsewhere.example/ko/replay/match.other';
  await page.fill('#links', `match.ok.one\n안녕하세요\nmatch.ok.three\nhttp://${host}/ko/replay/match.ok.two\n${other}\n`);
  await until('every bad piece named', async () => (await texts(page, '#links-error li')).length === 3);
  assert.equal(await text(page, '#links-error > span'), '잘못된 항목이 3개 있습니다.');
  assert.deepEqual(await texts(page, '#links-error li'), [
    `2번째 항목: “안녕하세요” — ${BAD_LINK}`,
    `4번째 항목: “http://${host}/ko/replay/match.ok.two” — ${HTTPS_ONLY}`,
    `5번째 항목: “${other}” — ${HTTPS_ONLY}`,
  ]);
  assert.equal(await text(page, '#links-count'), '경기 2개 인식됨');
  assert.equal((await field(page, 'links')).invalid, 'true');
  assert.equal(await text(page, '#links-drop-button'), '잘못된 줄 빼고 2개 수집');
  assert.ok(await enabled(page, '#links-drop-button'));
  await session.shots('bad-lines', { focus: '#links' });
  step('every bad line is named under the box, with a way to collect the rest');

  // The collector's refusal goes under the box: the page checks the same
  // rule, so its own naming of the piece stands beside it.
  await page.fill('#links', other);
  assert.equal(await text(page, '#links-error'), '', 'a link being typed may still become a Bridge link');
  await page.keyboard.press('Tab');
  await until('named on leaving', async () => (await text(page, '#links-error')) === `${HTTPS_ONLY} 1번째 항목: “${other}”`);
  assert.equal(await visible(page, '#links-drop-button'), false, 'nothing left to collect');
  await page.focus('#links');
  await page.keyboard.press('Control+Enter');
  await until('refusal under the box', async () => (await text(page, '#collect-error')) === ''
    && (await text(page, '#links-error')).startsWith(HTTPS_ONLY));
  box = await field(page, 'links');
  assert.equal(box.invalid, 'true');
  assert.ok(box.described[0].startsWith(HTTPS_ONLY));
  assert.equal(await focused(page), 'links', 'focus stays in the box');
  await session.shots('refused', { focus: '#links' });
  await page.keyboard.press('Tab');
  assert.ok((await text(page, '#links-error')).startsWith(HTTPS_ONLY), 'leaving the box keeps the error');
  await page.focus('#links');
  await page.keyboard.type('x');
  await until('edit clears it while typing', async () => (await text(page, '#links-error')) === '');
  assert.equal((await field(page, 'links')).invalid, null);
  step('a link to another site is named here and refused by the collector alike');

  await page.fill('#links', `안녕하세요 ${options.otherId}`);
  await until('one bad piece', async () => (await text(page, '#links-drop-button')) === '잘못된 줄 빼고 1개 수집');
  await page.click('#links-drop-button');
  await until('bad piece dropped', async () => (await page.inputValue('#links')) === options.otherId);
  await until('collection of the rest', async () => (await text(page, '#run-status-title')) === '수집 완료'
    && enabled(page, '#collect-button'), 30000);
  step('the bad pieces are dropped and the rest collected');

  await page.fill('#links', options.id);
  await page.fill('#nickname', 'x'.repeat(65));
  await page.focus('#collect-button');
  await page.keyboard.press('Enter');
  await until('nickname refusal', async () => (await text(page, '#nickname-error')) === '수집자·티어 정보 형식을 확인하세요.');
  assert.equal((await field(page, 'nickname')).invalid, 'true');
  assert.equal(await text(page, '#links-error'), '');
  assert.equal(await focused(page), 'collect-button');
  await page.fill('#nickname', '');
  assert.equal(await text(page, '#nickname-error'), '');
  assert.equal((await field(page, 'nickname')).invalid, null);
  step('a bad nickname is refused under its own field');

  await page.focus('#collect-button');
  await page.keyboard.press('Enter');
  await until('run under way', async () => (await text(page, '#run-status-title')) !== '' && !(await enabled(page, '#collect-button')));
  assert.equal(await focused(page), 'collect-button', 'the focus stays on the start button while it waits');
  await until('run ended', async () => (await text(page, '#run-status-title')) === '수집 완료' && enabled(page, '#collect-button'), 30000);
  assert.equal(await focused(page), 'collect-button');
  step('starting from the keyboard keeps the focus in place');
}
