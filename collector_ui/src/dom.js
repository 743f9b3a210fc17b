// Small DOM and formatting helpers, and controls that keep the keyboard user's place.

const $ = (id) => document.getElementById(id);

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

// One term and its value in a <dl> of facts; tone colours the value.
function addFact(dl, term, value, tone) {
  const row = el('div');
  const dd = el('dd', value);
  if (tone) dd.dataset.tone = tone;
  row.append(el('dt', term), dd);
  dl.append(row);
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
