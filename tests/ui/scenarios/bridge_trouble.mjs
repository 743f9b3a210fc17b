// A Bridge in trouble, as the outcome block tells it: a download that hangs
// shows how long its match has waited (counted by the collector); failures
// with the same reason are grouped with their count; once two matches in a
// row could not connect, one headline says that Bridge cannot be reached,
// and every failed match is still listed with its reason.
// options (each part runs when given): hang (a match ID whose download hangs
// until the hook "release"), groups ([[reason, [match IDs]], ...]: a run of
// those IDs fails with those reasons, in that order), unreachable (match IDs
// to collect while no Bridge answers), networkReason (the collector's text
// for a failed connection)
import assert from 'node:assert/strict';
import { enabled, load, step, text, texts, until, visible } from '../lib/session.mjs';

async function collect(page, ids) {
  await page.fill('#links', ids.join('\n'));
  await page.click('#collect-button');
}

async function waitForEnd(page, headline) {
  await until(`outcome "${headline}"`, async () => (await text(page, '#run-status-title')) === headline
    && enabled(page, '#collect-button'), 60000);
}

// [[reason, count, [match IDs]], ...] as the failure list shows them.
async function shownGroups(page) {
  return page.locator('#failure-list .failure-group').evaluateAll((groups) => groups.map((g) => [
    g.querySelector('.reason').textContent,
    g.querySelector('.failure-count').textContent,
    [...g.querySelectorAll('.id-copy')].map((b) => b.getAttribute('aria-label').replace('경기 ID 복사: ', '')),
  ]));
}

export default async function run(session, options) {
  const { page } = session;
  await load(session);

  if (options.hang) {
    await collect(page, [options.hang]);
    await until('the wait is counted', async () => {
      const m = /^(\S+) 경기를 (\d+)초째 기다리는 중입니다\.$/.exec(await text(page, '#run-current'));
      return m !== null && m[1] === options.hang && Number(m[2]) >= 2;
    }, 15000);
    assert.equal(await text(page, '#run-status-title'), '내려받는 중');
    await session.shots('hanging', { focus: '#run-status' });
    await session.hook('release');
    await waitForEnd(page, '수집 완료');
    assert.equal(await visible(page, '#run-current'), false);
    step('a hanging download shows how long its match has waited');
  }

  if (options.groups) {
    await collect(page, options.groups.flatMap(([, ids]) => ids));
    await waitForEnd(page, '모두 실패');
    assert.deepEqual(await shownGroups(page),
      options.groups.map(([reason, ids]) => [reason, `${ids.length}경기`, ids]));
    step('failures with the same reason are grouped with their count');
  }

  if (options.unreachable) {
    const ids = options.unreachable;
    await collect(page, ids);
    await waitForEnd(page, 'Bridge에 연결할 수 없습니다');
    assert.equal(await page.getAttribute('#run-status', 'data-tone'), 'bad');
    assert.match(await text(page, '#run-note'), /^네트워크 연결이 연달아 실패했습니다\./);
    assert.equal(await text(page, '#run-counts'), `요청 ${ids.length}경기 · 새로 보관 0 · 이미 보관됨 0 · 실패 ${ids.length}`);
    assert.deepEqual(await shownGroups(page), [[options.networkReason, `${ids.length}경기`, ids]]);
    // The outcome is told once: the progress card names it with the same words.
    assert.equal(await text(page, '#phase'), 'Bridge에 연결할 수 없습니다');
    assert.equal((await texts(page, '#logs li'))[0].startsWith('수집 완료 · '), true, 'the log keeps its own lines below');
    await session.shots('unreachable', { focus: '#run-status' });
    step(`no Bridge: one headline, all ${ids.length} failed matches with their reason`);
  }
}
