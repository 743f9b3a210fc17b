// The popup: the collector's status, the scan button, the last hand-over's
// result per account and the account entered by the user. It shows what the
// service worker keeps in extension storage and asks it for a fresh check
// while open.
(() => {
  const REFRESH_MS = 3000;
  const $ = (id) => document.getElementById(id);

  function show(id, text, tone) {
    const element = $(id);
    element.textContent = text;
    if (tone) element.dataset.tone = tone;
    else delete element.dataset.tone;
  }

  // The scan button waits for its own request, and rests while the
  // collector is known to be stopped (the status above says so).
  let scanning = false;
  let stopped = false;

  function updateScanButton() {
    $('scan-button').disabled = scanning || stopped;
  }

  function renderStatus(collector) {
    let state = 'checking';
    let detail = '';
    let text = Texts.status.checking;
    if (collector && !collector.running) {
      [state, text] = ['stopped', Texts.status.stopped];
    } else if (collector) {
      state = collector.waiting ? 'waiting' : 'running';
      text = Texts.status.running(collector.version);
      detail = collector.waiting ? Texts.status.waiting : Texts.status.idle;
    }
    $('collector-status').dataset.state = state;
    show('collector-status', text);
    show('collector-detail', detail);
    stopped = state === 'stopped';
    updateScanButton();
  }

  function accountName(line) {
    return line.nickname ? `${line.nickname} (${Texts.providers[line.provider]})` : Texts.unnamed;
  }

  function renderHandOver(last) {
    const lines = last ? last.results : [];
    $('handover-empty').hidden = lines.length > 0;
    $('handover-time').hidden = lines.length === 0;
    $('handover-time').textContent = last ? new Date(last.at).toLocaleString('ko-KR') : '';
    $('handover-list').replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.dataset.outcome = line.outcome;
      const parts = [accountName(line), Texts.matches(line.count), Texts.outcomes[line.outcome]];
      item.textContent = [...parts, line.message].filter(Boolean).join(' · ');
      return item;
    }));
  }

  async function render() {
    const { collector } = await chrome.storage.session.get('collector');
    const { lastHandOver } = await chrome.storage.local.get('lastHandOver');
    renderStatus(collector);
    renderHandOver(lastHandOver);
  }

  function refresh() {
    chrome.runtime.sendMessage({ type: 'refresh' }).catch(() => {});
  }

  async function scan() {
    scanning = true;
    updateScanButton();
    show('scan-result', Texts.scan.sending);
    try {
      const result = await chrome.runtime.sendMessage({ type: 'scan' });
      if (result.outcome === 'started') show('scan-result', Texts.scan.started);
      // A stopped collector is said once, by the status above.
      else if (result.outcome === 'unreachable') show('scan-result', '');
      else if (result.outcome === 'noTab' || result.outcome === 'reload') show('scan-result', Texts.scan[result.outcome], 'error');
      else show('scan-result', result.message, 'error');
    } finally {
      scanning = false;
      updateScanButton();
      render();
    }
  }

  async function loadIdentity() {
    const { identity } = await chrome.storage.local.get('identity');
    $('nickname').value = identity ? identity.nickname : '';
    $('provider').value = identity ? identity.provider : '';
  }

  async function saveIdentity(event) {
    event.preventDefault();
    const nickname = Identity.checkedNickname($('nickname').value);
    const provider = $('provider').value;
    if (!nickname) {
      show('identity-result', Texts.identity.badNickname, 'error');
      $('nickname').focus();
      return;
    }
    if (!Identity.isProvider(provider)) {
      show('identity-result', Texts.identity.badProvider, 'error');
      $('provider').focus();
      return;
    }
    await chrome.storage.local.set({ identity: { nickname, provider } });
    $('nickname').value = nickname;
    show('identity-result', Texts.identity.saved);
  }

  async function clearIdentity() {
    await chrome.storage.local.remove('identity');
    await loadIdentity();
    show('identity-result', Texts.identity.cleared);
  }

  chrome.storage.onChanged.addListener((changes) => {
    if ('collector' in changes || 'lastHandOver' in changes) render();
  });
  $('scan-button').addEventListener('click', scan);
  $('identity-form').addEventListener('submit', saveIdentity);
  $('identity-clear').addEventListener('click', clearIdentity);
  loadIdentity();
  render();
  refresh();
  setInterval(refresh, REFRESH_MS);
})();
