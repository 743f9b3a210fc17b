// One hand-over per account: tabs of one account are joined, tabs without
// identity are known by their lists, rank items go only with an identity.
const test = require('node:test');
const assert = require('node:assert/strict');
const { groupAccounts, body } = require('../lib/hand_over.js');

const kakao = { nickname: '카카오짱', provider: 'kakao', profile_hash: 'a'.repeat(64) };
const steam = { nickname: 'Steamer', provider: 'steam', profile_hash: 'b'.repeat(64) };
const item = (matchId) => ({ matchId, rankPointsAfterMatch: 1 });

test('lists are grouped per account in tab order', () => {
  const accounts = groupAccounts([
    { ids: ['match.1', 'match.2'], collector: kakao, rankItems: [item('match.2')] },
    { ids: ['match.9'], collector: steam, rankItems: [] },
    { ids: [], collector: null, rankItems: [] },
    { ids: ['match.2', 'match.3'], collector: kakao, rankItems: [item('match.2'), item('match.3'), item('match.7')] },
    { ids: ['match.5'], collector: null, rankItems: [item('match.5')] },
    { ids: ['match.5'], collector: null, rankItems: [] },
  ]);
  assert.deepEqual(accounts.map((a) => [a.key, a.ids, a.rankItems.map((i) => i.matchId)]), [
    [`kakao:${'a'.repeat(64)}`, ['match.1', 'match.2', 'match.3'], ['match.2', 'match.3']],
    [`steam:${'b'.repeat(64)}`, ['match.9'], []],
    ['legacy:match.5', ['match.5'], []],
  ]);
  assert.deepEqual(body(accounts[0], false), { match_ids: ['match.1', 'match.2', 'match.3'], collector: kakao, rank_matches: [] });
});

test('an account never hands over more than 50 IDs at once', () => {
  const ids = (from) => Array.from({ length: 40 }, (_, n) => `match.${from + n}`);
  const [account] = groupAccounts([
    { ids: ids(0), collector: kakao, rankItems: [] },
    { ids: ids(40), collector: kakao, rankItems: [item('match.79')] },
  ]);
  assert.deepEqual(account.ids, [...ids(0), ...ids(40).slice(0, 10)]);
  assert.deepEqual(account.rankItems, []);
});
