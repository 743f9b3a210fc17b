// The extension takes a page's link only where the collector would take the
// same link pasted: the cases are the collector's own.
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { gatherMatchIds, matchIdFromLink, MAX_IDS } = require('../lib/match_links.js');

const HOST = 'bridge.example.invalid';
const BASE = `https://${HOST}`;

// The collector's own cases of pasted links (tests/data/match_link_cases.json).
const TABLE = JSON.parse(fs.readFileSync(path.join(__dirname, '../../tests/data/match_link_cases.json'), 'utf8'));
const withHost = (text) => text.replaceAll('{host}', HOST).replaceAll('{HOST}', HOST.toUpperCase());

test('a link is taken exactly when the collector takes it', () => {
  assert.ok(TABLE.links.length > 0);
  for (const c of TABLE.links) {
    const link = withHost(c.text);
    assert.equal(matchIdFromLink(link, HOST), c.ids ? c.ids[0] : null, link);
  }
});

test('a link that the collector would cut into pieces is not taken', () => {
  const links = TABLE.texts.filter((c) => c.text.startsWith('https://'));
  assert.ok(links.length > 0);
  for (const c of links) assert.equal(matchIdFromLink(withHost(c.text), HOST), null, c.text);
});

test('what is no link is not taken', () => {
  for (const c of TABLE.ids) assert.equal(matchIdFromLink(c.text, HOST), null, c.text);
  for (const value of ['javascript:void(0)', undefined]) assert.equal(matchIdFromLink(value, HOST), null);
});

test('a page gives its distinct match IDs in page order, at most 50', () => {
  const links = [
    `${BASE}/ko/replay/match.new`, `${BASE}/ko/profile`, 'https://other.example/match.x',
    `${BASE}/ko/replay/match.old`, `${BASE}/ko/replay/match.new/2d`,
  ];
  assert.deepEqual(gatherMatchIds(links, HOST), ['match.new', 'match.old']);

  const many = Array.from({ length: 60 }, (_, n) => `${BASE}/r/match.m${n}`);
  const ids = gatherMatchIds([...many, ...many], HOST);
  assert.equal(MAX_IDS, 50);
  assert.deepEqual(ids, many.slice(0, 50).map((link) => link.split('/').pop()));
  assert.deepEqual(gatherMatchIds([], HOST), []);
});
