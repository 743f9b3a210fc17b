// The account entered in the popup, then a discovery started from the
// collector page: the extension hands over the Bridge tab's list with that
// identity and the page's rank data, and the run archives every listed match.
// options: collectorPage, bridgePage, ids (as listed), nickname, provider,
// providerLabel
import assert from 'node:assert/strict';
import { step, text, until } from '../../lib/session.mjs';
import { ACCEPTED, badge, discoverFromPage, handOverLines, line, openCollectorPage, popupState } from './common.mjs';

export default async function run(session, options) {
  const popup = await session.openPopup();
  await popupState(popup, 'running');
  assert.match(await text(popup, '#collector-status'), /^수집기 연결됨 · 버전 2\.2\.0$/);
  assert.equal(await text(popup, '#handover-empty'), '아직 보낸 경기 목록이 없습니다.');
  step('the popup finds the collector');

  await popup.click('#identity-save');
  assert.equal(await text(popup, '#identity-result'), '닉네임을 1~64자로 입력하세요. 줄바꿈 같은 제어 문자는 쓸 수 없습니다.');
  await popup.fill('#nickname', `  ${options.nickname} `);
  await popup.click('#identity-save');
  assert.equal(await text(popup, '#identity-result'), '플랫폼을 선택하세요.');
  await popup.selectOption('#provider', options.provider);
  await popup.press('#nickname', 'Enter');
  await until('identity saved', async () => (await text(popup, '#identity-result')).startsWith('저장했습니다.'));
  assert.equal(await popup.inputValue('#nickname'), options.nickname);
  await popup.reload();
  assert.equal(await popup.inputValue('#nickname'), options.nickname, 'kept in extension storage');
  assert.equal(await popup.inputValue('#provider'), options.provider);
  step('the popup keeps the account entered');

  const bridge = await session.open(options.bridgePage);
  const page = await openCollectorPage(session, options.collectorPage);
  await discoverFromPage(page);
  assert.equal(await text(page, '#stored'), `${options.ids.length}개`);
  await session.shot(page, 'collector');
  step('a discovery from the collector page ends with the listed matches archived');

  const account = `${options.nickname} (${options.providerLabel})`;
  assert.deepEqual(await handOverLines(popup, 1), [line(account, options.ids.length, ACCEPTED)]);
  assert.equal(await popup.getAttribute('#handover-list li', 'data-outcome'), 'accepted');
  assert.equal(await badge(popup), 'OK');
  await session.shot(popup, 'popup');
  await session.shot(bridge, 'bridge');
  step('the popup and the badge show the accepted hand-over');
}
