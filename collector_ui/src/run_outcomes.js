// The run's outcomes as the collector reports them (GET /api/run-outcomes):
// its kind, who started it, the match under way and each match's outcome.

const OUTCOMES_TIMEOUT_MS = 10000;
const TRACKED_MATCHES = 2000;

// Per match ID, the latest word of the collector this session saw about it,
// across runs: {state: downloading, saved, duplicate or failed, reason}. The
// records table tells a record's match by it.
const matches = new Map();

let outcomesSeenFor = null;  // the snapshot's run signature of the last fetch

// What the snapshot shows of the run: when it changes, so may the outcomes.
function runSignature(s) {
  return JSON.stringify([s.busy, s.phase, s.completed, s.total, s.last_result]);
}

// Asked once after each change of the run, and at every poll while matches
// download (the wait of the match under way moves each second); never on an
// idle poll.
async function refreshOutcomes(s) {
  const signature = runSignature(s);
  const downloading = s.busy === true && s.phase === 'downloading';
  if (!downloading && signature === outcomesSeenFor) return;
  try {
    const response = await fetchWithTimeout('/api/run-outcomes', {}, OUTCOMES_TIMEOUT_MS);
    if (!response.ok) return;
    const data = await response.json();
    if (!data || typeof data !== 'object') return;
    page.outcomes = {
      run: isNumber(data.run) ? data.run : 0,
      kind: typeof data.kind === 'string' ? data.kind : null,
      origin: typeof data.origin === 'string' ? data.origin : null,
      current: data.current && typeof data.current.match_id === 'string' ? data.current : null,
      outcomes: list(data.outcomes).filter((o) => o && typeof o.match_id === 'string'),
    };
    outcomesSeenFor = signature;
    rememberMatches(page.outcomes);
  } catch (e) {
    // The snapshot's own poll tells when the collector is gone; the last
    // outcomes stay shown meanwhile.
  }
}

function rememberMatch(id, value) {
  matches.delete(id);
  matches.set(id, value);
  if (matches.size > TRACKED_MATCHES) matches.delete(matches.keys().next().value);
}

function rememberMatches({ outcomes, current }) {
  for (const o of outcomes) {
    rememberMatch(o.match_id, { state: o.outcome, reason: typeof o.message === 'string' ? o.message : '' });
  }
  if (current) rememberMatch(current.match_id, { state: 'downloading' });
}

function failedOutcomes() {
  return page.outcomes.outcomes.filter((o) => o.outcome === 'failed');
}

// Failures with the same reason together, in the order each reason first came:
// [{reason, ids}].
function failureGroups() {
  const groups = new Map();
  for (const o of failedOutcomes()) {
    const reason = typeof o.message === 'string' ? o.message : '';
    if (!groups.has(reason)) groups.set(reason, []);
    groups.get(reason).push(o.match_id);
  }
  return [...groups].map(([reason, ids]) => ({ reason, ids }));
}

// Bridge is out of reach when the last two matches could not connect at all.
function bridgeUnreachable() {
  const last = page.outcomes.outcomes.slice(-2);
  return last.length === 2 && last.every((o) => o.outcome === 'failed' && o.cause === 'network');
}
