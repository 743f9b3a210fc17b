// The identity the extension sends: a nickname the collector takes and a
// profile hash that stays the same for one account, wherever it was read.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createHash, webcrypto } = require('node:crypto');
const Identity = require('../lib/identity.js');

const subtle = webcrypto.subtle;
const sha256 = (text) => createHash('sha256').update(text, 'utf8').digest('hex');

test('the profile hash is the SHA-256 of the provider and the case-folded nickname', async () => {
  assert.equal(await Identity.profileHash('kakao', '배그장인', subtle), sha256('kakao:배그장인'));
  assert.equal(await Identity.profileHash('steam', 'PlayerOne', subtle), sha256('steam:playerone'));
  assert.match(await Identity.profileHash('epic', 'x', subtle), /^[0-9a-f]{64}$/);
});

test('one account gets one hash however its nickname is written', async () => {
  const same = [['PlayerOne', 'playerone', 'PLAYERONE'], ['Straße', 'STRASSE', 'strasse'], ['ΣΟΦΟΣ', 'σοφος', 'σοφοσ']];
  for (const spellings of same) {
    const hashes = await Promise.all(spellings.map((name) => Identity.profileHash('steam', name, subtle)));
    assert.equal(new Set(hashes).size, 1, spellings.join(', '));
  }
  // NFC and NFD forms of one Korean syllable
  const [composed, decomposed] = ['한', '\u1112\u1161\u11ab'];
  assert.equal(await Identity.profileHash('kakao', composed, subtle), await Identity.profileHash('kakao', decomposed, subtle));
  assert.notEqual(await Identity.profileHash('kakao', 'name', subtle), await Identity.profileHash('steam', 'name', subtle));
});

test('the collector value is sent only for a nickname and a provider the collector takes', async () => {
  const cases = [
    [{ nickname: '  배그장인\u3000', provider: 'kakao' }, { nickname: '배그장인', provider: 'kakao' }],
    [{ nickname: '가'.repeat(64), provider: 'psn' }, { nickname: '가'.repeat(64), provider: 'psn' }],
    [{ nickname: '가'.repeat(65), provider: 'psn' }, null],
    [{ nickname: 'name\n', provider: 'steam' }, null],
    [{ nickname: '   ', provider: 'steam' }, null],
    [{ nickname: 'name', provider: 'Steam' }, null],
    [{ nickname: 'name', provider: 'unknown' }, null],
    [{ nickname: 5, provider: 'xbox' }, null],
    [null, null],
    [undefined, null],
  ];
  for (const [account, expected] of cases) {
    const profile = await Identity.collectorProfile(account, subtle);
    const want = expected && { ...expected, profile_hash: await Identity.profileHash(expected.provider, expected.nickname, subtle) };
    assert.deepEqual(profile, want, JSON.stringify(account));
  }
});
