// Turns the lists gathered from the open Bridge tabs into hand-overs: one per
// account. Tabs of the same account (same provider and profile hash) are
// joined; a tab without any identity is an account of its own, known by its
// list, as the collector knows it.
const HandOver = ((MatchLinks) => {
  function accountKey(collector, ids) {
    return collector ? `${collector.provider}:${collector.profile_hash}` : `legacy:${ids.join('|')}`;
  }

  // lists: [{ids, collector (or null), rankItems}] in tab order. Returns
  // [{key, collector, ids, rankItems}] in order of first appearance; lists
  // without IDs are passed over. Rank items travel only with an identity,
  // one per handed-over match.
  function groupAccounts(lists) {
    const accounts = new Map();
    for (const list of lists) {
      if (!list.ids.length) continue;
      const key = accountKey(list.collector, list.ids);
      const account = accounts.get(key) || { key, collector: list.collector, ids: [], rankItems: [] };
      accounts.set(key, account);
      for (const id of list.ids) {
        if (account.ids.length < MatchLinks.MAX_IDS && !account.ids.includes(id)) account.ids.push(id);
      }
      if (!account.collector) continue;
      for (const item of list.rankItems) {
        const taken = account.rankItems.some((other) => other.matchId === item.matchId);
        if (!taken && account.ids.includes(item.matchId)) account.rankItems.push(item);
      }
    }
    return [...accounts.values()];
  }

  // The body of POST /matches for an account.
  function body(account, withRanks = true) {
    return {
      match_ids: account.ids,
      collector: account.collector,
      rank_matches: withRanks ? account.rankItems : [],
    };
  }

  return { groupAccounts, body };
})(typeof module === 'object' ? require('./match_links.js') : MatchLinks);

if (typeof module === 'object') module.exports = HandOver;
