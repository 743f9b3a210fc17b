// The page's check of pasted links against the collector's own cases
// (tests/data/match_link_cases.json); where its check judges a case otherwise,
// the case says so.
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');

// The page's parts as the build joins them into app.js, without main.js (the
// one part that runs at load): one closure, here giving out what is tested.
// The build puts the Bridge host before the parts.
function pageParts(host) {
  const dir = path.join(__dirname, '../src');
  const parts = fs.readdirSync(dir).filter((name) => name.endsWith('.js') && name !== 'main.js').sort();
  const script = parts.map((name) => fs.readFileSync(path.join(dir, name), 'utf8')).join('\n');
  const prelude = `'use strict';\nconst PAGE_BRIDGE_HOST = ${JSON.stringify(host)};\n`;
  return new Function(`${prelude}${script}\nreturn { matchOf, checkLinks };`)();
}

const HOST = 'bridge.example.invalid';
const { matchOf, checkLinks } = pageParts(HOST);
const TABLE = JSON.parse(fs.readFileSync(path.join(__dirname, '../../tests/data/match_link_cases.json'), 'utf8'));
const withHost = (text) => text.replaceAll('{host}', HOST).replaceAll('{HOST}', HOST.toUpperCase());
const expected = (c) => c.page || c;

test('one piece: the match ID, or the collector\'s refusal', () => {
  for (const c of [...TABLE.ids, ...TABLE.links]) {
    const text = withHost(c.text);
    const want = expected(c);
    const found = matchOf(text);
    if (want.ids) assert.deepEqual(found, { id: want.ids[0] }, text);
    else assert.deepEqual(found, { message: TABLE.refusals[want.refused] }, text);
  }
});

test('a pasted text: its distinct match IDs, or the first refusal', () => {
  assert.ok(TABLE.texts.length > 0);
  for (const c of TABLE.texts) {
    const text = withHost(c.text);
    const want = expected(c);
    const { ids, problems, tooMany } = checkLinks(text, false);
    if (want.ids) {
      assert.deepEqual(problems, [], text);
      assert.equal(tooMany, '', text);
      assert.equal(ids, want.ids.length, text);
    } else {
      const first = problems.length > 0 ? problems[0].message : tooMany.slice(0, TABLE.refusals[want.refused].length);
      assert.equal(first, TABLE.refusals[want.refused], text);
    }
  }
});
