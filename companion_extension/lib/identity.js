// The collector identity the extension sends: the nickname, the account
// provider and a profile hash. The hash is the SHA-256 of the provider, ":"
// and the case-folded nickname, whether the nickname was read from the Bridge
// page or typed in the popup, so one account always gets the same hash and
// the collector keeps its records together.
const Identity = ((TextRules) => {
  const PROVIDERS = ['kakao', 'steam', 'psn', 'xbox', 'epic'];
  const MAX_NICKNAME = 64;

  // The trimmed nickname when the collector will take it, else null.
  function checkedNickname(value) {
    return TextRules.checkedText(value, MAX_NICKNAME);
  }

  function isProvider(value) {
    return PROVIDERS.includes(value);
  }

  // Upper then lower case: "Name", "NAME" and "name" become one text, as do
  // the case variants of letters such as ß and ς.
  function foldCase(text) {
    return text.normalize('NFC').toUpperCase().toLowerCase();
  }

  async function profileHash(provider, nickname, subtle = globalThis.crypto.subtle) {
    const bytes = new TextEncoder().encode(`${provider}:${foldCase(nickname)}`);
    const digest = new Uint8Array(await subtle.digest('SHA-256', bytes));
    return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The "collector" value of a hand-over for a nickname and a provider, or
  // null when either would be refused.
  async function collectorProfile(account, subtle) {
    const nickname = account && checkedNickname(account.nickname);
    if (!nickname || !isProvider(account.provider)) return null;
    return {
      nickname,
      provider: account.provider,
      profile_hash: await profileHash(account.provider, nickname, subtle),
    };
  }

  return { PROVIDERS, MAX_NICKNAME, checkedNickname, isProvider, foldCase, profileHash, collectorProfile };
})(typeof module === 'object' ? require('./text_rules.js') : TextRules);

if (typeof module === 'object') module.exports = Identity;
