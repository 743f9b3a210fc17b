// The match map dialog.

// The picture is drawn by the collector from the archived replay and
// placed into the page as SVG (an <img> would lose the hover titles, and
// the service's replies may not be framed).
const SVG_NS = 'http://www.w3.org/2000/svg';
const MAP_FAILED = '착지 지도를 그리지 못했습니다.';
const mapView = { request: 0, matchId: null };

function mapRoute(id) {
  return `/api/match-map?match_id=${encodeURIComponent(id)}`;
}

function mapName(entry) {
  return textOf(entry.map_name !== undefined ? entry.map_name : entry.map_id);
}

function mapButton(entry) {
  const button = el('button', '착지 지도', 'button small');
  button.type = 'button';
  button.dataset.matchId = entry.match_id;
  button.setAttribute('aria-label', `착지 지도: ${mapName(entry)} · 경기 ${shortId(entry.match_id)}`);
  button.setAttribute('aria-haspopup', 'dialog');
  button.addEventListener('click', () => {
    if (usable(button)) showMap(entry);
  });
  return button;
}

function showMap(entry) {
  const id = entry.match_id;
  mapView.request += 1;
  mapView.matchId = id;
  const players = isNumber(entry.players) ? ` · 플레이어 ${entry.players}명` : '';
  showText('map-match', `${mapName(entry)}${players} · 경기 ${id}`);
  showText('map-status', '착지 지도를 그리는 중…');
  showError('map-error', '');
  $('map-view').replaceChildren();
  $('map-view').hidden = true;
  $('map-after').hidden = true;
  $('map-open').href = mapRoute(id);
  const dialog = $('map-dialog');
  if (!dialog.open) dialog.showModal();
  $('map-title').focus();
  loadMap(id, mapView.request);
}

async function loadMap(id, request) {
  let picture = null;
  let message = '';
  try {
    const response = await fetchWithTimeout(mapRoute(id), {}, ACTION_TIMEOUT_MS);
    if (response.ok) picture = pictureOf(await response.text());
    else message = refusalOf(response, await response.json().catch(() => null));
  } catch (e) {
    message = NO_ANSWER;
  }
  // A later click, or a closed dialog, has made this answer moot.
  if (request !== mapView.request || !$('map-dialog').open) return;
  if (!picture) {
    showText('map-status', '');
    showError('map-error', message || '받은 그림을 읽지 못했습니다. 다시 눌러주세요.', MAP_FAILED);
    return;
  }
  picture.setAttribute('role', 'img');
  picture.setAttribute('aria-label', `착지 지도 · ${$('map-match').textContent}`);
  $('map-view').replaceChildren(picture);
  $('map-view').hidden = false;
  const legend = pageLegend(picture);
  if (legend) $('map-view').append(legend);
  $('map-after').hidden = false;
  showText('map-status', '착지 지도를 그렸습니다.');
}

// The reply as an element of this page, read as XML (never as HTML); its
// ids are renamed so that they cannot meet the page's own.
function pictureOf(text) {
  const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = doc.documentElement;
  if (root.namespaceURI !== SVG_NS || root.localName !== 'svg') return null;
  if (doc.getElementsByTagName('parsererror').length > 0) return null;
  for (const node of [root, ...root.querySelectorAll('[id]')]) {
    if (node.id) node.id = `picture-${node.id}`;
  }
  return document.importNode(root, true);
}

// The drawing is scaled down to fit the dialog, which would shrink its
// words below reading size: its legend and the header lines that the dialog
// does not already show become page text beside the map, each legend mark
// drawn at its own size, and the drawing is cropped to the map. Needs the
// picture on screen (the marks are measured); null leaves it whole.
function pageLegend(picture) {
  const legend = picture.querySelector('#picture-legend');
  const map = picture.querySelector('#picture-map');
  if (!legend || !map) return null;
  const box = ['x', 'y', 'width', 'height'].map((name) => Number(map.getAttribute(name)));
  if (!box.every(Number.isFinite)) return null;
  const [x, y, width, height] = box;
  const panel = el('div', null, 'map-legend');
  // Above the map: the title and the match (the dialog's own lines), then
  // the facts that only the drawing has.
  const header = [...picture.children].filter((node) => node.localName === 'text' && Number(node.getAttribute('y')) < y - 16);
  for (const line of header.slice(2)) panel.append(el('p', line.textContent, 'map-facts'));
  let group = null;
  let marks = [];
  for (const node of [...legend.children]) {
    if (node.localName !== 'text') {
      marks.push(node);
    } else if (node.getAttribute('font-weight') === 'bold') {
      panel.append(el('h3', node.textContent));
      group = el('ul', null, 'legend-items');
      panel.append(group);
      marks = [];
    } else if (group) {
      const item = el('li');
      item.append(markPicture(marks), el('span', node.textContent));
      group.append(item);
      marks = [];
    }
  }
  for (const line of header) line.remove();
  legend.remove();
  // The grid's numbers stand in the margin left of and above the map.
  const view = [0, y - 20, x + width + 8, height + 28];
  picture.setAttribute('viewBox', view.join(' '));
  picture.setAttribute('width', String(view[2]));
  picture.setAttribute('height', String(view[3]));
  return panel;
}

// A legend mark of the drawing, copied at its own size and centred in a
// column as wide as the widest mark, so that the labels line up.
const LEGEND_MARK_PX = 34;
function markPicture(marks) {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('class', 'legend-mark');
  if (marks.length === 0) {
    svg.setAttribute('width', String(LEGEND_MARK_PX));
    svg.setAttribute('height', '0');
    return svg;
  }
  const boxes = marks.map((node) => node.getBBox());
  const left = Math.min(...boxes.map((b) => b.x)) - 2;
  const top = Math.min(...boxes.map((b) => b.y)) - 2;
  const right = Math.max(...boxes.map((b) => b.x + b.width)) + 2;
  const bottom = Math.max(...boxes.map((b) => b.y + b.height)) + 2;
  const wide = Math.max(LEGEND_MARK_PX, right - left);
  svg.setAttribute('viewBox', `${(left + right - wide) / 2} ${top} ${wide} ${bottom - top}`);
  svg.setAttribute('width', String(wide));
  svg.setAttribute('height', String(bottom - top));
  svg.append(...marks.map((node) => node.cloneNode(true)));
  return svg;
}

function mapButtonFor(id) {
  const button = [...$('files').querySelectorAll('button[data-match-id]')].find((b) => b.dataset.matchId === id);
  return button && isShown(button) ? button : null;
}

// The focus goes back to the match's button, drawn anew meanwhile or not.
function onMapClosed() {
  mapView.request += 1;
  $('map-view').replaceChildren();
  const button = mapButtonFor(mapView.matchId);
  if (button) button.focus();
  else if (!$('files-wrap').hidden) $('files-wrap').focus();
}
