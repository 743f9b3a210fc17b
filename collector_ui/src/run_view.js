// The run: its phase, progress, result and the status box beside the start button.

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
