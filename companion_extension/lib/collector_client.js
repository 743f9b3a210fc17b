// The collector's local service, as the extension speaks to it. Every call
// ends within its time-out and never throws: a collector that does not answer
// is an outcome ("unreachable") the popup and the badge show.
const CollectorClient = (() => {
  const TIME_OUT_MS = 8000;

  async function request(origin, path, init = {}) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), TIME_OUT_MS);
    try {
      const reply = await fetch(`${origin}${path}`, { ...init, cache: 'no-store', signal: abort.signal });
      const text = await reply.text();
      let json = null;
      try {
        json = JSON.parse(text);
      } catch {
        json = null;
      }
      return { status: reply.status, json };
    } catch {
      return null;
    } finally {
      clearTimeout(timer);
    }
  }

  function errorOf(reply) {
    return reply.json && typeof reply.json.error === 'string' ? reply.json.error : `HTTP ${reply.status}`;
  }

  function postJson(origin, path, value) {
    return request(origin, path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(value),
    });
  }

  // {running: true, version, nonce (text or null)} or {running: false}.
  async function readStatus(origin) {
    const reply = await request(origin, '/collector-status');
    const json = reply && reply.status === 200 ? reply.json : null;
    if (!json || typeof json.collector !== 'string') return { running: false };
    return { running: true, version: json.collector, nonce: typeof json.nonce === 'string' ? json.nonce : null };
  }

  // Hands a list over with the token exactly as read. Outcome "accepted",
  // "refused" (no such wait), "invalid" (the identity or a rank item was
  // refused) or "unreachable", with the collector's message.
  async function postMatches(origin, nonce, body) {
    const reply = await postJson(origin, `/matches?nonce=${encodeURIComponent(nonce)}`, body);
    if (!reply) return { outcome: 'unreachable', message: '' };
    if (reply.status === 200 && reply.json && reply.json.ok === true) return { outcome: 'accepted', message: '' };
    return { outcome: reply.status === 403 ? 'refused' : 'invalid', message: errorOf(reply) };
  }

  // Starts a multi-account scan: outcome "started", "refused" (a run exists)
  // or "unreachable".
  async function startScan(origin) {
    const reply = await postJson(origin, '/api/scan', {});
    if (!reply) return { outcome: 'unreachable', message: '' };
    if (reply.status === 200) return { outcome: 'started', message: '' };
    return { outcome: 'refused', message: errorOf(reply) };
  }

  return { readStatus, postMatches, startScan };
})();

if (typeof module === 'object') module.exports = CollectorClient;
