// Messages under fields: the service's Korean sentence first, the system's words after it.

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
