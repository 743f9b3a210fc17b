// Steps shared by the extension's scenarios: the popup's status, its list of
// the last hand-over, the badge, and the collector page.
import assert from 'node:assert/strict';
import { text, texts, until, waitForPhase } from '../../lib/session.mjs';

export const STOPPED = '수집기가 실행 중이 아닙니다. 수집기를 실행한 뒤 다시 시도하세요.';
export const ACCEPTED = '수집기가 받았습니다';
export const REFUSED = '수집기가 거절했습니다';

export async function popupState(popup, state, timeoutMs = 20000) {
  await until(`popup status "${state}"`, async () => (await popup.getAttribute('#collector-status', 'data-state')) === state, timeoutMs);
}

export async function badge(popup) {
  return popup.evaluate(() => chrome.action.getBadgeText({}));
}

// Waits for the popup to list `count` accounts of the last hand-over; returns
// their lines.
export async function handOverLines(popup, count, timeoutMs = 20000) {
  return until(`${count} hand-over lines`, async () => {
    const lines = await texts(popup, '#handover-list li');
    return lines.length === count && lines;
  }, timeoutMs);
}

// A line of the popup's hand-over list: account, match count, outcome[, message].
export function line(account, count, outcome, message) {
  return [account, `${count}경기`, outcome, message].filter(Boolean).join(' · ');
}

export async function openCollectorPage(session, url) {
  const page = await session.open(url);
  await until('collector page connected', async () => (await text(page, '#connection-text')) === '연결됨');
  return page;
}

// Starts a discovery with the page's button and waits for the run to end.
export async function discoverFromPage(page) {
  await page.click('#discover-button');
  await waitForPhase(page, '수집 완료', 30000);
}

export function sameLines(actual, expected) {
  assert.deepEqual([...actual].sort(), [...expected].sort());
}
