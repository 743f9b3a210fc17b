// "여러 계정 스캔" in the popup starts a multi-account scan; the extension
// hands over the lists of two Bridge tabs, each showing another account's
// profile. The popup, light and dark, passes the accessibility audit.
// options: bridgePages, accounts (the popup's lines as [account, count])
import assert from 'node:assert/strict';
import { assertNoViolations } from '../../lib/axe.mjs';
import { step, text, until } from '../../lib/session.mjs';
import { ACCEPTED, badge, handOverLines, line, popupState, sameLines } from './common.mjs';

export default async function run(session, options) {
  for (const url of options.bridgePages) await session.open(url);
  const popup = await session.openPopup();
  await popupState(popup, 'running');

  assert.equal(await text(popup, '#scan-button'), '여러 계정 스캔', 'the page\'s name for the same action');
  await assertNoViolations(popup, 'in the popup of a running collector');
  await popup.emulateMedia({ colorScheme: 'dark' });
  assert.notEqual(await popup.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(255, 255, 255)', 'dark colours');
  await assertNoViolations(popup, 'in the dark popup');
  await session.shot(popup, 'dark');
  await popup.emulateMedia({ colorScheme: 'light' });
  await popup.click('#scan-button');
  await until('scan started', async () => (await text(popup, '#scan-result')) === '여러 계정 스캔을 시작했습니다. 열린 Bridge 탭의 목록을 차례로 보냅니다.');
  step('the popup starts a scan');

  const lines = await handOverLines(popup, options.accounts.length);
  sameLines(lines, options.accounts.map(([account, count]) => line(account, count, ACCEPTED)));
  await popupState(popup, 'waiting');
  assert.equal(await badge(popup), 'OK');
  await session.shot(popup, 'popup');
  step('both accounts\' lists are handed over');

  await popup.click('#scan-button');
  await until('second scan refused', async () => (await text(popup, '#scan-result')) === '이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요.');
  assert.equal(await popup.getAttribute('#scan-result', 'data-tone'), 'error');
  step('a second scan is refused while one runs');
}
