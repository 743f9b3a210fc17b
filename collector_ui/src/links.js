// Pasted links, checked as they are typed.

const MAX_LINKS = 50;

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
