// What a Bridge page shows publicly besides its links: the profile of the
// account and the rank data per match, as carried by the JSON data blocks
// embedded in the page (script elements of type application/json or
// application/ld+json), in the keys the collector itself uses. Nothing else
// of the page is read, and no key beyond these leaves the extension.
const PageData = ((Identity) => {
  const RANK_KEYS = [
    'matchId', 'startTime', 'map', 'partyType', 'leagueType', 'rankBeforeMatch', 'rankAfterMatch',
    'rankPointsBeforeMatch', 'rankPointsAfterMatch', 'wasRankPointPlacementMatch',
    'wasRankPointFinalPlacementMatch',
  ];
  // A page's data is walked only this deep and this far.
  const MAX_DEPTH = 40;
  const MAX_NODES = 200000;

  // Every JSON object in the values, in document order.
  function objectsIn(values) {
    const found = [];
    let nodes = 0;
    const walk = (value, depth) => {
      if (value === null || typeof value !== 'object' || depth > MAX_DEPTH || ++nodes > MAX_NODES) return;
      if (!Array.isArray(value)) found.push(value);
      for (const child of Object.values(value)) walk(child, depth + 1);
    };
    for (const value of values) walk(value, 0);
    return found;
  }

  // The first profile with a nickname and a provider the collector takes,
  // as {nickname, provider}, or null.
  function readProfile(values) {
    for (const object of objectsIn(values)) {
      const nickname = Identity.checkedNickname(object.nickname);
      if (nickname && Identity.isProvider(object.provider)) return { nickname, provider: object.provider };
    }
    return null;
  }

  // One rank item per listed match (the first the page holds), with the
  // collector's rank keys only; objects that carry a match ID and no rank
  // key are no rank items.
  function readRankItems(values, ids) {
    const items = new Map();
    for (const object of objectsIn(values)) {
      const id = object.matchId;
      if (!ids.includes(id) || items.has(id)) continue;
      const keys = RANK_KEYS.filter((key) => key !== 'matchId' && key in object);
      if (!keys.length) continue;
      items.set(id, Object.fromEntries(['matchId', ...keys].map((key) => [key, object[key]])));
    }
    return [...items.values()];
  }

  return { readProfile, readRankItems };
})(typeof module === 'object' ? require('./identity.js') : Identity);

if (typeof module === 'object') module.exports = PageData;
