// Collector page: polls the collector's state and calls its page routes.
// Every text that comes from the service (match IDs, nicknames, messages,
// paths) is outside input and is only ever written through textContent.
(() => {
  'use strict';

  const POLL_BUSY_MS = 1000;
  const POLL_IDLE_MS = 2000;
  const RETRY_MS = [1000, 2000, 3000, 5000];
  const STATE_TIMEOUT_MS = 10000;
  const ACTION_TIMEOUT_MS = 60000;
  const TICKET_SECONDS = 300;
  const NO_ANSWER = '수집기가 응답하지 않았습니다. 잠시 후 다시 시도하세요.';

  const PHASES = {
    ready: ['준비됨', 'idle', '경기 링크를 넣거나 Bridge 경기 목록을 연결하세요.'],
    connecting: ['Bridge 연결 대기 중', 'busy', '확장 기능이 경기 목록을 보내면 바로 내려받습니다.'],
    downloading: ['내려받는 중', 'busy', '경기를 하나씩 내려받아 확인한 뒤 보관합니다.'],
    needs_setup: ['연결 확인 필요', 'warn', '경기 목록을 받지 못했습니다. 확장 기능 설치와 Bridge 로그인을 확인하거나 경기 링크로 수집하세요.'],
    done: ['수집 완료', 'good', '요청한 경기를 모두 처리했습니다.'],
    partial: ['일부 실패', 'warn', '실패한 경기는 작업 기록에서 이유를 확인하세요. 다시 시도하면 빠진 경기만 내려받습니다.'],
    cancelled: ['중지됨', 'warn', '중지하기 전에 보관한 경기는 그대로 남습니다.'],
    error: ['오류로 중단됨', 'bad', '작업 기록의 마지막 줄을 확인하세요. 이미 보관한 파일은 그대로 남습니다.'],
  };

  const UPLOAD_PHASES = {
    disabled: ['꺼짐', 'idle'],
    ready: ['준비됨', 'idle'],
    uploading: ['업로드 중', 'busy'],
    pending: ['남은 업로드 있음', 'warn'],
    done: ['완료', 'good'],
  };

  const RANK_STATUS = {
    recorded: '기록됨',
    placement: '배치고사',
    unranked: '랭크 없음',
    not_applicable: '경쟁전 아님',
    unavailable: '미확인',
  };

  const TIERS = {
    bronze: '브론즈', silver: '실버', gold: '골드', platinum: '플래티넘', crystal: '크리스탈',
    diamond: '다이아몬드', master: '마스터', survivor: '서바이버', unranked: '언랭크',
  };

  const $ = (id) => document.getElementById(id);

  // ---------- small DOM and formatting helpers ----------

  function el(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = String(text);
    if (className) node.className = className;
    return node;
  }

  function cell(text, label, className) {
    const td = el('td', text, className);
    td.dataset.label = label;
    return td;
  }

  function isNumber(v) {
    return typeof v === 'number' && Number.isFinite(v);
  }

  function count(v) {
    return isNumber(v) ? v.toLocaleString('ko-KR') : '0';
  }

  function textOf(v, fallback = '—') {
    if (v === null || v === undefined || v === '') return fallback;
    return typeof v === 'string' ? v : JSON.stringify(v);
  }

  function formatTime(value) {
    if (typeof value !== 'string' || value === '') return '—';
    const date = new Date(value);
    if (Number.isNaN(date.getTime())) return value;
    return date.toLocaleString('ko-KR', {
      year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit',
    });
  }

  function formatSeconds(total) {
    const s = Math.max(0, Math.floor(total));
    const m = Math.floor(s / 60);
    return m > 0 ? `${m}분 ${String(s % 60).padStart(2, '0')}초` : `${s}초`;
  }

  function tierText(rank) {
    if (!rank || typeof rank !== 'object') return '—';
    const raw = typeof rank.tier === 'string' ? rank.tier : '';
    const tier = TIERS[raw.toLowerCase()] || raw || '—';
    return typeof rank.subTier === 'string' && rank.subTier !== '' ? `${tier} ${rank.subTier}` : tier;
  }

  function signed(v) {
    if (!isNumber(v)) return '—';
    return v > 0 ? `+${v.toLocaleString('ko-KR')}` : v.toLocaleString('ko-KR');
  }

  function list(v) {
    return Array.isArray(v) ? v : [];
  }

  // Re-render a part only when its data changed: keeps focus, selection and
  // screen readers quiet between polls.
  const rendered = new Map();
  function changed(key, value) {
    const text = JSON.stringify(value === undefined ? null : value);
    if (rendered.get(key) === text) return false;
    rendered.set(key, text);
    return true;
  }

  function announce(text) {
    const live = $('live');
    live.textContent = '';
    // A fresh text node after a tick makes screen readers read it again.
    window.setTimeout(() => { live.textContent = text; }, 50);
  }

  function showText(id, text) {
    $(id).textContent = text || '';
  }

  // ---------- talking to the collector ----------

  class ActionError extends Error {}

  async function fetchWithTimeout(path, options, ms) {
    const controller = new AbortController();
    const timer = window.setTimeout(() => controller.abort(), ms);
    try {
      return await fetch(path, { ...options, cache: 'no-store', signal: controller.signal });
    } finally {
      window.clearTimeout(timer);
    }
  }

  async function post(path, body) {
    let response;
    try {
      response = await fetchWithTimeout(path, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body || {}),
      }, ACTION_TIMEOUT_MS);
    } catch (e) {
      throw new ActionError(NO_ANSWER);
    }
    let data = null;
    try {
      data = await response.json();
    } catch (e) {
      data = null;
    }
    if (!response.ok) {
      const message = data && typeof data.error === 'string' && data.error !== ''
        ? data.error : `요청을 처리하지 못했습니다. (HTTP ${response.status})`;
      throw new ActionError(message);
    }
    return data && typeof data === 'object' ? data : {};
  }

  // ---------- page state ----------

  const page = {
    state: null,      // last snapshot
    online: false,    // last poll answered
    stopped: false,   // the collector was told to exit
    failures: 0,
    polling: false,
    pollAgain: false,
    pollTimer: 0,
    inFlight: new Set(),
    lastPhase: null,
    listing: null,
    ticket: null,     // {token, expiresAt, folder}
    ticketTimer: 0,
  };

  // ---------- polling ----------

  async function poll() {
    if (page.stopped) return;
    page.polling = true;
    window.clearTimeout(page.pollTimer);
    let delay;
    try {
      const response = await fetchWithTimeout('/api/state', {}, STATE_TIMEOUT_MS);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const state = await response.json();
      if (!state || typeof state !== 'object') throw new Error('bad state');
      // A snapshot that arrives after the exit must not bring the page back.
      if (page.stopped) return;
      onState(state);
      delay = state.busy || page.inFlight.size > 0 ? POLL_BUSY_MS : POLL_IDLE_MS;
    } catch (e) {
      if (page.stopped) return;
      onNoAnswer();
      delay = RETRY_MS[Math.min(page.failures - 1, RETRY_MS.length - 1)];
    } finally {
      page.polling = false;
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

  function setConnection(kind, text) {
    const box = $('connection');
    box.dataset.state = kind;
    showText('connection-text', text);
  }

  function onState(state) {
    const wasOffline = !page.online && page.failures > 0;
    page.state = state;
    page.online = true;
    page.failures = 0;
    setConnection('online', '연결됨');
    if (wasOffline) announce('수집기에 다시 연결했습니다.');
    render(state);
  }

  function onNoAnswer() {
    page.failures += 1;
    if (page.online || page.failures === 1) {
      setConnection('offline', '수집기가 응답하지 않습니다. 다시 연결하는 중…');
      if (page.online) announce('수집기가 응답하지 않습니다. 다시 연결을 시도합니다.');
    }
    page.online = false;
    updateControls();
  }

  // ---------- rendering ----------

  function render(s) {
    renderRun(s);
    renderArchive(s);
    renderRecords(s);
    renderFolders(s);
    renderUpload(s.upload);
    renderTicket();
    updateControls();
  }

  function phaseInfo(phase) {
    return PHASES[phase] || ['상태 확인 중', 'idle', ''];
  }

  function renderRun(s) {
    if (typeof s.collector === 'string' && changed('version', s.collector)) {
      showText('version', ` · 버전 ${s.collector}`);
    }
    const [label, tone, detail] = phaseInfo(s.phase);
    const phaseNode = $('phase');
    phaseNode.textContent = label;
    phaseNode.dataset.tone = tone;
    showText('phase-detail', detail);
    if (page.lastPhase !== null && page.lastPhase !== s.phase) {
      const finished = ['done', 'partial', 'cancelled', 'error', 'needs_setup'].includes(s.phase);
      announce(finished && typeof s.message === 'string' ? `${label}. ${s.message}` : label);
    }
    page.lastPhase = s.phase;

    renderProgress(s);

    const waiting = s.waiting === true;
    $('waiting').hidden = !waiting;
    if (waiting) {
      const left = isNumber(s.scan_seconds_left) ? s.scan_seconds_left : 0;
      showText('countdown', left > 0 ? `남은 대기 시간 ${formatSeconds(left)}` : '곧 대기를 마칩니다.');
    }

    const detected = list(s.detected_accounts);
    if (changed('detected', detected)) {
      $('detected').hidden = detected.length === 0;
      $('detected-list').replaceChildren(...detected.map(accountChip));
    }

    showText('message', typeof s.message === 'string' ? s.message : '');
    if (changed('result', s.last_result)) renderResult(s.last_result);

    const logs = list(s.logs);
    if (changed('logs', logs)) {
      const items = logs.slice().reverse().map((line) => el('li', textOf(line, '')));
      $('logs').replaceChildren(...items);
      $('logs').hidden = items.length === 0;
      $('logs-empty').hidden = items.length > 0;
      $('logs').scrollTop = 0;
    }
  }

  function renderProgress(s) {
    const bar = $('progress');
    const total = isNumber(s.total) ? s.total : 0;
    const done = isNumber(s.completed) ? Math.min(s.completed, total) : 0;
    if (s.phase === 'connecting' && s.busy) {
      bar.removeAttribute('value');
      showText('progress-text', '경기 목록을 받는 중…');
      return;
    }
    bar.max = Math.max(total, 1);
    bar.value = done;
    const percent = total > 0 ? Math.round((done / total) * 100) : 0;
    showText('progress-text', total > 0 ? `${count(done)} / ${count(total)} 경기 (${percent}%)` : '처리할 경기가 없습니다.');
  }

  function accountChip(account) {
    const nickname = account && typeof account === 'object' ? textOf(account.nickname, '이름 미확인') : '이름 미확인';
    const matches = account && isNumber(account.matches) ? account.matches : 0;
    return el('li', `${nickname} · ${count(matches)}경기`);
  }

  function addFact(dl, term, value) {
    const row = el('div');
    row.append(el('dt', term), el('dd', value));
    dl.append(row);
  }

  function renderResult(result) {
    const dl = $('result');
    const has = result && typeof result === 'object';
    dl.hidden = !has;
    $('result-empty').hidden = has;
    dl.replaceChildren();
    if (!has) return;
    addFact(dl, '요청', `${count(result.matches)}경기`);
    addFact(dl, '신규', count(result.new));
    addFact(dl, '중복', count(result.duplicates));
    addFact(dl, '실패', count(result.failed));
    if (isNumber(result.profiles) && result.profiles > 0) {
      addFact(dl, '감지한 계정', `${count(result.profiles)}개`);
      const names = list(result.detected_accounts).map((a) => accountChip(a).textContent);
      addFact(dl, '계정별', names.join(', '));
    }
  }

  function renderArchive(s) {
    showText('folder', typeof s.folder === 'string' ? s.folder : '');
    showText('stored', `${count(s.stored)}개`);
    showText('records-count', `${count(s.metadata_records)}개`);
    const hasRecords = isNumber(s.metadata_records) && s.metadata_records > 0;
    $('csv-link').hidden = !hasRecords;
    $('json-link').hidden = !hasRecords;
    $('downloads-empty').hidden = hasRecords;

    const files = list(s.files);
    if (!changed('files', files)) return;
    const rows = files.map((entry) => {
      const e = entry && typeof entry === 'object' ? entry : {};
      const tr = el('tr');
      const time = el('time', formatTime(e.saved_at));
      if (typeof e.saved_at === 'string') time.dateTime = e.saved_at;
      const when = cell(null, '보관 시각');
      when.append(time);
      tr.append(
        cell(textOf(e.map_name !== undefined ? e.map_name : e.map_id), '지도'),
        cell(isNumber(e.players) ? `${e.players}명` : '—', '인원', 'num'),
        when,
        cell(textOf(e.match_id), '경기 ID', 'id'),
      );
      return tr;
    });
    $('files').replaceChildren(...rows);
    $('files-wrap').hidden = rows.length === 0;
    $('files-empty').hidden = rows.length > 0;
  }

  function renderRecords(s) {
    const records = list(s.collector_records);
    if (changed('records', records)) {
      const rows = records.map((record) => {
        const r = record && typeof record === 'object' ? record : {};
        const tr = el('tr');
        if (typeof r.match_id === 'string') tr.title = r.match_id;
        const change = cell(signed(r.rp_change), 'RP 변화', 'num');
        if (isNumber(r.rp_change) && r.rp_change !== 0) change.dataset.trend = r.rp_change > 0 ? 'up' : 'down';
        tr.append(
          cell(textOf(r.nickname), '닉네임'),
          cell(tierText(r.rank_after), '경기 후 티어'),
          cell(isNumber(r.rp_before) ? r.rp_before.toLocaleString('ko-KR') : '—', '이전 RP', 'num'),
          cell(isNumber(r.rp_after) ? r.rp_after.toLocaleString('ko-KR') : '—', '이후 RP', 'num'),
          change,
          cell(RANK_STATUS[r.rank_status] || '알 수 없음', '상태'),
        );
        return tr;
      });
      $('records').replaceChildren(...rows);
      $('records-wrap').hidden = rows.length === 0;
      $('records-empty').hidden = rows.length > 0;
    }
    const accounts = list(s.known_accounts);
    if (changed('accounts', accounts)) {
      $('accounts').replaceChildren(...accounts.map((name) => el('li', textOf(name))));
      $('accounts').hidden = accounts.length === 0;
      $('accounts-empty').hidden = accounts.length > 0;
    }
  }

  function renderFolders(s) {
    showText('extension-folder', typeof s.extension_folder === 'string' ? s.extension_folder : '');
    // Offer the archive folder as the starting point until the user types.
    const output = $('output-path');
    if (typeof s.folder === 'string' && changed('output-default', s.folder) && document.activeElement !== output) {
      output.value = s.folder;
    }
  }

  function renderUpload(upload) {
    const u = upload && typeof upload === 'object' ? upload : { enabled: false, phase: 'disabled' };
    if (!changed('upload', u)) return;
    const [label, tone] = UPLOAD_PHASES[u.phase] || ['상태 확인 중', 'idle'];
    $('upload-phase').textContent = label;
    $('upload-phase').dataset.tone = tone;
    const counters = $('upload-counters');
    counters.replaceChildren();
    if (u.enabled !== true) {
      showText('upload-detail', '자동 업로드가 꺼져 있습니다. 업로드 사이트와 연결한 PC에서만 켜집니다. 아래 토큰으로 직접 보낼 수 있습니다.');
      counters.hidden = true;
      return;
    }
    const account = `${textOf(u.username)} (${textOf(u.origin)})`;
    const detail = {
      ready: `연결 계정 ${account}. 다음 수집이 끝나면 내 경기를 자동으로 올립니다.`,
      uploading: `연결 계정 ${account}에 올리는 중입니다.`,
      pending: `연결 계정 ${account}. 보내지 못한 경기가 있어 다음 수집 뒤 다시 시도합니다.`,
      done: `연결 계정 ${account}. 마지막 업로드를 모두 마쳤습니다.`,
    }[u.phase] || `연결 계정 ${account}.`;
    showText('upload-detail', detail);
    addFact(counters, '남은 경기', count(u.pending));
    addFact(counters, '신규', count(u.added));
    addFact(counters, '중복', count(u.duplicates));
    addFact(counters, '실패', count(u.failed));
    counters.hidden = false;
  }

  // ---------- controls ----------

  const RUN_BUTTONS = ['collect-button', 'discover-button', 'scan-button'];

  function updateControls() {
    const s = page.state;
    const live = page.online && !page.stopped && s !== null;
    const busy = live && s.busy === true;
    const running = page.inFlight.has('run');
    for (const id of RUN_BUTTONS) $(id).disabled = !live || busy || running;
    $('stop-button').disabled = !live || !busy || page.inFlight.has('stop');
    $('output-button').disabled = !live || busy || page.inFlight.has('output');
    $('ticket-button').disabled = !live || busy || page.inFlight.has('ticket');
    const browsing = !live || page.inFlight.has('browse');
    const l = page.listing;
    $('browse-button').disabled = browsing;
    $('parent-button').disabled = browsing || !l || typeof l.parent !== 'string' || l.parent === l.path;
    for (const button of $('folders').querySelectorAll('button')) button.disabled = browsing;
    $('open-folder-button').disabled = !live || page.inFlight.has('open');
    $('extension-button').disabled = !live || page.inFlight.has('extension');
    $('exit-button').disabled = !live || page.inFlight.has('exit');
    $('exit-yes').disabled = !live || page.inFlight.has('exit');
    $('busy-note').hidden = !busy;
  }

  // Runs one page action: marks it in flight, clears its error, shows a
  // refusal's Korean message next to the action.
  async function act(name, errorId, work) {
    if (page.inFlight.has(name)) return;
    page.inFlight.add(name);
    showText(errorId, '');
    updateControls();
    try {
      await work();
    } catch (e) {
      showText(errorId, e instanceof ActionError ? e.message : NO_ANSWER);
      if (!(e instanceof ActionError)) throw e;
    } finally {
      page.inFlight.delete(name);
      updateControls();
      pollSoon();
    }
  }

  function startCollect() {
    act('run', 'collect-error', async () => {
      await post('/api/collect', { links: $('links').value, nickname: $('nickname').value });
      announce('수집을 시작했습니다.');
    });
  }

  function startWait(path, text) {
    act('run', 'collect-error', async () => {
      await post(path, {});
      announce(text);
    });
  }

  function stopRun() {
    act('stop', 'collect-error', async () => {
      await post('/api/stop', {});
      announce('중지를 요청했습니다. 내려받는 중인 경기까지 마치고 멈춥니다.');
    });
  }

  // ---------- folders ----------

  // Parent of a path as text, for a start when the archive folder does not
  // exist yet. Keeps roots such as "/" and "C:\" whole.
  function parentOf(path) {
    const trimmed = path.replace(/[\\/]+$/, '');
    const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
    if (cut < 0) return null;
    const head = trimmed.slice(0, cut);
    if (head === '') return path.charAt(0);
    if (/^[A-Za-z]:$/.test(head)) return `${head}${trimmed.charAt(cut)}`;
    return head;
  }

  async function listFolder(path) {
    return post('/api/directories', { path });
  }

  function browse(path, { fallback = false } = {}) {
    act('browse', 'folder-error', async () => {
      showText('folder-note', '');
      let listing;
      try {
        listing = await listFolder(path);
      } catch (e) {
        const folder = page.state && typeof page.state.folder === 'string' ? page.state.folder : '';
        const parent = fallback && folder ? parentOf(folder) : null;
        if (!(e instanceof ActionError) || parent === null || e.message === NO_ANSWER) throw e;
        // The archive folder is made at the first collection; start one level up.
        listing = await listFolder(parent);
        showText('folder-note', '보관 폴더가 아직 만들어지지 않아 상위 폴더를 보여 줍니다.');
      }
      showListing(listing);
    });
  }

  function showListing(listing) {
    const l = listing && typeof listing === 'object' ? listing : {};
    page.listing = l;
    $('listing').hidden = false;
    showText('listing-path', textOf(l.path, ''));
    const items = list(l.folders).map((folder) => {
      const f = folder && typeof folder === 'object' ? folder : {};
      const li = el('li');
      const button = el('button', textOf(f.name), 'folder-button');
      button.type = 'button';
      button.addEventListener('click', () => {
        if (typeof f.path === 'string') browse(f.path);
      });
      li.append(button);
      return li;
    });
    $('folders').replaceChildren(...items);
    $('folders-empty').hidden = items.length > 0;
    if (typeof l.path === 'string') {
      $('browse-path').value = l.path;
      $('output-path').value = l.path;
    }
  }

  function changeOutput() {
    act('output', 'folder-error', async () => {
      showText('folder-note', '');
      await post('/api/output', { path: $('output-path').value });
      rendered.delete('output-default');
      showText('folder-note', '보관 폴더를 바꿨습니다. 이전 파일은 원래 폴더에 그대로 남아 있습니다.');
      announce('보관 폴더를 바꿨습니다.');
    });
  }

  function openFolder() {
    act('open', 'folder-error', async () => {
      showText('folder-note', '');
      await post('/api/folder', {});
      showText('folder-note', '파일 탐색기에서 보관 폴더를 열었습니다.');
    });
  }

  function openExtensionFolder() {
    act('extension', 'extension-error', async () => {
      await post('/api/extension-folder', {});
      announce('파일 탐색기에서 확장 기능 폴더를 열었습니다.');
    });
  }

  // ---------- upload ticket ----------

  function requestTicket() {
    act('ticket', 'ticket-error', async () => {
      const reply = await post('/api/upload-ticket', {});
      if (typeof reply.ticket !== 'string' || reply.ticket === '') throw new ActionError('토큰을 받지 못했습니다. 다시 눌러주세요.');
      page.ticket = {
        token: reply.ticket,
        expiresAt: Date.now() + TICKET_SECONDS * 1000,
        folder: page.state ? page.state.folder : null,
      };
      $('ticket-token').value = reply.ticket;
      showText('copy-note', '');
      $('ticket').hidden = false;
      renderTicket();
      window.clearInterval(page.ticketTimer);
      page.ticketTimer = window.setInterval(renderTicket, 1000);
      $('ticket-token').focus();
      $('ticket-token').select();
      announce('업로드 토큰을 만들었습니다. 5분 동안 쓸 수 있습니다.');
    });
  }

  function renderTicket() {
    const t = page.ticket;
    if (!t) return;
    const left = Math.ceil((t.expiresAt - Date.now()) / 1000);
    const expired = left <= 0;
    const moved = page.state && t.folder !== null && page.state.folder !== t.folder;
    $('ticket').dataset.expired = expired ? 'true' : 'false';
    $('copy-button').disabled = expired;
    if (expired) {
      window.clearInterval(page.ticketTimer);
      showText('ticket-countdown', '토큰이 만료됐습니다. 새 토큰을 만들어 주세요.');
    } else if (moved) {
      showText('ticket-countdown', `보관 폴더가 바뀌어 이 토큰은 지금 쓸 수 없습니다. (남은 시간 ${formatSeconds(left)})`);
    } else {
      showText('ticket-countdown', `남은 시간 ${formatSeconds(left)}`);
    }
  }

  async function copyTicket() {
    const input = $('ticket-token');
    let copied = false;
    try {
      await navigator.clipboard.writeText(input.value);
      copied = true;
    } catch (e) {
      input.focus();
      input.select();
      try {
        copied = document.execCommand('copy');
      } catch (ignored) {
        copied = false;
      }
    }
    showText('copy-note', copied ? '토큰을 복사했습니다.' : '복사하지 못했습니다. 토큰을 선택해 직접 복사하세요.');
  }

  // ---------- exit ----------

  function showExitConfirm(show) {
    $('exit-confirm').hidden = !show;
    showText('exit-error', '');
    if (show) $('exit-yes').focus();
    else $('exit-button').focus();
  }

  function exitCollector() {
    act('exit', 'exit-error', async () => {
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
    $('stopped-banner').hidden = false;
    setConnection('stopped', '종료됨');
    for (const control of document.querySelectorAll('main button, main input, main textarea')) control.disabled = true;
    for (const link of document.querySelectorAll('main a.button')) link.hidden = true;
    $('exit-button').disabled = true;
    announce('수집기를 종료했습니다.');
  }

  // ---------- wiring ----------

  function wire() {
    $('collect-form').addEventListener('submit', (event) => {
      event.preventDefault();
      if (!$('collect-button').disabled) startCollect();
    });
    $('links').addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        if (!$('collect-button').disabled) startCollect();
      }
    });
    $('stop-button').addEventListener('click', stopRun);
    $('discover-button').addEventListener('click', () => startWait('/api/discover', 'Bridge 탭 연결을 기다립니다.'));
    $('scan-button').addEventListener('click', () => startWait('/api/scan', '여러 계정 스캔을 시작했습니다.'));
    $('browse-form').addEventListener('submit', (event) => {
      event.preventDefault();
      // A blank path asks for the archive folder.
      const path = $('browse-path').value;
      const blank = path.trim() === '';
      browse(blank ? '' : path, { fallback: blank });
    });
    $('parent-button').addEventListener('click', () => {
      if (page.listing && typeof page.listing.parent === 'string') browse(page.listing.parent);
    });
    $('output-form').addEventListener('submit', (event) => {
      event.preventDefault();
      if (!$('output-button').disabled) changeOutput();
    });
    $('open-folder-button').addEventListener('click', openFolder);
    $('extension-button').addEventListener('click', openExtensionFolder);
    $('ticket-button').addEventListener('click', requestTicket);
    $('copy-button').addEventListener('click', copyTicket);
    $('exit-button').addEventListener('click', () => showExitConfirm(true));
    $('exit-no').addEventListener('click', () => showExitConfirm(false));
    $('exit-yes').addEventListener('click', exitCollector);
    $('exit-confirm').addEventListener('keydown', (event) => {
      if (event.key === 'Escape') showExitConfirm(false);
    });
  }

  wire();
  updateControls();
  poll();
})();
