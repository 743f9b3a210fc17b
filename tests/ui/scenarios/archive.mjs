// The archive as the service holds it: newest files, collector records with
// their match, date, tier, RP and whether the match is archived, known
// accounts, what the records show of the extension, and both downloads.
// options: records (expected table rows, in order), accounts (expected
// known accounts), stored (expected count text), downloads (a text that
// each download holds), extension (expected extension status text)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { NARROW, load, step, text, texts, until, visible } from '../lib/session.mjs';

export default async function run(session, options) {
  const { page } = session;
  await load(session);
  assert.equal(await text(page, '#stored'), options.stored);
  const rows = await page.locator('#records tr').evaluateAll((trs) => trs.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(rows, options.records);
  assert.deepEqual(await texts(page, '#accounts li'), options.accounts);
  assert.equal(await text(page, '#records-count'), `${options.records.length}개`);
  assert.equal(await page.getAttribute('#extension-status', 'data-state'), 'used');
  assert.equal(await text(page, '#extension-status'), options.extension);
  assert.equal(await page.evaluate(() => document.getElementById('extension-guide').open), false, 'no install steps for a user of it');
  step('records with match, date, tier, RP and outcome; known accounts; the extension seen');

  assert.ok(await visible(page, '#csv-link'));
  assert.ok(await visible(page, '#json-link'));
  for (const link of ['#csv-link', '#json-link']) {
    const download = page.waitForEvent('download');
    await page.click(link);
    const file = await download;
    const body = fs.readFileSync(await file.path(), 'utf8');
    assert.ok(body.includes(options.downloads), `${link} holds ${options.downloads}`);
    assert.equal(file.suggestedFilename(), link === '#csv-link' ? 'collector_history.csv' : 'collector_records.json');
  }
  step('both downloads deliver the files');

  await page.setViewportSize(NARROW);
  await until('narrow', async () => page.evaluate((width) => document.documentElement.scrollWidth <= width, NARROW.width));
  await session.shots('records', { focus: '#records-title' });
  step('records readable at 420 px');
}
