// "여러 계정 스캔" in the popup with no Bridge tab open starts nothing (a scan
// would only hold the collector for its window) and says what to do.
import assert from 'node:assert/strict';
import { step, text, until } from '../../lib/session.mjs';
import { popupState } from './common.mjs';

const NO_TAB = '열린 Bridge 탭이 없어 스캔을 시작하지 않았습니다. Bridge에 로그인해 최근 경기 목록 탭을 연 뒤 다시 누르세요.';

export default async function run(session) {
  const popup = await session.openPopup();
  await popupState(popup, 'running');
  await popup.click('#scan-button');
  await until('no scan, and why', async () => (await text(popup, '#scan-result')) === NO_TAB);
  assert.equal(await popup.getAttribute('#scan-result', 'data-tone'), 'error');
  assert.equal(await popup.isEnabled('#scan-button'), true, 'the button is there for the next try');
  await session.shot(popup, 'no-tab');
  step('no Bridge tab: no scan, and the popup says what to do');
}
