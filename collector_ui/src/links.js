// Pasted links, checked as they are typed.

const MAX_LINKS = 50;

// White space as the collector splits pasted text, and commas.
const SEPARATORS = /[\t\n\v\f\r \u001c-\u001f\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000,]+/u;
const MATCH = /^match\.[A-Za-z0-9._-]{1,220}$/;
const SHOWN_PIECE = 60;

// The collector's rule: a match ID, or an https link to the Bridge host (any
// port, no user name or password) whose path holds the match ID.
function matchOf(piece) {
  if (piece.startsWith('http://')) return { message: SERVICE.httpsOnly };
  if (!piece.startsWith('https://')) return MATCH.test(piece) ? { id: piece } : { message: SERVICE.badLink };
  let url;
  try {
    url = new URL(piece);
  } catch (e) {
    return { message: SERVICE.badLink };
  }
  if (url.username || url.password || url.hostname !== PAGE_BRIDGE_HOST) return { message: SERVICE.httpsOnly };
  const id = url.pathname.split('/').find((part) => part.startsWith('match.')) || '';
  return MATCH.test(id) ? { id } : { message: SERVICE.badLink };
}

// A last piece still being typed may yet become a match ID or a link.
function mayGrow(piece) {
  return 'match.'.startsWith(piece) || /^match\.[A-Za-z0-9._-]*$/.test(piece)
    || 'https://'.startsWith(piece) || piece.startsWith('https://');
}

function pieceWhere({ index, piece }) {
  const shown = piece.length > SHOWN_PIECE ? `${piece.slice(0, SHOWN_PIECE - 3)}…` : piece;
  return `${index + 1}번째 항목: “${shown}”`;
}

// Every bad piece with its reason, and the good pieces as they were written
// (what a collection without the bad ones posts).
function checkLinks(text, typing) {
  const pieces = text.split(SEPARATORS).filter((p) => p !== '');
  const ids = new Set();
  const good = [];
  const problems = [];
  let recognised = 0;
  pieces.forEach((piece, index) => {
    const found = matchOf(piece);
    if (found.id) {
      ids.add(found.id);
      good.push(piece);
      recognised += 1;
      return;
    }
    const last = index === pieces.length - 1 && !SEPARATORS.test(text.slice(-1));
    if (!(typing && last && mayGrow(piece))) problems.push({ index, piece, message: found.message });
  });
  const tooMany = ids.size > MAX_LINKS ? `${SERVICE.linkCount} 지금 ${ids.size}개입니다.` : '';
  return { ids: ids.size, duplicates: recognised - ids.size, problems, good, tooMany };
}

// The parts shown under the box: one bad piece in a sentence, several as a list.
function problemParts(problems) {
  if (problems.length === 1) return [el('span', `${problems[0].message} ${pieceWhere(problems[0])}`)];
  const items = problems.map((p) => el('li', `${pieceWhere(p)} — ${p.message}`));
  const listed = el('ul', null, 'link-problems');
  listed.append(...items);
  return [el('span', `잘못된 항목이 ${problems.length}개 있습니다.`), listed];
}

// The collector's refusal of the text as it was posted: it stays until the
// text is edited.
let linksRefusal = null;

// typing: the last piece may still be being typed (the caret is at its end).
// The collector's refusal comes first unless a piece found here names it.
function showLinkCheck({ typing = false } = {}) {
  const input = $('links');
  const text = input.value;
  const refusal = linksRefusal && linksRefusal.text === text ? linksRefusal.message : '';
  const check = checkLinks(text, typing && input.selectionEnd === text.length);
  const { problems } = check;
  if (refusal && !problems.some((p) => p.message === refusal)) showError('links-error', refusal);
  else if (problems.length > 0) setError('links-error', problemParts(problems));
  else showOwnError('links-error', check.tooMany);
  const dup = check.duplicates > 0 ? ` · 겹치는 ${check.duplicates}개는 한 번만 받습니다` : '';
  showText('links-count', check.ids > 0 ? `경기 ${check.ids}개 인식됨${dup}` : '');
  const drop = $('links-drop-button');
  drop.hidden = problems.length === 0 || check.ids === 0 || check.tooMany !== '';
  drop.textContent = `잘못된 줄 빼고 ${check.ids}개 수집`;
}

// Keeps the good pieces, one per line, and starts their collection.
function collectWithoutBadLines() {
  const input = $('links');
  const { good } = checkLinks(input.value, false);
  if (good.length === 0) return;
  input.value = good.join('\n');
  showLinkCheck();
  startCollect();
}

// ready: a new collection could start now.
function updateLinkDrop(ready) {
  setUsable($('links-drop-button'), ready);
}
