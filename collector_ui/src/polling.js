// Polling the state snapshot (and the run's outcomes with it), and what a
// fresh snapshot says about who started the run.

const POLL_BUSY_MS = 1000;
const POLL_IDLE_MS = 2000;
const RETRY_MS = [1000, 2000, 3000, 5000];

async function poll() {
  if (page.stopped) return;
  page.polling = true;
  window.clearTimeout(page.pollTimer);
  const waiting = page.waiters.splice(0);
  let delay;
  let state = null;
  try {
    const response = await fetchWithTimeout('/api/state', {}, STATE_TIMEOUT_MS);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    state = await response.json();
    if (!state || typeof state !== 'object') throw new Error('bad state');
    // A snapshot that arrives after the exit must not bring the page back.
    if (page.stopped) return;
    await refreshOutcomes(state);
    if (page.stopped) return;
    onState(state);
    delay = state.busy || page.inFlight.size > 0 ? POLL_BUSY_MS : POLL_IDLE_MS;
  } catch (e) {
    state = null;
    if (page.stopped) return;
    onNoAnswer();
    delay = RETRY_MS[Math.min(page.failures - 1, RETRY_MS.length - 1)];
  } finally {
    page.polling = false;
    for (const resolve of waiting) resolve(state);
  }
  if (page.stopped) return;
  if (page.pollAgain) {
    page.pollAgain = false;
    delay = 0;
  }
  page.pollTimer = window.setTimeout(poll, delay);
}

// Poll right away (after an action), but never two requests at once.
function pollSoon() {
  if (page.stopped) return;
  if (page.polling) {
    page.pollAgain = true;
    return;
  }
  window.clearTimeout(page.pollTimer);
  page.pollTimer = window.setTimeout(poll, 0);
}

// The next snapshot taken after this call (null when the service is silent).
function freshState() {
  return new Promise((resolve) => {
    page.waiters.push(resolve);
    pollSoon();
  });
}

function setConnection(kind, text) {
  $('connection').dataset.state = kind;
  showText('connection-text', text);
}

function onState(state) {
  const wasOffline = !page.online && page.failures > 0;
  page.online = true;
  page.failures = 0;
  page.lastAnswer = new Date();
  setConnection('online', '연결됨');
  $('offline-banner').hidden = true;
  delete $('main').dataset.offline;
  if (wasOffline) announce('수집기에 다시 연결했습니다.');
  noteRun(state);
  page.state = state;
  render(state);
}

function onNoAnswer() {
  page.failures += 1;
  if (page.online || page.failures === 1) {
    setConnection('offline', '수집기가 응답하지 않습니다. 다시 연결하는 중…');
    announce('수집기가 응답하지 않습니다. 수집기를 다시 실행하세요.');
  }
  page.online = false;
  $('offline-banner').hidden = false;
  $('main').dataset.offline = 'true';
  const last = page.lastAnswer
    ? ` 마지막 응답: ${page.lastAnswer.toLocaleTimeString('ko-KR')}` : '';
  showText('offline-retry', `다시 연결하는 중… (${page.failures}번째 시도)${last}`);
  updateControls();
}

// Who started the run that the snapshot shows: this page, the collector at
// its start, or something else (the extension's popup, a second start of the
// collector, a page open before this one).
function noteRun(s) {
  const began = s.busy === true && !page.wasBusy;
  // A run of this page that ended between two polls was never seen busy.
  const ownEnded = page.ownStart !== null && s.busy !== true;
  page.justEnded = (page.wasBusy && s.busy !== true) || ownEnded;
  if (page.ownStart) {
    page.run = { origin: 'page', ...page.ownStart };
    page.ownStart = null;
  } else if (began) {
    page.run = { origin: runOrigin(), nickname: '', reveal: false };
  }
  const fromExtension = page.outcomes.kind === 'discovery' || page.outcomes.kind === 'scan';
  if (list(s.detected_accounts).length > 0 || (fromExtension && s.phase === 'downloading')) {
    page.handOverSeen = true;
  }
  if (s.busy !== true) page.stopRequested = false;
  if (page.justEnded && page.run && page.run.origin === 'page') page.run.reveal = true;
  page.wasBusy = s.busy === true;
  page.firstState = false;
}

// The collector says who asked for the run; a run the page asked for while
// its request is still on its way counts as this page's.
function runOrigin() {
  if (page.inFlight.has('run')) return 'page';
  const { origin } = page.outcomes;
  if (origin === 'startup' || origin === 'extension') return origin;
  return page.firstState ? 'earlier' : 'outside';
}
