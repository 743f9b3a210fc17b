// A discovery takes one account's list; the other account's hand-over with
// the same token is refused, and the popup says so. Then the collector quits
// from its page, and the popup and the badge show that it is not running
// (said once, with no scan to start; the popup passes the accessibility audit).
// options: collectorPage, bridgePages, accounts ([account, count] of each tab)
import assert from 'node:assert/strict';
import { assertNoViolations } from '../../lib/axe.mjs';
import { step, text, until, visible } from '../../lib/session.mjs';
import {
  ACCEPTED, REFUSED, STOPPED, badge, discoverFromPage, handOverLines, line, openCollectorPage, popupState,
} from './common.mjs';

export default async function run(session, options) {
  for (const url of options.bridgePages) await session.open(url);
  const popup = await session.openPopup();
  await popupState(popup, 'running');
  const page = await openCollectorPage(session, options.collectorPage);
  await discoverFromPage(page);

  const lines = await handOverLines(popup, 2);
  const accepted = lines.filter((l) => l.endsWith(ACCEPTED));
  const refused = lines.filter((l) => l.includes(REFUSED));
  assert.equal(accepted.length, 1, lines.join('\n'));
  const expected = options.accounts.map(([account, count]) => [
    line(account, count, ACCEPTED), line(account, count, REFUSED, '대기 중인 요청이 아닙니다.')]);
  assert.ok(expected.some(([yes]) => yes === accepted[0]), accepted[0]);
  assert.ok(expected.some(([, no]) => no === refused[0]), refused[0]);
  assert.equal(await badge(popup), 'OK');
  await session.shot(popup, 'refused');
  step('the popup shows the accepted and the refused hand-over');

  await page.click('#exit-button');
  await page.click('#exit-yes');
  await until('collector page stopped', async () => visible(page, '#stopped-banner'));
  await popupState(popup, 'stopped');
  assert.equal(await text(popup, '#collector-status'), STOPPED);
  assert.equal(await badge(popup), 'OFF');
  assert.equal(await popup.isDisabled('#scan-button'), true, 'no scan to start without the collector');
  const said = (await popup.locator('body').innerText()).split(STOPPED).length - 1;
  assert.equal(said, 1, 'a stopped collector is said once');
  await assertNoViolations(popup, 'in the popup of a stopped collector');
  await session.shot(popup, 'stopped');
  step('the popup and the badge show a stopped collector, once');
}
