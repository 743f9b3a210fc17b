// The automatic upload status follows a collection live: "준비됨" with the
// paired account, then the status that the upload run leaves.
// options: account ("username (origin)" of the pairing); links (collected,
// when given), finalLabel and finalCounters (the status after that run)
import assert from 'node:assert/strict';
import { load, step, text, texts, until, waitForRunEnd } from '../lib/session.mjs';

export default async function run(session, options) {
  const { page } = session;
  await load(session);
  assert.equal(await text(page, '#upload-phase'), '준비됨');
  assert.ok((await text(page, '#upload-detail')).includes(options.account), 'paired account shown');
  assert.deepEqual(await texts(page, '#upload-counters dd'), ['0', '0', '0', '0']);
  step('enabled upload starts "준비됨"');
  if (!options.links) return;

  await page.fill('#links', options.links.join('\n'));
  await page.fill('#nickname', '업로더');
  await page.click('#collect-button');
  const last = options.links[options.links.length - 1].split(/[/?#]/).find((p) => p.startsWith('match.'));
  await waitForRunEnd(page, last, '수집 완료');
  await until(`upload ${options.finalLabel}`, async () => (await text(page, '#upload-phase')) === options.finalLabel);
  await until('counters', async () => JSON.stringify(await texts(page, '#upload-counters dd')) === JSON.stringify(options.finalCounters));
  await session.shots('after-run', { focus: '#upload-title' });
  step('the upload status after the run');
}
