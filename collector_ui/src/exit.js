// Ending the collector from the page.

// The confirmation starts on "취소": Enter alone must not end the collector.
function showExitConfirm(show) {
  $('exit-confirm').hidden = !show;
  showError('exit-error', '');
  if (show) $('exit-no').focus();
  else $('exit-button').focus();
}

function exitCollector() {
  act('exit', (m) => showError('exit-error', m), async () => {
    try {
      await post('/api/exit', {});
    } catch (e) {
      // A collector that is already gone has stopped all the same.
      if (!(e instanceof ActionError) || e.message !== NO_ANSWER || await answers()) throw e;
    }
    markStopped();
  });
}

async function answers() {
  try {
    const response = await fetchWithTimeout('/api/state', {}, STATE_TIMEOUT_MS);
    return response.ok;
  } catch (e) {
    return false;
  }
}

function markStopped() {
  page.stopped = true;
  window.clearTimeout(page.pollTimer);
  window.clearInterval(page.ticketTimer);
  $('exit-confirm').hidden = true;
  $('offline-banner').hidden = true;
  delete $('main').dataset.offline;
  $('stopped-banner').hidden = false;
  setConnection('stopped', '종료됨');
  for (const control of document.querySelectorAll('main button, main input, main textarea')) control.disabled = true;
  for (const link of document.querySelectorAll('main a.button')) link.hidden = true;
  $('exit-button').disabled = true;
  // The confirmation that had the focus is gone: the focus goes to the news.
  $('stopped-title').focus();
  announce('수집기를 종료했습니다.');
}
