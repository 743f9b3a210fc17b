'use strict';

// Polls the collector's state snapshot and shows it. Text goes in through
// textContent only: everything in the snapshot came from outside at some point.

const POLL_MS = 1500;

const PHASE_NAMES = {
  ready: '대기 중',
  connecting: 'Bridge 연결 대기 중',
  downloading: '내려받는 중',
  needs_setup: '확장 기능 연결 필요',
  done: '완료',
  partial: '일부 실패',
  cancelled: '중지됨',
  error: '오류',
};

function byId(id) {
  return document.getElementById(id);
}

function setText(id, text) {
  byId(id).textContent = text;
}

function formatTime(text) {
  const when = new Date(text);
  return Number.isNaN(when.getTime()) ? String(text || '') : when.toLocaleString('ko-KR');
}

function showLogs(lines) {
  const list = byId('logs');
  list.replaceChildren(...lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    return item;
  }));
  byId('logs-empty').hidden = lines.length > 0;
  list.hidden = lines.length === 0;
}

function showFiles(files) {
  const body = byId('files');
  body.replaceChildren(...files.map((entry) => {
    const row = document.createElement('tr');
    for (const value of [entry.match_id, entry.map_name, entry.players, formatTime(entry.saved_at)]) {
      const cell = document.createElement('td');
      cell.textContent = value === undefined || value === null ? '' : String(value);
      row.append(cell);
    }
    return row;
  }));
  byId('files-empty').hidden = files.length > 0;
  body.closest('table').hidden = files.length === 0;
}

function show(state) {
  setText('connection', state.busy ? '수집 중입니다.' : '수집기가 실행 중입니다.');
  setText('phase', PHASE_NAMES[state.phase] || state.phase);
  setText('progress', state.total > 0 ? `${state.completed} / ${state.total}` : '-');
  setText('stored', `${state.stored}개`);
  setText('folder', state.folder);
  setText('message', state.message);
  setText('version', `수집기 ${state.collector}`);
  showLogs(Array.isArray(state.logs) ? state.logs : []);
  showFiles(Array.isArray(state.files) ? state.files : []);
}

async function poll() {
  try {
    const reply = await fetch('/api/state', { cache: 'no-store' });
    if (!reply.ok) throw new Error(String(reply.status));
    show(await reply.json());
    byId('connection').classList.remove('offline');
  } catch (error) {
    setText('connection', '수집기에 연결할 수 없습니다. 수집기가 실행 중인지 확인하세요.');
    byId('connection').classList.add('offline');
  } finally {
    setTimeout(poll, POLL_MS);
  }
}

poll();
