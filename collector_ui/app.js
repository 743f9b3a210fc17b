// Collector page: polls the collector's state and calls its page routes.
// Every text that comes from the service (match IDs, nicknames, messages,
// paths) is outside input and is only ever written through textContent.
// What the page shows beyond the snapshot (which match failed and why, who
// started a run) it reads from the activity log lines as they arrive.
(() => {
  'use strict';

  const POLL_BUSY_MS = 1000;
  const POLL_IDLE_MS = 2000;
  const RETRY_MS = [1000, 2000, 3000, 5000];
  const STATE_TIMEOUT_MS = 10000;
  const ACTION_TIMEOUT_MS = 60000;
  const TICKET_SECONDS = 300;
  const MAX_LINKS = 50;
  const TRACKED_MATCHES = 2000;
  const NO_ANSWER = '수집기가 응답하지 않았습니다. 잠시 후 다시 시도하세요.';

  // The service's own texts that the page recognises (its replies and log lines).
  const SERVICE = {
    httpsOnly: 'PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.',
    badLink: '경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.',
    linkCount: '경기 링크를 1~50개 입력하세요.',
    badNickname: '수집자·티어 정보 형식을 확인하세요.',
    busy: '이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요.',
    scanWait: '열린 Bridge 경기 목록을 확인하는 중입니다. 로그인된 계정을 차례로 받습니다.',
    discoverWait: 'Bridge 연결 대기 · 로그인된 최근 경기 목록을 열어주세요.',
  };
  const SCAN_SECONDS = 75;

  // [label, tone, detail] per phase; the detail never repeats a log line.
  const PHASES = {
    ready: ['준비됨', 'idle', '아직 시작한 수집이 없습니다.'],
    connecting: ['Bridge 연결 대기 중', 'busy', '확장 기능이 경기 목록을 보내면 바로 내려받습니다.'],
    downloading: ['내려받는 중', 'busy', '경기를 하나씩 내려받아 확인한 뒤 보관합니다.'],
    needs_setup: ['연결 확인 필요', 'warn', ''],
    done: ['수집 완료', 'good', '요청한 경기를 모두 처리했습니다.'],
    partial: ['일부 실패', 'warn', '실패한 경기와 이유는 경기 수집 칸에 있습니다. 다시 시도하면 빠진 경기만 내려받습니다.'],
    cancelled: ['중지됨', 'warn', '중지하기 전에 보관한 경기는 그대로 남습니다.'],
    error: ['오류로 중단됨', 'bad', '이미 보관한 파일은 그대로 남습니다.'],
  };
  const ALL_FAILED = ['모두 실패', 'bad', '한 경기도 보관하지 못했습니다. 실패한 경기와 이유는 경기 수집 칸에 있습니다.'];
  const FINISHED = ['done', 'partial', 'cancelled', 'error', 'needs_setup'];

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

  function cell(content, label, className) {
    const td = el('td', null, className);
    if (content instanceof Node) td.append(content);
    else td.textContent = content;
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

  function isShown(node) {
    return node.getClientRects().length > 0;
  }

  // A match ID is long; its last part tells games apart ("…fc6db7bd").
  function shortId(id) {
    if (id.length <= 24) return id;
    const last = id.slice(id.lastIndexOf('.') + 1);
    return `…${last.length > 12 ? last.slice(0, 8) : last}`;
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

  // ---------- messages ----------

  const HANGUL = /[\uac00-\ud7a3]/;
  const LATIN = /[A-Za-z]/;
  const PATH_LIKE = /^(?:[/\\~]|[A-Za-z]:[\\/])/;

  function sentence(text) {
    return HANGUL.test(text.slice(-1)) ? `${text}.` : text;
  }

  // The service puts the operating system's own words (English on most
  // machines) inside its Korean sentences: "…열지 못했습니다 (xdg-open: No such
  // file or directory)." The Korean sentence is shown first, the detail after
  // it, marked as the system's message.
  function splitDetail(message, lead) {
    if (!HANGUL.test(message)) return { text: lead, detail: message };
    const paren = /^([\s\S]*?\S)\s*\(([^()]*)\)\s*\.?$/.exec(message);
    if (paren && HANGUL.test(paren[1]) && !HANGUL.test(paren[2]) && LATIN.test(paren[2])) {
      return { text: sentence(paren[1]), detail: paren[2] };
    }
    // "…못했습니다: Permission denied": the words after the Korean ones.
    let last = message.length - 1;
    while (!HANGUL.test(message[last])) last -= 1;
    const cut = message.indexOf(': ', last);
    const tail = cut < 0 ? '' : message.slice(cut + 2);
    if (tail && LATIN.test(tail) && !PATH_LIKE.test(tail)) {
      return { text: sentence(message.slice(0, cut)), detail: tail };
    }
    return { text: message, detail: '' };
  }

  function messageParts(message, lead = '요청을 처리하지 못했습니다.') {
    const { text, detail } = splitDetail(message, lead);
    if (!detail) return [el('span', text)];
    const extra = el('span', null, 'detail');
    const words = el('span', detail);
    if (!/[^\x20-\x7e]/.test(detail)) words.lang = 'en';
    extra.append('시스템 메시지: ', words);
    return [el('span', text), extra];
  }

  // Error texts under a field mark that field invalid.
  const FIELD_ERRORS = {
    'links-error': 'links', 'nickname-error': 'nickname', 'browse-error': 'browse-path', 'output-error': 'output-path',
  };

  function setError(id, parts) {
    $(id).replaceChildren(...parts);
    const field = FIELD_ERRORS[id];
    if (!field) return;
    if (parts.length > 0) $(field).setAttribute('aria-invalid', 'true');
    else $(field).removeAttribute('aria-invalid');
  }

  // A message of the service (a refusal), its system detail set apart.
  function showError(id, message, lead) {
    setError(id, message ? messageParts(message, lead) : []);
  }

  // A text of the page itself, shown as it is.
  function showOwnError(id, text) {
    setError(id, text ? [el('span', text)] : []);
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
    if (!response.ok) throw new ActionError(refusalOf(response, data));
    return data && typeof data === 'object' ? data : {};
  }

  // The message of a refused request: its error reply's, or the status.
  function refusalOf(response, data) {
    return data && typeof data.error === 'string' && data.error !== ''
      ? data.error : `요청을 처리하지 못했습니다. (HTTP ${response.status})`;
  }

  // ---------- page state ----------

  const page = {
    state: null,        // last snapshot
    online: false,      // last poll answered
    stopped: false,     // the collector was told to exit
    failures: 0,
    lastAnswer: null,   // time of the last answered poll
    polling: false,
    pollAgain: false,
    pollTimer: 0,
    waiters: [],        // callers of freshState()
    inFlight: new Set(),
    lastPhase: null,
    wasBusy: false,
    firstState: true,
    ownStart: null,     // a run this page just started: {nickname, reveal}
    run: null,          // the current or last run: {origin, nickname, reveal}
    justEnded: false,   // the snapshot just shown ended a run
    stopRequested: false,
    handOverSeen: false,
    guideState: null,
    listing: null,
    ticket: null,       // {token, expiresAt, folder}
    ticketTimer: 0,
  };

  // ---------- what the activity log tells about each match ----------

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

  // ---------- pasted links, checked as they are typed ----------

  // White space as the collector splits pasted text, and commas.
  const SEPARATORS = /[\t\n\v\f\r \u001c-\u001f\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000,]+/u;
  const MATCH = /^match\.[A-Za-z0-9._-]{1,220}$/;

  function matchOf(piece) {
    if (piece.startsWith('http://')) return { message: SERVICE.httpsOnly };
    if (!piece.startsWith('https://')) return MATCH.test(piece) ? { id: piece } : { message: SERVICE.badLink };
    let url;
    try {
      url = new URL(piece);
    } catch (e) {
      return { message: SERVICE.badLink };
    }
    if (url.username || url.password) return { message: SERVICE.httpsOnly };
    const id = url.pathname.split('/').find((part) => part.startsWith('match.')) || '';
    return MATCH.test(id) ? { id } : { message: SERVICE.badLink };
  }

  // A last piece still being typed may yet become a match ID or a link.
  function mayGrow(piece) {
    return 'match.'.startsWith(piece) || /^match\.[A-Za-z0-9._-]*$/.test(piece)
      || 'https://'.startsWith(piece) || piece.startsWith('https://');
  }

  // The Bridge host is the collector's to check; everything else is checked here.
  function checkLinks(text, typing) {
    const pieces = text.split(SEPARATORS).filter((p) => p !== '');
    const ids = new Set();
    let recognised = 0;
    let problem = null;
    pieces.forEach((piece, index) => {
      const found = matchOf(piece);
      if (found.id) {
        ids.add(found.id);
        recognised += 1;
      }
      const last = index === pieces.length - 1 && !SEPARATORS.test(text.slice(-1));
      if (found.message && !problem && !(typing && last && mayGrow(piece))) problem = { index, piece, message: found.message };
    });
    if (!problem && ids.size > MAX_LINKS) problem = { message: SERVICE.linkCount, where: `지금 ${ids.size}개입니다.` };
    if (problem && problem.piece !== undefined) {
      const piece = problem.piece.length > 60 ? `${problem.piece.slice(0, 57)}…` : problem.piece;
      problem.where = `${problem.index + 1}번째 항목: “${piece}”`;
    }
    return { ids: ids.size, duplicates: recognised - ids.size, problem };
  }

  // The collector's refusal of the text as it was posted: it stays until the
  // text is edited.
  let linksRefusal = null;

  // typing: the last piece may still be being typed (the caret is at its end).
  // The collector's refusal comes first; the piece found here says where.
  function showLinkCheck({ typing = false } = {}) {
    const input = $('links');
    const text = input.value;
    const refusal = linksRefusal && linksRefusal.text === text ? linksRefusal.message : '';
    const check = checkLinks(text, typing && input.selectionEnd === text.length);
    const { problem } = check;
    const found = problem ? `${problem.message} ${problem.where}` : '';
    if (refusal && !(problem && problem.message === refusal)) showError('links-error', refusal);
    else showOwnError('links-error', found);
    const dup = check.duplicates > 0 ? ` · 겹치는 ${check.duplicates}개는 한 번만 받습니다` : '';
    showText('links-count', check.ids > 0 ? `경기 ${check.ids}개 인식됨${dup}` : '');
  }

  // ---------- controls that keep the keyboard user's place ----------

  // A disabled button drops the focus to <body>; a focused one is only marked
  // aria-disabled and becomes disabled once the focus has moved on.
  function setUsable(control, on) {
    if (on) {
      control.disabled = false;
      control.removeAttribute('aria-disabled');
    } else if (document.activeElement === control) {
      control.disabled = false;
      control.setAttribute('aria-disabled', 'true');
    } else {
      control.disabled = true;
      control.removeAttribute('aria-disabled');
    }
  }

  function usable(control) {
    return !control.disabled && control.getAttribute('aria-disabled') !== 'true';
  }

  // Runs a change of a region; when that hides the focused control, the
  // focus goes to the region itself instead of the page's top.
  function keepFocusIn(region, change, target = region) {
    const had = region.contains(document.activeElement);
    change();
    const now = document.activeElement;
    if (had && (!region.contains(now) || !isShown(now))) target.focus();
  }

  // ---------- polling ----------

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
    trackLogs(list(state.logs));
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
  // its start (a scan running when the page first loads), or something else
  // (the extension's popup, a second start of the collector).
  function noteRun(s) {
    const began = s.busy === true && !page.wasBusy;
    // A run of this page that ended between two polls was never seen busy.
    const ownEnded = page.ownStart !== null && s.busy !== true;
    page.justEnded = (page.wasBusy && s.busy !== true) || ownEnded;
    if (page.ownStart) {
      page.run = { origin: 'page', ...page.ownStart };
      page.ownStart = null;
    } else if (began) {
      let origin = 'outside';
      if (page.inFlight.has('run')) origin = 'page';
      else if (page.firstState) origin = s.phase === 'connecting' && waitKind(s) === 'scan' ? 'startup' : 'earlier';
      page.run = { origin, nickname: '', reveal: false };
    }
    if (s.busy !== true) page.stopRequested = false;
    if (page.justEnded && page.run && page.run.origin === 'page') page.run.reveal = true;
    page.wasBusy = s.busy === true;
    page.firstState = false;
  }

  // A wait is a scan or a discovery: its first log line says which.
  function waitKind(s) {
    if (isNumber(s.scan_seconds_left) && s.scan_seconds_left > SCAN_SECONDS) return 'discover';
    const logs = list(s.logs);
    for (let i = logs.length - 1; i >= 0; i -= 1) {
      if (logs[i] === SERVICE.scanWait) return 'scan';
      if (logs[i] === SERVICE.discoverWait) return 'discover';
    }
    return 'scan';
  }

  // ---------- rendering ----------

  function render(s) {
    renderRun(s);
    renderRunStatus(s);
    renderExtension(s);
    renderArchive(s);
    renderRecords(s);
    renderUpload(s.upload);
    renderTicket();
    updateControls();
  }

  function savedCount(r) {
    return (isNumber(r.new) ? r.new : 0) + (isNumber(r.duplicates) ? r.duplicates : 0);
  }

  function allFailed(s) {
    const r = s.last_result;
    return s.phase === 'partial' && r && typeof r === 'object' && savedCount(r) === 0;
  }

  function phaseInfo(s) {
    if (page.stopRequested && s.busy) return ['중지 요청됨', 'warn', stopText(s)];
    if (allFailed(s)) return ALL_FAILED;
    return PHASES[s.phase] || ['상태 확인 중', 'idle', ''];
  }

  function renderRun(s) {
    if (typeof s.collector === 'string' && changed('version', s.collector)) {
      showText('version', ` · 버전 ${s.collector}`);
    }
    const [label, tone, detail] = phaseInfo(s);
    const phaseNode = $('phase');
    phaseNode.textContent = label;
    phaseNode.dataset.tone = tone;
    showText('phase-detail', detail);
    if (page.justEnded && FINISHED.includes(s.phase)) announce(outcomeSummary(s));
    else if (page.lastPhase !== null && page.lastPhase !== s.phase) announce(label);
    page.lastPhase = s.phase;

    renderProgress(s, tone);

    const waiting = s.waiting === true;
    $('waiting').hidden = !waiting;
    if (waiting) showText('countdown', countdownText(s));

    const detected = list(s.detected_accounts);
    if (changed('detected', detected)) {
      $('detected').hidden = detected.length === 0;
      $('detected-list').replaceChildren(...detected.map(accountChip));
    }

    if (changed('result', s.last_result)) renderResult(s.last_result);

    const logs = list(s.logs);
    if (changed('logs', logs)) {
      const items = logs.slice().reverse().map((line) => el('li', textOf(line, '')));
      $('logs').replaceChildren(...items);
      $('logs').hidden = items.length === 0;
      $('logs-empty').hidden = items.length > 0;
      $('logs').scrollTop = 0;
    }
    // Before the first log line the service's message is its greeting.
    showText('logs-empty', typeof s.message === 'string' && s.message !== '' ? s.message : '아직 기록이 없습니다.');
  }

  function countdownText(s) {
    const left = isNumber(s.scan_seconds_left) ? s.scan_seconds_left : 0;
    return left > 0 ? `남은 대기 시간 ${formatSeconds(left)}` : '곧 대기를 마칩니다.';
  }

  function renderProgress(s, tone) {
    const bar = $('progress');
    bar.dataset.tone = tone;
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
    const matchCount = account && isNumber(account.matches) ? account.matches : 0;
    return el('li', `${nickname} · ${count(matchCount)}경기`);
  }

  function addFact(dl, term, value, tone) {
    const row = el('div');
    const dd = el('dd', value);
    if (tone) dd.dataset.tone = tone;
    row.append(el('dt', term), dd);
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
    addFact(dl, '실패', count(result.failed), isNumber(result.failed) && result.failed > 0 ? 'bad' : null);
    if (isNumber(result.profiles) && result.profiles > 0) {
      addFact(dl, '감지한 계정', `${count(result.profiles)}개`);
      const names = list(result.detected_accounts).map((a) => accountChip(a).textContent);
      addFact(dl, '계정별', names.join(', '));
    }
  }

  // ---------- the run beside the start button ----------

  function stopText(s) {
    if (s.phase === 'connecting') return '중지 요청됨 — 대기를 끝내는 중';
    if (s.phase === 'downloading') return '중지 요청됨 — 지금 경기를 마치는 중';
    return '중지 요청됨 — 곧 멈춥니다';
  }

  const ORIGINS = {
    startup: '수집기가 시작하면서 여러 계정 스캔을 스스로 시작했습니다. 보관함에 경기가 있으면 시작할 때마다 한 번 스캔합니다.',
    earlier: '이 화면을 열기 전에 시작된 수집입니다.',
    outside: '확장 기능 팝업이나 다시 실행한 수집기가 시작한 수집입니다.',
  };

  // What the status box shows, as plain data: rendered only when it changes.
  function runView(s) {
    const r = s.last_result && typeof s.last_result === 'object' ? s.last_result : null;
    if (s.busy === true) {
      const view = { tone: 'busy', failures: [], wait: null };
      if (page.stopRequested) {
        return { ...view, tone: 'warn', headline: stopText(s), counts: progressCounts(s), note: '' };
      }
      if (s.phase === 'connecting') {
        const kind = waitKind(s);
        const origin = page.run && page.run.origin !== 'page' ? ORIGINS[page.run.origin] : '';
        const accounts = list(s.detected_accounts).length;
        return {
          ...view,
          headline: kind === 'scan' ? '여러 계정 스캔 중 — 확장 기능을 기다립니다' : 'Bridge 탭 연결 — 확장 기능을 기다립니다',
          counts: `${countdownText(s)}${accounts > 0 ? ` · 받은 계정 ${accounts}개` : ''}`,
          note: origin ? `${origin} 끝나거나 멈춰야 링크로 수집할 수 있습니다.` : '',
          wait: kind === 'scan' ? '스캔 멈추기' : '대기 멈추기',
        };
      }
      if (s.phase === 'downloading') return { ...view, headline: '내려받는 중', counts: progressCounts(s), note: '' };
      return { ...view, headline: '수집을 마무리하는 중', counts: '', note: '자동 업로드가 끝나면 새 수집을 시작할 수 있습니다.' };
    }
    if (s.phase === 'needs_setup') {
      return {
        tone: 'warn', headline: '경기 목록을 받지 못했습니다', counts: '', failures: [], wait: null, setup: true,
        note: '확장 기능이 설치되어 있고 로그인된 Bridge 최근 경기 목록 탭이 열려 있는지 확인하세요. 확장 기능 없이도 경기 링크로 수집할 수 있습니다.',
      };
    }
    if (s.phase === 'error') {
      return { tone: 'bad', headline: '오류로 중단됨', counts: '', failures: [], wait: null, note: textOf(s.message, '') };
    }
    if (!r || !['done', 'partial', 'cancelled'].includes(s.phase)) return null;
    const [label, tone] = allFailed(s) ? ALL_FAILED : PHASES[s.phase];
    return { tone, headline: label, counts: resultCounts(s.phase, r), failures: failedMatches(s), wait: null, note: '' };
  }

  function progressCounts(s) {
    const total = isNumber(s.total) ? s.total : 0;
    return total > 0 ? `${count(Math.min(s.completed || 0, total))} / ${count(total)} 경기` : '';
  }

  // [text, tone] pieces of the counts line.
  function resultCounts(phase, r) {
    const failed = isNumber(r.failed) ? r.failed : 0;
    const parts = [
      [`요청 ${count(r.matches)}경기`, null],
      [`새로 보관 ${count(r.new)}`, null],
      [`이미 보관됨 ${count(r.duplicates)}`, null],
      [`실패 ${count(failed)}`, failed > 0 ? 'bad' : null],
    ];
    const left = (isNumber(r.matches) ? r.matches : 0) - savedCount(r) - failed;
    if (phase === 'cancelled' && left > 0) parts.push([`받지 않음 ${count(left)}`, null]);
    return parts;
  }

  function outcomeSummary(s) {
    const view = runView(s);
    if (!view) return PHASES[s.phase] ? PHASES[s.phase][0] : '';
    const counts = Array.isArray(view.counts) ? view.counts.map(([t]) => t).join(', ') : view.counts;
    return [view.headline, counts, view.note].filter(Boolean).join('. ');
  }

  function renderCounts(counts) {
    const box = $('run-counts');
    if (!Array.isArray(counts)) {
      box.textContent = counts;
      return;
    }
    box.replaceChildren();
    counts.forEach(([text, tone], i) => {
      if (i > 0) box.append(' · ');
      const span = el('span', text);
      if (tone) span.dataset.tone = tone;
      box.append(span);
    });
  }

  function idButton(id) {
    const button = el('button', shortId(id), 'id-copy');
    button.type = 'button';
    button.title = `${id} (누르면 복사)`;
    button.setAttribute('aria-label', `경기 ID 복사: ${id}`);
    button.addEventListener('click', () => copyId(id));
    return button;
  }

  function failureItem({ id, reason }) {
    const li = el('li');
    const why = el('span', null, 'reason');
    why.append(...(reason ? messageParts(reason, '경기를 보관하지 못했습니다.') : [el('span', '이유가 작업 기록에서 밀려났습니다.')]));
    li.append(idButton(id), why);
    return li;
  }

  function renderRunStatus(s) {
    const view = runView(s);
    if (!changed('run-status', view)) return;
    const box = $('run-status');
    keepFocusIn(box, () => {
      box.hidden = view === null;
      if (!view) return;
      const headline = $('run-status-title');
      headline.textContent = view.headline;
      headline.dataset.tone = view.tone;
      box.dataset.tone = view.tone;
      renderCounts(view.counts);
      showText('run-note', view.note);
      $('wait-note').hidden = !view.wait;
      if (view.wait) $('wait-stop-button').textContent = view.wait;
      $('failures').hidden = view.failures.length === 0;
      $('failure-list').replaceChildren(...view.failures.map(failureItem));
      $('setup-help').hidden = !view.setup;
    });
    // A run started here, and its outcome, are brought into view: narrow
    // screens show the whole form first.
    if (view && page.run && page.run.reveal) {
      page.run.reveal = false;
      const rect = box.getBoundingClientRect();
      if (rect.top < 0 || rect.bottom > window.innerHeight) box.scrollIntoView({ block: 'nearest' });
    }
  }

  // ---------- the companion extension ----------

  // The page cannot see the extension itself; it tells what the archive and
  // this session show of it.
  function extensionView(s) {
    if (s.phase === 'needs_setup') {
      return ['missed', '지난 대기에서 확장 기능의 경기 목록을 받지 못했습니다. 설치와 Bridge 로그인 상태를 확인하세요.'];
    }
    const names = [...new Set(list(s.collector_records)
      .filter((r) => r && typeof r === 'object' && r.identity_source !== 'manual' && typeof r.nickname === 'string')
      .map((r) => r.nickname))];
    if (names.length > 0) {
      const shown = names.slice(0, 3).join(', ') + (names.length > 3 ? ` 외 ${names.length - 3}개` : '');
      return ['used', `확장 기능으로 받은 기록이 있습니다 · 계정 ${shown}`];
    }
    if (page.handOverSeen) return ['used', '확장 기능에서 경기 목록을 받았습니다.'];
    return ['unused', '이 보관함에는 아직 확장 기능으로 받은 기록이 없습니다. 처음이라면 아래 설치 방법부터 따라 하세요.'];
  }

  function renderExtension(s) {
    showText('extension-folder', typeof s.extension_folder === 'string' ? s.extension_folder : '');
    const [state, text] = extensionView(s);
    $('extension-status').dataset.state = state;
    showText('extension-status', text);
    // Opened for a first-time user; the user's own toggling is kept after.
    if (page.guideState !== state) {
      page.guideState = state;
      $('extension-guide').open = state !== 'used';
    }
  }

  function showGuide() {
    const guide = $('extension-guide');
    guide.open = true;
    guide.scrollIntoView({ block: 'nearest' });
    $('guide-summary').focus();
  }

  // ---------- archive and records ----------

  function renderArchive(s) {
    showText('folder', typeof s.folder === 'string' ? s.folder : '');
    showText('current-folder', typeof s.folder === 'string' ? s.folder : '');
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
      const time = el('time', formatTime(e.saved_at));
      if (typeof e.saved_at === 'string') time.dateTime = e.saved_at;
      const tr = el('tr');
      tr.append(
        cell(textOf(e.map_name !== undefined ? e.map_name : e.map_id), '지도'),
        cell(isNumber(e.players) ? `${e.players}명` : '—', '인원', 'num'),
        cell(time, '보관 시각'),
        cell(textOf(e.match_id), '경기 ID', 'id'),
        cell(typeof e.match_id === 'string' ? mapButton(e) : '—', '보기'),
      );
      return tr;
    });
    // A focused map button is drawn anew: the focus moves to the new one.
    const focused = $('files').contains(document.activeElement) ? document.activeElement.dataset.matchId : undefined;
    keepFocusIn($('files-wrap'), () => $('files').replaceChildren(...rows));
    const again = focused === undefined ? null : mapButtonFor(focused);
    if (again) again.focus();
    $('files-wrap').hidden = rows.length === 0;
    $('files-empty').hidden = rows.length > 0;
    $('files-hint').hidden = rows.length === 0;
  }

  // ---------- the match map ----------

  // The picture is drawn by the collector from the archived replay and
  // placed into the page as SVG (an <img> would lose the hover titles, and
  // the service's replies may not be framed).
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const MAP_FAILED = '착지 지도를 그리지 못했습니다.';
  const mapView = { request: 0, matchId: null };

  function mapRoute(id) {
    return `/api/match-map?match_id=${encodeURIComponent(id)}`;
  }

  function mapName(entry) {
    return textOf(entry.map_name !== undefined ? entry.map_name : entry.map_id);
  }

  function mapButton(entry) {
    const button = el('button', '착지 지도', 'button small');
    button.type = 'button';
    button.dataset.matchId = entry.match_id;
    button.setAttribute('aria-label', `착지 지도: ${mapName(entry)} · 경기 ${shortId(entry.match_id)}`);
    button.setAttribute('aria-haspopup', 'dialog');
    button.addEventListener('click', () => {
      if (usable(button)) showMap(entry);
    });
    return button;
  }

  function showMap(entry) {
    const id = entry.match_id;
    mapView.request += 1;
    mapView.matchId = id;
    const players = isNumber(entry.players) ? ` · 플레이어 ${entry.players}명` : '';
    showText('map-match', `${mapName(entry)}${players} · 경기 ${id}`);
    showText('map-status', '착지 지도를 그리는 중…');
    showError('map-error', '');
    $('map-view').replaceChildren();
    $('map-view').hidden = true;
    $('map-after').hidden = true;
    $('map-open').href = mapRoute(id);
    const dialog = $('map-dialog');
    if (!dialog.open) dialog.showModal();
    $('map-title').focus();
    loadMap(id, mapView.request);
  }

  async function loadMap(id, request) {
    let picture = null;
    let message = '';
    try {
      const response = await fetchWithTimeout(mapRoute(id), {}, ACTION_TIMEOUT_MS);
      if (response.ok) picture = pictureOf(await response.text());
      else message = refusalOf(response, await response.json().catch(() => null));
    } catch (e) {
      message = NO_ANSWER;
    }
    // A later click, or a closed dialog, has made this answer moot.
    if (request !== mapView.request || !$('map-dialog').open) return;
    if (!picture) {
      showText('map-status', '');
      showError('map-error', message || '받은 그림을 읽지 못했습니다. 다시 눌러주세요.', MAP_FAILED);
      return;
    }
    picture.setAttribute('role', 'img');
    picture.setAttribute('aria-label', `착지 지도 · ${$('map-match').textContent}`);
    $('map-view').replaceChildren(picture);
    $('map-view').hidden = false;
    $('map-after').hidden = false;
    showText('map-status', '착지 지도를 그렸습니다.');
  }

  // The reply as an element of this page, read as XML (never as HTML); its
  // ids are renamed so that they cannot meet the page's own.
  function pictureOf(text) {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    const root = doc.documentElement;
    if (root.namespaceURI !== SVG_NS || root.localName !== 'svg') return null;
    if (doc.getElementsByTagName('parsererror').length > 0) return null;
    for (const node of [root, ...root.querySelectorAll('[id]')]) {
      if (node.id) node.id = `picture-${node.id}`;
    }
    return document.importNode(root, true);
  }

  function mapButtonFor(id) {
    const button = [...$('files').querySelectorAll('button[data-match-id]')].find((b) => b.dataset.matchId === id);
    return button && isShown(button) ? button : null;
  }

  // The focus goes back to the match's button, drawn anew meanwhile or not.
  function onMapClosed() {
    mapView.request += 1;
    $('map-view').replaceChildren();
    const button = mapButtonFor(mapView.matchId);
    if (button) button.focus();
    else if (!$('files-wrap').hidden) $('files-wrap').focus();
  }

  // Whether a record's match is in the archive: the snapshot lists the newest
  // 100 archived matches, so older ones cannot be told apart from missing ones.
  function storedView(s) {
    const files = list(s.files);
    const archived = new Set(files.map((f) => f && f.match_id));
    const complete = !isNumber(s.stored) || s.stored <= files.length;
    return (id) => {
      if (archived.has(id)) return ['보관됨', 'good', ''];
      const seen = matches.get(id);
      if (seen && seen.state === 'failed') return ['실패', 'bad', seen.reason];
      if (seen && seen.state === 'downloading' && s.busy) return ['내려받는 중', 'busy', ''];
      if (complete) return ['보관 안 됨', 'warn', ''];
      return ['—', null, '최근 100경기 밖이라 이 화면에서는 확인할 수 없습니다.'];
    };
  }

  function recordDate(r) {
    if (typeof r.start_time === 'string' && r.start_time !== '') {
      const time = el('time', formatTime(r.start_time));
      time.dateTime = r.start_time;
      return time;
    }
    const collected = el('span', typeof r.collected_at === 'string' ? `${formatTime(r.collected_at)} 수집` : '—');
    collected.title = '경기 시각을 받지 못해 수집한 시각을 보여 줍니다.';
    return collected;
  }

  function renderRecords(s) {
    const records = list(s.collector_records);
    const stored = storedView(s);
    const ids = records.map((r) => (r && typeof r.match_id === 'string' ? r.match_id : ''));
    if (changed('records', [records, ids.map((id) => stored(id))])) {
      const rows = records.map((record, i) => {
        const r = record && typeof record === 'object' ? record : {};
        const tr = el('tr');
        const change = cell(signed(r.rp_change), 'RP 변화', 'num');
        if (isNumber(r.rp_change) && r.rp_change !== 0) change.dataset.trend = r.rp_change > 0 ? 'up' : 'down';
        const [label, tone, why] = ids[i] ? stored(ids[i]) : ['—', null, ''];
        const outcome = cell(label, '보관');
        if (tone) outcome.dataset.tone = tone;
        if (why) outcome.title = why;
        tr.append(
          cell(ids[i] ? idButton(ids[i]) : '—', '경기', 'match'),
          cell(recordDate(r), '경기 시각'),
          cell(textOf(r.nickname), '닉네임'),
          cell(tierText(r.rank_after), '경기 후 티어'),
          cell(isNumber(r.rp_before) ? r.rp_before.toLocaleString('ko-KR') : '—', '이전 RP', 'num'),
          cell(isNumber(r.rp_after) ? r.rp_after.toLocaleString('ko-KR') : '—', '이후 RP', 'num'),
          change,
          cell(RANK_STATUS[r.rank_status] || '알 수 없음', '티어 기록'),
          outcome,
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

  async function copyText(text, fallbackInput) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (e) {
      const input = fallbackInput || el('textarea', null, 'visually-hidden');
      if (!fallbackInput) {
        input.value = text;
        document.body.append(input);
      }
      input.focus();
      input.select();
      try {
        return document.execCommand('copy');
      } catch (ignored) {
        return false;
      } finally {
        if (!fallbackInput) input.remove();
      }
    }
  }

  async function copyId(id) {
    const copied = await copyText(id);
    const text = copied ? `경기 ID를 복사했습니다: ${id}` : `복사하지 못했습니다. 경기 ID: ${id}`;
    showText('copy-id-note', text);
    announce(copied ? '경기 ID를 복사했습니다.' : text);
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
    addFact(counters, '실패', count(u.failed), isNumber(u.failed) && u.failed > 0 ? 'bad' : null);
    counters.hidden = false;
  }

  // ---------- controls ----------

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
    const ids = failedMatches(page.state).map((f) => f.id);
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
      if (page.state) renderRunStatus(page.state);
      if (page.state) renderRun(page.state);
      announce('중지를 요청했습니다. 지금 하는 일을 마치면 멈춥니다.');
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

  // Paths compared as the platform does: Windows paths without regard to
  // case or slash direction; trailing separators never count.
  function samePath(a, b) {
    const windows = /^[A-Za-z]:[\\/]|\\/.test(b);
    const norm = (p) => {
      let t = windows ? p.replace(/\//g, '\\').toLowerCase() : p;
      while (t.length > 1 && /[\\/]$/.test(t) && !/^[a-z]:\\$/.test(t)) t = t.slice(0, -1);
      return t;
    };
    return norm(a) === norm(b);
  }

  function currentFolder() {
    return page.state && typeof page.state.folder === 'string' ? page.state.folder : '';
  }

  function browse(path, { fallback = false } = {}) {
    act('browse', (m) => showError('browse-error', m, '폴더를 보여 주지 못했습니다.'), async () => {
      showText('listing-note', '');
      let listing;
      try {
        listing = await post('/api/directories', { path });
      } catch (e) {
        const folder = currentFolder();
        const parent = fallback && folder ? parentOf(folder) : null;
        if (!(e instanceof ActionError) || parent === null || e.message === NO_ANSWER) throw e;
        // The archive folder is made at the first collection; start one level up.
        listing = await post('/api/directories', { path: parent });
        showText('listing-note', '보관 폴더가 아직 만들어지지 않아 상위 폴더를 보여 줍니다.');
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
        if (usable(button) && typeof f.path === 'string') browse(f.path);
      });
      li.append(button);
      return li;
    });
    keepFocusIn($('listing'), () => $('folders').replaceChildren(...items), $('listing-path'));
    $('folders-empty').hidden = items.length > 0;
    if (typeof l.path === 'string') $('browse-path').value = l.path;
  }

  // Browsing never touches the archive folder: a listed folder goes into the
  // change box only when the user says so.
  function chooseListed() {
    const l = page.listing;
    if (!l || typeof l.path !== 'string') return;
    $('output-path').value = l.path;
    showError('output-error', '');
    showText('output-note', '저장 경로에 넣었습니다. “이 폴더를 보관 폴더로 사용”을 눌러야 바뀝니다.');
    $('output-path').focus();
  }

  function changeOutput() {
    const value = $('output-path').value;
    const before = currentFolder();
    act('output', (m) => showError('output-error', m, '보관 폴더를 바꾸지 못했습니다.'), async () => {
      showText('output-note', '');
      if (value.trim() !== '' && before && samePath(value, before)) {
        showText('output-note', '이미 지금 보관 폴더입니다. 바뀐 것이 없습니다.');
        return;
      }
      await post('/api/output', { path: value });
      const after = await freshState();
      if (after && typeof after.folder === 'string' && samePath(after.folder, before)) {
        showText('output-note', '지금 보관 폴더와 같은 폴더라 보관 폴더는 그대로입니다.');
        return;
      }
      $('output-path').value = '';
      showText('output-note', '보관 폴더를 바꿨습니다. 이전 파일은 원래 폴더에 그대로 남아 있습니다.');
      announce('보관 폴더를 바꿨습니다.');
    });
  }

  function openFolder() {
    act('open', (m) => showError('open-folder-error', m, '보관 폴더를 열지 못했습니다.'), async () => {
      showText('open-folder-note', '');
      await post('/api/folder', {});
      showText('open-folder-note', '파일 탐색기에서 보관 폴더를 열었습니다.');
    });
  }

  function openExtensionFolder() {
    act('extension', (m) => showError('extension-error', m, '확장 기능 폴더를 열지 못했습니다.'), async () => {
      showText('extension-note', '');
      await post('/api/extension-folder', {});
      showText('extension-note', '파일 탐색기에서 확장 기능 폴더를 열었습니다.');
      announce('파일 탐색기에서 확장 기능 폴더를 열었습니다.');
    });
  }

  // ---------- upload ticket ----------

  function requestTicket() {
    act('ticket', (m) => showError('ticket-error', m), async () => {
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
    setUsable($('copy-button'), !expired);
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
    const copied = await copyText($('ticket-token').value, $('ticket-token'));
    showText('copy-note', copied ? '토큰을 복사했습니다.' : '복사하지 못했습니다. 토큰을 선택해 직접 복사하세요.');
  }

  // ---------- exit ----------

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

  // ---------- wiring ----------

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
})();
