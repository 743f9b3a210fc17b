// The archive's newest matches.

function renderArchive(s) {
  showText('folder', typeof s.folder === 'string' ? s.folder : '');
  showText('current-folder', typeof s.folder === 'string' ? s.folder : '');
  showText('stored', `${count(s.stored)}개`);
  showText('records-count', `${count(s.metadata_records)}개`);
  const hasRecords = isNumber(s.metadata_records) && s.metadata_records > 0;
  $('csv-link').hidden = !hasRecords;
  $('json-link').hidden = !hasRecords;
  $('downloads-empty').hidden = hasRecords;

  const files = list(s.files);
  if (!changed('files', files)) return;
  const rows = files.map((entry) => {
    const e = entry && typeof entry === 'object' ? entry : {};
    const time = el('time', formatTime(e.saved_at));
    if (typeof e.saved_at === 'string') time.dateTime = e.saved_at;
    const tr = el('tr');
    tr.append(
      cell(textOf(e.map_name !== undefined ? e.map_name : e.map_id), '지도'),
      cell(isNumber(e.players) ? `${e.players}명` : '—', '인원', 'num'),
      cell(time, '보관 시각'),
      cell(textOf(e.match_id), '경기 ID', 'id'),
      cell(typeof e.match_id === 'string' ? matchViews(e) : '—', '보기'),
    );
    return tr;
  });
  // A focused map button is drawn anew: the focus moves to the new one.
  const focused = $('files').contains(document.activeElement) ? document.activeElement.dataset.matchId : undefined;
  keepFocusIn($('files-wrap'), () => $('files').replaceChildren(...rows));
  const again = focused === undefined ? null : mapButtonFor(focused);
  if (again) again.focus();
  $('files-wrap').hidden = rows.length === 0;
  $('files-empty').hidden = rows.length > 0;
  $('files-hint').hidden = rows.length === 0;
}

async function copyId(id) {
  const copied = await copyText(id);
  const text = copied ? `경기 ID를 복사했습니다: ${id}` : `복사하지 못했습니다. 경기 ID: ${id}`;
  showText('copy-id-note', text);
  announce(copied ? '경기 ID를 복사했습니다.' : text);
}
