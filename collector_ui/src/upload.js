// The automatic upload's status and the upload ticket.

const TICKET_SECONDS = 300;

const UPLOAD_PHASES = {
  disabled: ['꺼짐', 'idle'],
  ready: ['준비됨', 'idle'],
  uploading: ['업로드 중', 'busy'],
  pending: ['남은 업로드 있음', 'warn'],
  done: ['완료', 'good'],
};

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

// Which matches a token would hold, by the collector's rule: the last
// run's requested matches that are archived, or, without a run that asked
// for any, the newest 50 of the archive. {kind, count}: kind "run",
// "recent", "none" (the collector would answer "먼저 경기를 수집하세요.") or
// "unknown" (archived matches the page cannot see may count).
function ticketMatches(s) {
  const stored = isNumber(s.stored) ? s.stored : 0;
  const r = s.last_result && typeof s.last_result === 'object' ? s.last_result : null;
  const asked = r ? list(r.match_ids).filter((id) => typeof id === 'string') : [];
  if (asked.length === 0) return stored > 0 ? { kind: 'recent', count: Math.min(stored, 50) } : { kind: 'none', count: 0 };
  const files = list(s.files);
  const seen = new Set(files.map((f) => f && f.match_id));
  const archived = new Set(asked.filter((id) => seen.has(id))).size;
  if (archived > 0) return { kind: 'run', count: Math.min(archived, 50) };
  return stored > files.length ? { kind: 'unknown', count: 0 } : { kind: 'none', count: 0 };
}

// Said before the user asks: what a token would hold, or that the last
// run left nothing to hold.
function renderTicketHint(s) {
  const { kind, count: n } = ticketMatches(s);
  const stored = isNumber(s.stored) ? s.stored : 0;
  const texts = {
    run: ` 마지막 수집의 보관된 경기 ${n}개가 담깁니다.`,
    recent: ` 최근 보관한 경기 ${n}개가 담깁니다.`,
    unknown: ' 마지막 수집의 경기 가운데 보관된 것이 담깁니다.',
    none: stored > 0 ? ' 마지막 수집에서 보관된 경기가 없어 지금은 토큰을 만들 수 없습니다. 먼저 경기를 수집하세요.' : '',
  };
  showText('ticket-matches', texts[kind]);
}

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
