// Which links of a Bridge page name a match, by the very rule the collector
// applies to a pasted link: an https link to the Bridge host (any port),
// without user information, whose first path segment that begins with
// "match." is a whole match ID. Links the collector would refuse are passed
// over, so the extension hands over only IDs that a user could have pasted.
const MatchLinks = ((TextRules) => {
  const MATCH_ID = /^match\.[A-Za-z0-9._-]{1,220}$/;
  const MAX_IDS = 50;

  function isMatchId(text) {
    return typeof text === 'string' && MATCH_ID.test(text);
  }

  // The lower-case host of an authority ("user:password@host:port"), the
  // part inside brackets for an IPv6 literal.
  function hostname(authority) {
    const host = authority.slice(authority.lastIndexOf('@') + 1);
    if (host.includes('[')) return host.slice(host.indexOf('[') + 1).split(']')[0].toLowerCase();
    return host.split(':')[0].toLowerCase();
  }

  function hasCredentials(authority) {
    const at = authority.lastIndexOf('@');
    if (at < 0) return false;
    const userinfo = authority.slice(0, at);
    const colon = userinfo.indexOf(':');
    return colon < 0 ? userinfo !== '' : colon > 0 || colon + 1 < userinfo.length;
  }

  // The match ID that the link names, or null when the collector would not
  // take the link. The collector cuts pasted text at commas and white space,
  // so a link holding either would reach it in pieces: it is not taken.
  function matchIdFromLink(link, bridgeHost) {
    const https = 'https://';
    if (typeof link !== 'string' || !link.startsWith(https)) return null;
    if (link.includes(',') || TextRules.hasSpace(link)) return null;
    const rest = link.slice(https.length);
    const end = rest.search(/[/?#]/);
    const authority = end < 0 ? rest : rest.slice(0, end);
    if (authority.includes('[') !== authority.includes(']')) return null;
    if (hostname(authority) !== bridgeHost || hasCredentials(authority)) return null;
    const path = end < 0 ? '' : rest.slice(end).split('#')[0].split('?')[0];
    const segment = path.split('/').find((part) => part.startsWith('match.'));
    return isMatchId(segment) ? segment : null;
  }

  // The distinct match IDs of the links, in page order (Bridge lists the
  // newest match first), at most MAX_IDS.
  function gatherMatchIds(links, bridgeHost) {
    const ids = [];
    for (const link of links) {
      const id = matchIdFromLink(link, bridgeHost);
      if (id && !ids.includes(id)) ids.push(id);
      if (ids.length === MAX_IDS) break;
    }
    return ids;
  }

  return { MAX_IDS, isMatchId, matchIdFromLink, gatherMatchIds };
})(typeof module === 'object' ? require('./text_rules.js') : TextRules);

if (typeof module === 'object') module.exports = MatchLinks;
