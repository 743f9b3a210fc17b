// What the activity log tells about each match.

const TRACKED_MATCHES = 2000;

// Per match ID, the latest word of the log: downloading, saved, duplicate,
// or failed with the reason.
const matches = new Map();
let seenLines = [];
let downloadingId = null;

function note(id, value) {
  matches.delete(id);
  matches.set(id, value);
  if (matches.size > TRACKED_MATCHES) matches.delete(matches.keys().next().value);
}

// The log is a window of its newest lines: the new ones are those after the
// longest end of the previous window that starts the new one.
function newLines(previous, next) {
  for (let k = Math.min(previous.length, next.length); k > 0; k -= 1) {
    let same = true;
    for (let i = 0; i < k && same; i += 1) same = previous[previous.length - k + i] === next[i];
    if (same) return next.slice(k);
  }
  return next;
}

function readLine(line) {
  let m = /^다운로드 중 · (\S+)$/.exec(line);
  if (m) {
    downloadingId = m[1];
    note(m[1], { state: 'downloading' });
    return;
  }
  m = /^중복 건너뜀 · (\S+)$/.exec(line);
  if (m) {
    note(m[1], { state: 'duplicate' });
    return;
  }
  if (line.startsWith('보관 완료 · ') && downloadingId) {
    note(downloadingId, { state: 'saved' });
    return;
  }
  m = /^실패 · (\S+) · ([\s\S]*)$/.exec(line);
  if (m) {
    note(m[1], { state: 'failed', reason: m[2] });
    return;
  }
  if (line.startsWith('계정 감지 · ')) page.handOverSeen = true;
}

function trackLogs(logs) {
  const lines = logs.filter((line) => typeof line === 'string');
  for (const line of newLines(seenLines, lines)) readLine(line);
  seenLines = lines;
}

// Failed matches of a finished run, with their reasons. A reason can be
// missing when the run logged faster than the page polled; those matches
// (neither seen saved nor listed as archived) are retried all the same.
function failedMatches(s) {
  const r = s.last_result;
  if (!r || !isNumber(r.failed) || r.failed === 0) return [];
  const ids = list(r.match_ids).filter((id) => typeof id === 'string');
  const failed = ids.filter((id) => (matches.get(id) || {}).state === 'failed')
    .map((id) => ({ id, reason: matches.get(id).reason }));
  if (failed.length >= r.failed) return failed;
  const archived = new Set(list(s.files).map((f) => f && f.match_id));
  const settled = ['saved', 'duplicate', 'failed'];
  const unknown = ids.filter((id) => !archived.has(id) && !settled.includes((matches.get(id) || {}).state));
  return failed.concat(unknown.map((id) => ({ id, reason: '' })));
}
