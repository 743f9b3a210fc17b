// The white space and the text rule of the collector, so that what the
// extension sends passes the collector's checks: white space is every
// character of the Unicode category Zs or of the bidirectional classes WS, B
// and S; a text may hold no control character at all.
const TextRules = (() => {
  const SPACE = '\\t\\n\\v\\f\\r\\u001c-\\u0020\\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000';
  const HAS_SPACE = new RegExp(`[${SPACE}]`);
  const EDGE_SPACE = new RegExp(`^[${SPACE}]+|[${SPACE}]+$`, 'g');
  const CONTROL = /[\u0000-\u001f\u007f]/;

  function hasSpace(text) {
    return HAS_SPACE.test(text);
  }

  function trim(text) {
    return text.replace(EDGE_SPACE, '');
  }

  // The trimmed text when it is a text of 1 to `maximum` code points without
  // control characters, else null.
  function checkedText(value, maximum) {
    if (typeof value !== 'string' || CONTROL.test(value)) return null;
    const trimmed = trim(value);
    const length = [...trimmed].length;
    return length >= 1 && length <= maximum ? trimmed : null;
  }

  return { hasSpace, trim, checkedText };
})();

if (typeof module === 'object') module.exports = TextRules;
