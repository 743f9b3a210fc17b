// Renders every snapshot and wires the controls; the only part that runs code at load.

function render(s) {
  renderRun(s);
  renderExtension(s);
  renderArchive(s);
  renderRecords(s);
  renderUpload(s.upload);
  renderTicket();
  renderTicketHint(s);
  updateControls();
}

function onClick(id, action) {
  const control = $(id);
  control.addEventListener('click', () => {
    if (usable(control)) action();
  });
}

function wire() {
  $('collect-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (usable($('collect-button'))) startCollect();
  });
  $('links').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      if (usable($('collect-button'))) startCollect();
    }
  });
  $('links').addEventListener('input', () => showLinkCheck({ typing: true }));
  $('links').addEventListener('blur', () => showLinkCheck());
  $('nickname').addEventListener('input', () => showError('nickname-error', ''));
  $('browse-path').addEventListener('input', () => showError('browse-error', ''));
  $('output-path').addEventListener('input', () => {
    showError('output-error', '');
    showText('output-note', '');
  });
  onClick('stop-button', stopRun);
  onClick('wait-stop-button', stopRun);
  onClick('retry-button', retryFailed);
  onClick('links-drop-button', collectWithoutBadLines);
  onClick('handoff-button', stopScanForLinks);
  onClick('guide-button', showGuide);
  onClick('discover-button', () => startWait('/api/discover', 'Bridge 탭 연결을 기다립니다.'));
  onClick('scan-button', () => startWait('/api/scan', '여러 계정 스캔을 시작했습니다.'));
  $('browse-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (!usable($('browse-button'))) return;
    // A blank path asks for the archive folder.
    const path = $('browse-path').value;
    const blank = path.trim() === '';
    browse(blank ? '' : path, { fallback: blank });
  });
  onClick('parent-button', () => {
    if (page.listing && typeof page.listing.parent === 'string') browse(page.listing.parent);
  });
  onClick('choose-button', chooseListed);
  $('output-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (usable($('output-button'))) changeOutput();
  });
  onClick('open-folder-button', openFolder);
  onClick('extension-button', openExtensionFolder);
  onClick('extension-copy-button', copyExtensionPath);
  onClick('ticket-button', requestTicket);
  onClick('copy-button', copyTicket);
  $('map-close').addEventListener('click', () => $('map-dialog').close());
  $('map-dialog').addEventListener('close', onMapClosed);
  onClick('exit-button', () => showExitConfirm(true));
  $('exit-no').addEventListener('click', () => showExitConfirm(false));
  onClick('exit-yes', exitCollector);
  $('exit-confirm').addEventListener('keydown', (event) => {
    if (event.key === 'Escape') showExitConfirm(false);
  });
  // A control kept focusable while unusable becomes disabled once left.
  document.addEventListener('focusout', () => window.setTimeout(updateControls, 0));
  // A hidden tab polls rarely (the browser slows its timers): coming back
  // shows the present at once.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') pollSoon();
  });
}

wire();
updateControls();
poll();
