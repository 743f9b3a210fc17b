// The outcome block beside the start button: the one place that tells what
// the run is doing or how it ended (headline, counts, the match under way,
// failed matches grouped by reason), from the snapshot and the run's outcomes.

const ALL_FAILED = ['모두 실패', 'bad'];
const UNREACHABLE = {
  headline: 'Bridge에 연결할 수 없습니다',
  note: '네트워크 연결이 연달아 실패했습니다. 인터넷 연결을 확인한 뒤 다시 시도해 주세요.',
};
const ORIGINS = {
  startup: '수집기가 시작하면서 여러 계정 스캔을 스스로 시작했습니다. 보관 폴더에 경기가 있으면 시작할 때마다 한 번 스캔합니다.',
  extension: '확장 프로그램 팝업이 시작한 수집입니다.',
  earlier: '이 화면을 열기 전에 시작된 수집입니다.',
  outside: '다른 창의 수집기 화면이 시작한 수집입니다.',
};

function savedCount(r) {
  return (isNumber(r.new) ? r.new : 0) + (isNumber(r.duplicates) ? r.duplicates : 0);
}

function stopText(s) {
  if (s.phase === 'connecting') return '중지 요청됨 — 대기를 끝내는 중';
  if (s.phase === 'downloading') return '중지 요청됨 — 지금 경기를 마치는 중';
  return '중지 요청됨 — 곧 멈춥니다';
}

function progressCounts(s) {
  const total = isNumber(s.total) ? s.total : 0;
  return total > 0 ? `${count(Math.min(s.completed || 0, total))} / ${count(total)} 경기` : '';
}

// How long the match under way has waited, on the collector's clock.
function currentMatchText() {
  const { current } = page.outcomes;
  if (!current) return '';
  const seconds = isNumber(current.seconds) ? current.seconds : 0;
  return `${shortId(current.match_id)} 경기를 ${formatSeconds(seconds)}째 기다리는 중입니다.`;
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
  if (isNumber(r.profiles) && r.profiles > 0) {
    const names = list(r.detected_accounts).map((a) => accountChip(a).textContent);
    parts.push([`감지한 계정 ${count(r.profiles)}개: ${names.join(', ')}`, null]);
  }
  return parts;
}

function waitView(s) {
  const scan = page.outcomes.kind === 'scan';
  const origin = page.run && page.run.origin !== 'page' ? ORIGINS[page.run.origin] || '' : '';
  const accounts = list(s.detected_accounts).length;
  return {
    tone: 'busy',
    headline: scan ? '여러 계정 스캔 중 — 확장 프로그램을 기다립니다' : 'Bridge 탭 연결 — 확장 프로그램을 기다립니다',
    counts: `${countdownText(s)}${accounts > 0 ? ` · 받은 계정 ${accounts}개` : ''}`,
    note: origin ? `${origin} 끝나거나 멈춰야 링크로 수집할 수 있습니다.` : '',
    wait: scan ? '스캔 멈추기' : '대기 멈추기',
  };
}

function busyView(s) {
  if (page.stopRequested) return { tone: 'warn', headline: stopText(s), counts: progressCounts(s), note: '' };
  if (s.phase === 'connecting') return waitView(s);
  if (s.phase === 'downloading') {
    const unreachable = bridgeUnreachable();
    return {
      tone: unreachable ? 'bad' : 'busy',
      headline: unreachable ? UNREACHABLE.headline : '내려받는 중',
      counts: progressCounts(s),
      note: unreachable ? UNREACHABLE.note : '',
      current: currentMatchText(),
      failures: failureGroups(),
    };
  }
  return { tone: 'busy', headline: '수집을 마무리하는 중', counts: '', note: '자동 업로드가 끝나면 새 수집을 시작할 수 있습니다.' };
}

function endedView(s) {
  if (s.phase === 'needs_setup') {
    return {
      tone: 'warn', headline: '경기 목록을 받지 못했습니다', counts: '', setup: true,
      note: '확장 프로그램이 설치되어 있고 로그인된 Bridge 최근 경기 목록 탭이 열려 있는지 확인해 주세요. 확장 프로그램 없이도 경기 링크로 수집할 수 있습니다.',
    };
  }
  if (s.phase === 'error') return { tone: 'bad', headline: '오류로 중단됨', counts: '', note: textOf(s.message, '') };
  const r = s.last_result && typeof s.last_result === 'object' ? s.last_result : null;
  if (!r || !['done', 'partial', 'cancelled'].includes(s.phase)) return null;
  let [headline, tone] = PHASES[s.phase];
  let note = '';
  if (s.phase === 'partial' && savedCount(r) === 0) [headline, tone] = ALL_FAILED;
  if (s.phase !== 'cancelled' && bridgeUnreachable()) ({ headline, note } = UNREACHABLE);
  if (s.phase === 'partial' && !note) note = '다시 시도하면 실패한 경기만 내려받습니다.';
  if (s.phase === 'cancelled') note = '중지하기 전에 보관한 경기는 그대로 남습니다.';
  return { tone, headline, counts: resultCounts(s.phase, r), note, failures: failureGroups() };
}

// What the outcome block shows, as plain data: rendered only when it changes.
function outcomeView(s) {
  const view = s.busy === true ? busyView(s) : endedView(s);
  return view && { failures: [], wait: null, current: '', setup: false, ...view };
}

function outcomeAnnouncement(s) {
  const view = outcomeView(s);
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

// One reason, how many matches failed with it, and those matches.
function failureGroupItem({ reason, ids }) {
  const li = el('li', null, 'failure-group');
  const why = el('p', null, 'reason');
  why.append(...messageParts(reason || '경기를 보관하지 못했습니다.', '경기를 보관하지 못했습니다.'));
  const idList = el('ul', null, 'failure-ids');
  idList.setAttribute('aria-label', `${ids.length}경기`);
  idList.append(...ids.map((id) => {
    const item = el('li');
    item.append(idButton(id));
    return item;
  }));
  li.append(why, el('p', `${count(ids.length)}경기`, 'failure-count'), idList);
  return li;
}

function renderOutcomeBlock(s) {
  const view = outcomeView(s);
  // The waiting time moves every second: it alone is updated then, so the
  // rest of the block (and a focused button in it) stays as it is.
  const current = view ? view.current : '';
  showText('run-current', current);
  $('run-current').hidden = !current;
  if (!changed('run-status', view && { ...view, current: Boolean(current) })) return;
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
    $('failure-list').replaceChildren(...view.failures.map(failureGroupItem));
    // A retry waits for the run to end.
    $('retry-row').hidden = s.busy === true;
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
