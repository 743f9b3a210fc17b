// The replay viewer: an archived match played back on the map square.

// The collector sends each player's samples as Base64 varints (differences
// of time in milliseconds, x and y in units of the map); they are read
// once into arrays, and every frame places each player on the straight line
// between the two samples around the match time. The map keeps the match
// map's light colours in dark mode too: the team colours are chosen for them.
const VIEWER_SPEEDS = [1, 2, 4, 8, 16, 32];
const VIEWER_FAILED = '리플레이를 불러오지 못했습니다.';
const VIEWER_UNREADABLE = '받은 기록을 읽지 못했습니다. 다시 눌러주세요.';
const VIEWER_COLOURS = {
  land: '#f3efe4', grid: '#d6cfbd', border: '#8a8170', label: '#6b6b6b',
  ended: '#8c8c8c', aircraft: '#2b2b2b', outline: '#1c2330',
};
const VIEWER_KILOMETRE_CM = 100000;
const VIEWER_MAX_GRID_LINES = 50;
const VIEWER_MARK_PX = 4;
const VIEWER_HIT_PX = 9;
const VIEWER_STEP_MS = 1000;
const viewer = {
  request: 0, matchId: null, wired: false, match: null, time: 0, start: 0, end: 0,
  playing: false, speed: 1, frame: 0, lastFrame: 0, follow: -1, selected: -1, hover: -1,
  background: null, size: 0, spoken: null,
};

function viewerRoute(id) {
  return `/api/replay-tracks?match_id=${encodeURIComponent(id)}`;
}

function viewerButton(entry) {
  const button = el('button', '리플레이 보기', 'button small');
  button.type = 'button';
  button.dataset.viewerId = entry.match_id;
  button.setAttribute('aria-label', `리플레이 보기: ${mapName(entry)} · 경기 ${shortId(entry.match_id)}`);
  button.setAttribute('aria-haspopup', 'dialog');
  button.addEventListener('click', () => {
    if (usable(button)) showViewer(entry);
  });
  return button;
}

// The dialog's controls are wired when it first opens, so that the viewer
// stays one part of the page.
function wireViewer() {
  if (viewer.wired) return;
  viewer.wired = true;
  const speed = $('viewer-speed');
  speed.replaceChildren(...VIEWER_SPEEDS.map((s) => {
    const option = el('option', `×${s}`);
    option.value = String(s);
    return option;
  }));
  $('viewer-close').addEventListener('click', () => $('viewer-dialog').close());
  $('viewer-dialog').addEventListener('close', onViewerClosed);
  $('viewer-dialog').addEventListener('keydown', onViewerKey);
  $('viewer-play').addEventListener('click', toggleViewerPlay);
  speed.addEventListener('change', () => { viewer.speed = Number(speed.value) || 1; });
  $('viewer-time').addEventListener('input', () => {
    viewer.time = Number($('viewer-time').value);
    showViewerTime();
    drawViewer();
  });
  $('viewer-follow').addEventListener('change', () => {
    viewer.follow = Number($('viewer-follow').value);
    if (viewer.follow >= 0) viewer.selected = viewer.follow;
    showViewerSelected();
    drawViewer();
  });
  $('viewer-aircraft').addEventListener('change', drawViewer);
  $('viewer-landings').addEventListener('change', drawViewer);
  const canvas = $('viewer-canvas');
  canvas.addEventListener('pointermove', (event) => {
    viewer.hover = viewerPlayerAt(event);
    showViewerTip(event);
    drawViewer();
  });
  canvas.addEventListener('pointerleave', () => {
    viewer.hover = -1;
    $('viewer-tip').hidden = true;
    drawViewer();
  });
  canvas.addEventListener('click', (event) => {
    viewer.selected = viewerPlayerAt(event);
    showViewerSelected();
    drawViewer();
  });
  new ResizeObserver(() => {
    if (viewer.match) layoutViewer();
  }).observe(canvas);
}

function showViewer(entry) {
  wireViewer();
  const id = entry.match_id;
  viewer.request += 1;
  viewer.matchId = id;
  stopViewer();
  viewer.match = null;
  const players = isNumber(entry.players) ? ` · 플레이어 ${entry.players}명` : '';
  showText('viewer-match', `${mapName(entry)}${players} · 경기 ${id}`);
  showText('viewer-status', '리플레이를 불러오는 중…');
  showError('viewer-error', '');
  $('viewer-body').hidden = true;
  const dialog = $('viewer-dialog');
  if (!dialog.open) dialog.showModal();
  $('viewer-title').focus();
  loadViewer(id, viewer.request);
}

async function loadViewer(id, request) {
  let match = null;
  let message = '';
  try {
    const response = await fetchWithTimeout(viewerRoute(id), {}, ACTION_TIMEOUT_MS);
    const data = await response.json().catch(() => null);
    if (response.ok) match = viewerMatchOf(data);
    else message = refusalOf(response, data);
  } catch (e) {
    message = NO_ANSWER;
  }
  // A later click, or a closed dialog, has made this answer moot.
  if (request !== viewer.request || !$('viewer-dialog').open) return;
  if (!match) {
    showText('viewer-status', '');
    showError('viewer-error', message || VIEWER_UNREADABLE, VIEWER_FAILED);
    return;
  }
  startViewer(match);
}

// Zigzag varints, least significant seven bits first; whole numbers below
// 2^53, so plain arithmetic reads them exactly.
function viewerTrack(text) {
  const bytes = atob(text);
  const values = [];
  let value = 0;
  let scale = 1;
  for (let i = 0; i < bytes.length; i += 1) {
    const byte = bytes.charCodeAt(i);
    value += (byte & 0x7f) * scale;
    if (byte < 0x80) {
      values.push(value % 2 === 1 ? -(value + 1) / 2 : value / 2);
      value = 0;
      scale = 1;
    } else {
      scale *= 128;
    }
  }
  const n = Math.floor(values.length / 3);
  if (n === 0 || values.length % 3 !== 0) return null;
  const track = { t: new Float64Array(n), x: new Float64Array(n), y: new Float64Array(n) };
  let t = 0;
  let x = 0;
  let y = 0;
  for (let i = 0; i < n; i += 1) {
    t += values[3 * i];
    x += values[3 * i + 1];
    y += values[3 * i + 2];
    track.t[i] = t;
    track.x[i] = x;
    track.y[i] = y;
  }
  return track;
}

function viewerPoint(v) {
  return Array.isArray(v) && v.length === 3 && v.every(isNumber) ? { t: v[0], x: v[1], y: v[2] } : null;
}

// Teams in a stable order (whole-number ids by value, then the others by
// text), hues a golden angle apart, as on the match map.
function viewerTeamColours(players) {
  const whole = (t) => /^-?\d+$/.test(t);
  const teams = [...new Set(players.map((p) => p.team))].sort((a, b) => {
    if (whole(a) && whole(b)) return Number(a) - Number(b);
    if (whole(a) !== whole(b)) return whole(a) ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  });
  const colours = new Map();
  teams.forEach((team, i) => colours.set(team, `hsl(${(i * 137.508) % 360} 70% 42%)`));
  return colours;
}

function viewerMatchOf(data) {
  if (!data || typeof data !== 'object' || !Array.isArray(data.players)) return null;
  const { width_cm: width, height_cm: height, unit_cm: unit } = data;
  if (![width, height, unit].every((v) => isNumber(v) && v > 0)) return null;
  const players = [];
  for (const [index, p] of data.players.entries()) {
    if (!p || typeof p !== 'object' || typeof p.track !== 'string') return null;
    let track = null;
    try {
      track = viewerTrack(p.track);
    } catch (e) {
      return null;
    }
    if (!track) return null;
    players.push({
      index,
      name: textOf(p.name, '(이름 없음)'),
      clan: typeof p.clan === 'string' ? p.clan : '',
      team: typeof p.team === 'string' ? p.team : '',
      landing: viewerPoint(p.landing),
      high: p.confidence === 'high',
      ...track,
    });
  }
  if (players.length === 0) return null;
  const colours = viewerTeamColours(players);
  for (const p of players) p.colour = colours.get(p.team);
  const aircraft = Array.isArray(data.aircraft) ? data.aircraft.map(viewerPoint).filter(Boolean) : [];
  return {
    width, height, unit, players, aircraft: aircraft.length === 2 ? aircraft : [],
    mapId: textOf(data.map_id),
  };
}

function viewerLabel(p) {
  const clan = p.clan ? ` [${p.clan}]` : '';
  const team = p.team ? `팀 ${p.team}` : '팀 없음';
  return `${p.name}${clan} · ${team}`;
}

function startViewer(match) {
  viewer.match = match;
  viewer.start = Math.min(...match.players.map((p) => p.t[0]));
  viewer.end = Math.max(...match.players.map((p) => p.t[p.t.length - 1]));
  viewer.time = viewer.start;
  viewer.follow = -1;
  viewer.selected = -1;
  viewer.hover = -1;
  viewer.spoken = null;
  const slider = $('viewer-time');
  slider.min = String(viewer.start);
  slider.max = String(viewer.end);
  // The arrow keys move a second of match time.
  slider.step = String(VIEWER_STEP_MS);
  const follow = $('viewer-follow');
  const none = el('option', '따라가지 않음');
  none.value = '-1';
  const byName = [...match.players].sort((a, b) => a.name.localeCompare(b.name, 'ko'));
  follow.replaceChildren(none, ...byName.map((p) => {
    const option = el('option', viewerLabel(p));
    option.value = String(p.index);
    return option;
  }));
  $('viewer-aircraft').checked = false;
  $('viewer-landings').checked = false;
  $('viewer-aircraft').disabled = match.aircraft.length === 0;
  $('viewer-speed').value = String(viewer.speed);
  $('viewer-body').hidden = false;
  $('viewer-canvas').setAttribute('aria-label',
    `리플레이 지도 · ${match.mapId} · 플레이어 ${match.players.length}명. 시간 막대로 경기 시각을 고르세요.`);
  showText('viewer-status', '리플레이를 불러왔습니다. 재생을 누르거나 시간 막대를 움직이세요.');
  showText('viewer-length', `/ ${viewerClock(viewer.end)}`);
  showViewerSelected();
  layoutViewer();
}

// The canvas at its shown size in device pixels, and the map square drawn
// once behind the players.
function layoutViewer() {
  const canvas = $('viewer-canvas');
  const ratio = window.devicePixelRatio || 1;
  const size = Math.max(1, Math.round(canvas.clientWidth * ratio));
  canvas.width = size;
  canvas.height = size;
  viewer.size = size;
  viewer.background = viewerBackground(size, ratio);
  showViewerTime();
  drawViewer();
}

// Pixels per map unit; the longer side of the map fills the square.
function viewerScale() {
  const m = viewer.match;
  return (viewer.size / Math.max(m.width, m.height)) * m.unit;
}

function viewerBackground(size, ratio) {
  const m = viewer.match;
  const canvas = document.createElement('canvas');
  canvas.width = size;
  canvas.height = size;
  const g = canvas.getContext('2d');
  const perCm = size / Math.max(m.width, m.height);
  const w = m.width * perCm;
  const h = m.height * perCm;
  g.fillStyle = VIEWER_COLOURS.land;
  g.fillRect(0, 0, w, h);
  let step = VIEWER_KILOMETRE_CM;
  while (Math.max(m.width, m.height) / step > VIEWER_MAX_GRID_LINES) step *= 10;
  g.strokeStyle = VIEWER_COLOURS.grid;
  g.lineWidth = ratio;
  g.fillStyle = VIEWER_COLOURS.label;
  g.font = `${10 * ratio}px sans-serif`;
  g.beginPath();
  for (let at = step; at < m.width; at += step) {
    g.moveTo(at * perCm, 0);
    g.lineTo(at * perCm, h);
    g.fillText(String(at / VIEWER_KILOMETRE_CM), at * perCm + 2 * ratio, 11 * ratio);
  }
  for (let at = step; at < m.height; at += step) {
    g.moveTo(0, at * perCm);
    g.lineTo(w, at * perCm);
    g.fillText(String(at / VIEWER_KILOMETRE_CM), 2 * ratio, at * perCm - 2 * ratio);
  }
  g.stroke();
  g.fillText('km', 2 * ratio, 11 * ratio);
  g.strokeStyle = VIEWER_COLOURS.border;
  g.strokeRect(0.5, 0.5, w - 1, h - 1);
  return canvas;
}

// Where a player is at `time`: between the samples around it; the last
// sample once they have ended, none before the first.
function viewerPlace(p, time) {
  const n = p.t.length;
  if (time < p.t[0]) return null;
  if (time >= p.t[n - 1]) return { x: p.x[n - 1], y: p.y[n - 1], ended: time > p.t[n - 1], at: n - 1 };
  let low = 0;
  let high = n - 1;
  while (high - low > 1) {
    const mid = (low + high) >> 1;
    if (p.t[mid] <= time) low = mid;
    else high = mid;
  }
  const f = (time - p.t[low]) / (p.t[high] - p.t[low]);
  return { x: p.x[low] + f * (p.x[high] - p.x[low]), y: p.y[low] + f * (p.y[high] - p.y[low]), ended: false, at: low };
}

function viewerMark(g, x, y, radius, fill) {
  g.beginPath();
  g.arc(x, y, radius, 0, 2 * Math.PI);
  g.fillStyle = fill;
  g.fill();
}

function drawViewer() {
  const m = viewer.match;
  if (!m || !viewer.background) return;
  const canvas = $('viewer-canvas');
  const g = canvas.getContext('2d');
  const ratio = window.devicePixelRatio || 1;
  const k = viewerScale();
  g.drawImage(viewer.background, 0, 0);
  if ($('viewer-aircraft').checked && m.aircraft.length === 2) {
    const [a, b] = m.aircraft;
    g.strokeStyle = VIEWER_COLOURS.aircraft;
    g.lineWidth = 2 * ratio;
    g.setLineDash([8 * ratio, 5 * ratio]);
    g.beginPath();
    g.moveTo(a.x * k, a.y * k);
    g.lineTo(b.x * k, b.y * k);
    g.stroke();
    g.setLineDash([]);
    viewerMark(g, a.x * k, a.y * k, 4 * ratio, VIEWER_COLOURS.aircraft);
  }
  if ($('viewer-landings').checked) {
    for (const p of m.players) {
      if (!p.landing) continue;
      g.beginPath();
      g.arc(p.landing.x * k, p.landing.y * k, 5 * ratio, 0, 2 * Math.PI);
      g.lineWidth = 2 * ratio;
      g.strokeStyle = p.colour;
      g.stroke();
      if (p.high) {
        g.fillStyle = p.colour;
        g.globalAlpha = 0.35;
        g.fill();
        g.globalAlpha = 1;
      }
    }
  }
  const places = m.players.map((p) => viewerPlace(p, viewer.time));
  const followed = viewer.follow >= 0 ? m.players[viewer.follow] : null;
  if (followed && places[followed.index]) viewerTrail(g, followed, places[followed.index], k, ratio);
  const radius = VIEWER_MARK_PX * ratio;
  // The ended players first, so that no grey mark hides one still playing.
  for (const ended of [true, false]) {
    m.players.forEach((p, i) => {
      const at = places[i];
      if (at && at.ended === ended) viewerMark(g, at.x * k, at.y * k, radius, ended ? VIEWER_COLOURS.ended : p.colour);
    });
  }
  // Rings around the player under the pointer and the one selected.
  for (const index of new Set([viewer.hover, viewer.selected])) {
    const at = index >= 0 ? places[index] : null;
    if (!at) continue;
    g.beginPath();
    g.arc(at.x * k, at.y * k, radius + 3 * ratio, 0, 2 * Math.PI);
    g.lineWidth = 2 * ratio;
    g.strokeStyle = VIEWER_COLOURS.outline;
    g.stroke();
  }
}

function viewerTrail(g, p, at, k, ratio) {
  g.beginPath();
  g.moveTo(p.x[0] * k, p.y[0] * k);
  for (let i = 1; i <= at.at; i += 1) g.lineTo(p.x[i] * k, p.y[i] * k);
  g.lineTo(at.x * k, at.y * k);
  g.lineWidth = 2 * ratio;
  g.strokeStyle = p.colour;
  g.globalAlpha = 0.8;
  g.stroke();
  g.globalAlpha = 1;
}

function viewerClock(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${String(Math.floor(s / 60)).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}`;
}

function viewerPresent() {
  const time = viewer.time;
  return viewer.match.players.filter((p) => p.t[0] <= time && time <= p.t[p.t.length - 1]).length;
}

function showViewerTime() {
  const slider = $('viewer-time');
  slider.value = String(Math.round(viewer.time));
  const clock = viewerClock(viewer.time);
  const present = `남은 플레이어 ${viewerPresent()}명`;
  showText('viewer-clock', clock);
  showText('viewer-present', present);
  // Screen readers hear the slider's value once a second of match time.
  const spoken = `${clock} · ${present}`;
  if (spoken !== viewer.spoken) {
    viewer.spoken = spoken;
    slider.setAttribute('aria-valuetext', spoken);
  }
}

function showViewerSelected() {
  const p = viewer.selected >= 0 && viewer.match ? viewer.match.players[viewer.selected] : null;
  showText('viewer-selected', p ? `선택한 플레이어: ${viewerLabel(p)}` : '지도에서 플레이어를 누르면 이름, 클랜, 팀이 보입니다.');
}

function viewerPlayerAt(event) {
  const m = viewer.match;
  if (!m) return -1;
  const canvas = $('viewer-canvas');
  const rect = canvas.getBoundingClientRect();
  const ratio = canvas.width / Math.max(1, rect.width);
  const px = (event.clientX - rect.left) * ratio;
  const py = (event.clientY - rect.top) * ratio;
  const k = viewerScale();
  let best = -1;
  let bestDistance = VIEWER_HIT_PX * ratio;
  m.players.forEach((p, i) => {
    const at = viewerPlace(p, viewer.time);
    if (!at) return;
    const d = Math.hypot(at.x * k - px, at.y * k - py);
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  });
  return best;
}

function showViewerTip(event) {
  const tip = $('viewer-tip');
  const p = viewer.hover >= 0 ? viewer.match.players[viewer.hover] : null;
  if (!p) {
    tip.hidden = true;
    return;
  }
  const stage = $('viewer-stage').getBoundingClientRect();
  tip.textContent = viewerLabel(p);
  tip.hidden = false;
  tip.style.left = `${Math.min(event.clientX - stage.left + 12, stage.width - tip.offsetWidth)}px`;
  tip.style.top = `${Math.max(0, event.clientY - stage.top - tip.offsetHeight - 8)}px`;
}

function toggleViewerPlay() {
  if (!viewer.match) return;
  if (viewer.playing) {
    stopViewer();
  } else {
    if (viewer.time >= viewer.end) viewer.time = viewer.start;
    viewer.playing = true;
    viewer.lastFrame = 0;
    viewer.frame = requestAnimationFrame(viewerTick);
  }
  showViewerPlaying();
}

function showViewerPlaying() {
  const button = $('viewer-play');
  button.textContent = viewer.playing ? '멈춤' : '재생';
  button.setAttribute('aria-pressed', viewer.playing ? 'true' : 'false');
}

function stopViewer() {
  viewer.playing = false;
  if (viewer.frame) cancelAnimationFrame(viewer.frame);
  viewer.frame = 0;
  showViewerPlaying();
}

// Match time runs at the chosen speed of the wall clock; a frame that
// comes late (a hidden tab) does not jump ahead by more than a quarter second.
function viewerTick(now) {
  if (!viewer.playing) return;
  const elapsed = viewer.lastFrame ? Math.min(now - viewer.lastFrame, 250) : 0;
  viewer.lastFrame = now;
  viewer.time = Math.min(viewer.end, viewer.time + elapsed * viewer.speed);
  showViewerTime();
  drawViewer();
  if (viewer.time >= viewer.end) stopViewer();
  else viewer.frame = requestAnimationFrame(viewerTick);
}

// Space plays and pauses, except where it is the control's own key.
function onViewerKey(event) {
  if (event.key !== ' ' || !viewer.match) return;
  const target = event.target;
  const own = target instanceof HTMLButtonElement || target instanceof HTMLSelectElement
    || (target instanceof HTMLInputElement && target.type !== 'range');
  if (own) return;
  event.preventDefault();
  toggleViewerPlay();
}

function onViewerClosed() {
  viewer.request += 1;
  stopViewer();
  viewer.match = null;
  viewer.background = null;
  $('viewer-tip').hidden = true;
  const button = [...$('files').querySelectorAll('button[data-viewer-id]')]
    .find((b) => b.dataset.viewerId === viewer.matchId);
  if (button && isShown(button)) button.focus();
  else if (!$('files-wrap').hidden) $('files-wrap').focus();
}

// The archive row's ways to look at a match: the landing map and the replay.
function matchViews(entry) {
  const views = el('span', null, 'match-views');
  views.append(mapButton(entry), viewerButton(entry));
  return views;
}
