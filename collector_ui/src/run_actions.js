// The controls and the actions that start and stop runs.

const RUN_BUTTONS = ['collect-button', 'discover-button', 'scan-button', 'retry-button'];
const STOP_BUTTONS = ['stop-button', 'wait-stop-button'];

function updateControls() {
  const s = page.state;
  const live = page.online && !page.stopped && s !== null;
  const busy = live && s.busy === true;
  const running = page.inFlight.has('run');
  for (const id of RUN_BUTTONS) setUsable($(id), live && !busy && !running);
  for (const id of STOP_BUTTONS) setUsable($(id), live && busy && !page.stopRequested && !page.inFlight.has('stop'));
  setUsable($('output-button'), live && !busy && !page.inFlight.has('output'));
  const empty = live && isNumber(s.stored) && s.stored === 0;
  setUsable($('ticket-button'), live && !busy && !empty && !page.inFlight.has('ticket'));
  $('ticket-empty').hidden = !empty;
  const browsing = !live || page.inFlight.has('browse');
  const l = page.listing;
  setUsable($('browse-button'), !browsing);
  setUsable($('parent-button'), !browsing && l && typeof l.parent === 'string' && l.parent !== l.path);
  setUsable($('choose-button'), !browsing && l && typeof l.path === 'string');
  for (const button of $('folders').querySelectorAll('button')) setUsable(button, !browsing);
  setUsable($('open-folder-button'), live && !page.inFlight.has('open'));
  setUsable($('extension-button'), live && !page.inFlight.has('extension'));
  setUsable($('exit-button'), live && !page.inFlight.has('exit'));
  setUsable($('exit-yes'), live && !page.inFlight.has('exit'));
  $('busy-note').hidden = !busy;
  updateLinkDrop(live && !busy && !running);
  updateScanHandoff(live && busy);
}

// Runs one page action: marks it in flight, clears its error, shows a
// refusal's Korean message where the action's input is (show(message)).
async function act(name, show, work) {
  if (page.inFlight.has(name)) return;
  page.inFlight.add(name);
  show('');
  updateControls();
  try {
    await work();
  } catch (e) {
    show(e instanceof ActionError ? e.message : NO_ANSWER);
    if (!(e instanceof ActionError)) throw e;
  } finally {
    page.inFlight.delete(name);
    updateControls();
    pollSoon();
  }
}

const showCollectError = (message) => showError('collect-error', message);

// A refusal of /api/collect goes under the input it is about (links: the
// text that was posted).
function showRefusal(message, links) {
  if (message === '') {
    linksRefusal = null;
    showError('collect-error', '');
    showError('nickname-error', '');
    showLinkCheck();
    return;
  }
  if (message === SERVICE.badNickname) showError('nickname-error', message);
  else if (message === SERVICE.busy || message === NO_ANSWER) showError('collect-error', message);
  else {
    linksRefusal = { text: links, message };
    showLinkCheck();
  }
  announce(message);
}

// nickname: the one a retry of this run's failures posts again.
async function beginRun(path, body, nickname) {
  await post(path, body);
  page.ownStart = { nickname, reveal: true };
  page.stopRequested = false;
}

function startCollect() {
  const links = $('links').value;
  const nickname = $('nickname').value;
  act('run', (message) => showRefusal(message, links), async () => {
    await beginRun('/api/collect', { links, nickname }, nickname);
    announce('수집을 시작했습니다.');
  });
}

function retryFailed() {
  const ids = failedOutcomes().map((o) => o.match_id);
  if (ids.length === 0) return;
  const nickname = page.run && page.run.origin === 'page' ? page.run.nickname || '' : '';
  act('run', showCollectError, async () => {
    await beginRun('/api/collect', { links: ids.join('\n'), nickname }, nickname);
    announce(`실패한 경기 ${ids.length}개를 다시 시도합니다.`);
  });
}

function startWait(path, text) {
  act('run', showCollectError, async () => {
    await beginRun(path, {}, '');
    announce(text);
  });
}

function stopRun() {
  act('stop', showCollectError, async () => {
    await post('/api/stop', {});
    page.stopRequested = page.state !== null && page.state.busy === true;
    if (page.state) renderRun(page.state);
    announce('중지를 요청했습니다. 지금 하는 일을 마치면 멈춥니다.');
  });
}
