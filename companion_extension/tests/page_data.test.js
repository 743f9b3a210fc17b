// What the extension reads from a page's embedded data: the first profile the
// collector would take, and one rank item per listed match with the
// collector's keys only.
const test = require('node:test');
const assert = require('node:assert/strict');
const { readProfile, readRankItems } = require('../lib/page_data.js');

const rank = (matchId, extra = {}) => ({ matchId, rankPointsBeforeMatch: 1500, ...extra });

test('the first profile with a nickname and a known provider is the page\'s', () => {
  const page = { players: [{ nickname: 'a', provider: 'pc' }], me: { profile: { nickname: ' 나 ', provider: 'kakao', email: 'x' } } };
  assert.deepEqual(readProfile([page, { nickname: 'later', provider: 'steam' }]), { nickname: '나', provider: 'kakao' });
  assert.equal(readProfile([{ nickname: 'x\n', provider: 'steam' }, 'text', null, [1, 2]]), null);
  assert.equal(readProfile([]), null);
});

test('rank items: listed matches only, the first per match, known keys only', () => {
  const values = [{
    list: [
      rank('match.b', { accountId: 'secret', map: 'Baltic_Main', rankAfterMatch: { tier: 'Gold', subTier: '1' } }),
      rank('match.x'),
      { matchId: 'match.a', url: '/match.a' },
      rank('match.b', { rankPointsBeforeMatch: 1 }),
    ],
  }, { nested: { deeper: [rank('match.a', { startTime: null })] } }];
  assert.deepEqual(readRankItems(values, ['match.a', 'match.b']), [
    { matchId: 'match.b', map: 'Baltic_Main', rankAfterMatch: { tier: 'Gold', subTier: '1' }, rankPointsBeforeMatch: 1500 },
    { matchId: 'match.a', startTime: null, rankPointsBeforeMatch: 1500 },
  ]);
  assert.deepEqual(readRankItems(values, []), []);
});
