// The progress card: the run's phase, its progress bar, the wait's countdown,
// the accounts a scan detected, and the activity log as the detail below.
// The outcome itself is told once, in the outcome block (run_outcome_view.js).

// [label, tone] per phase while it lasts; a finished run shows the outcome
// block's headline instead, so the two can never disagree.
const PHASES = {
  ready: ['준비됨', 'idle'],
  connecting: ['Bridge 연결 대기 중', 'busy'],
  downloading: ['내려받는 중', 'busy'],
  needs_setup: ['연결 확인 필요', 'warn'],
  done: ['수집 완료', 'good'],
  partial: ['일부 실패', 'warn'],
  cancelled: ['중지됨', 'warn'],
  error: ['오류로 중단됨', 'bad'],
};
const FINISHED = ['done', 'partial', 'cancelled', 'error', 'needs_setup'];

function phaseLabel(s) {
  if (page.stopRequested && s.busy) return ['중지 요청됨', 'warn'];
  const view = FINISHED.includes(s.phase) ? outcomeView(s) : null;
  if (view) return [view.headline, view.tone];
  return PHASES[s.phase] || ['상태 확인 중', 'idle'];
}

// The run's part of the page: the progress card and the outcome block.
function renderRun(s) {
  if (typeof s.collector === 'string' && changed('version', s.collector)) {
    showText('version', ` · 버전 ${s.collector}`);
  }
  const [label, tone] = phaseLabel(s);
  const phaseNode = $('phase');
  phaseNode.textContent = label;
  phaseNode.dataset.tone = tone;
  showText('phase-detail', FINISHED.includes(s.phase) ? '결과는 경기 수집 칸에 있습니다.' : '');
  if (page.justEnded && FINISHED.includes(s.phase)) announce(outcomeAnnouncement(s));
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
  renderLog(s);
  renderOutcomeBlock(s);
}

function renderLog(s) {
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
