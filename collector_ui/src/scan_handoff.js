// Links pasted while a scan that this page did not start (the one the
// collector starts by itself at launch, or the extension's) holds the
// collector: one button stops the scan and starts the links once the
// collector is free. The collector still takes one run at a time.

// A scan wait that this page did not start.
function foreignScan(s) {
  return s !== null && s.busy === true && s.phase === 'connecting' && page.outcomes.kind === 'scan'
    && page.run !== null && page.run.origin !== 'page';
}

// ready: the collector answers and runs something.
function updateScanHandoff(ready) {
  const handing = page.inFlight.has('handoff');
  $('handoff').hidden = !(handing || (ready && foreignScan(page.state)));
  setUsable($('handoff-button'), ready && !handing && !page.stopRequested);
}

// The snapshot of the next regular poll (null when the service is silent).
function nextState() {
  return new Promise((resolve) => page.waiters.push(resolve));
}

// The links are checked first: a scan is stopped only for links that can go.
function stopScanForLinks() {
  const check = checkLinks($('links').value, false);
  if (check.ids === 0 || check.problems.length > 0 || check.tooMany) {
    showLinkCheck();
    if (check.ids === 0 && check.problems.length === 0) showOwnError('links-error', '수집할 경기 링크나 경기 ID를 먼저 넣어 주세요.');
    $('links').focus();
    return;
  }
  let free = false;
  act('handoff', showCollectError, async () => {
    showText('handoff-note', '스캔을 멈추는 중입니다. 멈추면 바로 링크로 수집합니다.');
    try {
      await post('/api/stop', {});
      page.stopRequested = true;
      let s = await freshState();
      while (s !== null && s.busy === true) s = await nextState();
      if (s === null) throw new ActionError(NO_ANSWER);
      free = true;
    } finally {
      showText('handoff-note', '');
    }
  }).then(() => {
    if (free) startCollect();
  });
}
