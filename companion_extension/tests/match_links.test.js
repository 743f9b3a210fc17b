// The extension takes a page's link only where the collector would take the
// same link pasted: the cases mirror the collector's own link tests.
const test = require('node:test');
const assert = require('node:assert/strict');
const { gatherMatchIds, matchIdFromLink, MAX_IDS } = require('../lib/match_links.js');

const HOST = 'bridge.example.invalid';
const BASE = `https://${HOST}`;

test('a link is taken exactly when the collector takes it', () => {
  const cases = [
    [`${BASE}/ko/replay/match.abc/2d`, 'match.abc'],
    [`${BASE}/a/match.first/match.second?x=1#y`, 'match.first'],
    [`https://${HOST.toUpperCase()}/match.abc`, 'match.abc'],
    [`${BASE}:8443/match.abc`, 'match.abc'],
    [`https://@${HOST}/match.abc`, 'match.abc'],
    [`https://:@${HOST}/match.abc`, 'match.abc'],
    [`${BASE}/match.${'b'.repeat(220)}`, `match.${'b'.repeat(220)}`],
    // refused by the collector: not https, another host, user information
    [`http://${HOST}/match.abc`, null],
    [`https://other.example/match.abc`, null],
    [`https://${HOST}.evil.example/match.abc`, null],
    [`https://user@${HOST}/match.abc`, null],
    [`https://:secret@${HOST}/match.abc`, null],
    [`https://::@${HOST}/match.abc`, null],
    [`https://${HOST}@other.example/match.abc`, null],
    [`https://[${HOST}/match.abc`, null],
    // no link to the collector, or no match ID in the path
    [`HTTPS://${HOST}/match.abc`, null],
    [`${BASE}/replay?id=match.abc`, null],
    [`${BASE}/replay#match.abc`, null],
    [`${BASE}/replay/%6Datch.abc`, null],
    [`${BASE}/replay/match.a%2Eb`, null],
    [`${BASE}/a/match.bad+x/match.ok`, null],
    [BASE, null],
    [`${BASE}/match.`, null],
    [`${BASE}/match.${'b'.repeat(221)}`, null],
    // the collector would cut these into pieces, one of them no match ID
    [`${BASE}/match.abc?tags=a,b`, null],
    [`${BASE}/match.abc\u3000x`, null],
    ['javascript:void(0)', null],
    [undefined, null],
  ];
  for (const [link, id] of cases) assert.equal(matchIdFromLink(link, HOST), id, String(link));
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
