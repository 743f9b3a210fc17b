// The archive as the service holds it: newest files, collector records with
// tier and RP, known accounts, and both record downloads.
// options: records (expected table rows, in order), accounts (expected
// known accounts), stored (expected count text), downloads (a text that
// each download holds)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { load, step, text, texts, until, visible } from '../lib/session.mjs';

export default async function run(session, options) {
  const { page } = session;
  await load(session);
  assert.equal(await text(page, '#stored'), options.stored);
  const rows = await page.locator('#records tr').evaluateAll((trs) => trs.map((r) => [...r.cells].map((c) => c.textContent)));
  assert.deepEqual(rows, options.records);
  assert.deepEqual(await texts(page, '#accounts li'), options.accounts);
  assert.equal(await text(page, '#records-count'), `${options.records.length}개`);
  step('records with tier, RP and status; known accounts');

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
  await session.shot('records');
  step('both downloads deliver the files');

  await page.setViewportSize({ width: 400, height: 800 });
  await until('narrow', async () => page.evaluate(() => document.documentElement.scrollWidth <= 400));
  await page.locator('#records-title').scrollIntoViewIfNeeded();
  await session.shot('records-narrow', { fullPage: false });
  step('records readable at 400 px');
}
