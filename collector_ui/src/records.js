// Rank records and the accounts they name.

const RANK_STATUS = {
  recorded: '기록됨',
  placement: '배치고사',
  unranked: '랭크 없음',
  not_applicable: '경쟁전 아님',
  unavailable: '미확인',
};

const TIERS = {
  bronze: '브론즈', silver: '실버', gold: '골드', platinum: '플래티넘', crystal: '크리스탈',
  diamond: '다이아몬드', master: '마스터', survivor: '서바이버', unranked: '언랭크',
};

function tierText(rank) {
  if (!rank || typeof rank !== 'object') return '—';
  const raw = typeof rank.tier === 'string' ? rank.tier : '';
  const tier = TIERS[raw.toLowerCase()] || raw || '—';
  return typeof rank.subTier === 'string' && rank.subTier !== '' ? `${tier} ${rank.subTier}` : tier;
}

// Whether a record's match is in the archive: the snapshot lists the newest
// 100 archived matches, so older ones cannot be told apart from missing ones.
function storedView(s) {
  const files = list(s.files);
  const archived = new Set(files.map((f) => f && f.match_id));
  const complete = !isNumber(s.stored) || s.stored <= files.length;
  return (id) => {
    if (archived.has(id)) return ['보관됨', 'good', ''];
    const seen = matches.get(id);
    if (seen && seen.state === 'failed') return ['실패', 'bad', seen.reason];
    if (seen && seen.state === 'downloading' && s.busy) return ['내려받는 중', 'busy', ''];
    if (complete) return ['보관 안 됨', 'warn', ''];
    return ['—', null, '최근 100경기 밖이라 이 화면에서는 확인할 수 없습니다.'];
  };
}

function recordDate(r) {
  if (typeof r.start_time === 'string' && r.start_time !== '') {
    const time = el('time', formatTime(r.start_time));
    time.dateTime = r.start_time;
    return time;
  }
  const collected = el('span', typeof r.collected_at === 'string' ? `${formatTime(r.collected_at)} 수집` : '—');
  collected.title = '경기 시각을 받지 못해 수집한 시각을 보여 줍니다.';
  return collected;
}

function renderRecords(s) {
  const records = list(s.collector_records);
  const stored = storedView(s);
  const ids = records.map((r) => (r && typeof r.match_id === 'string' ? r.match_id : ''));
  if (changed('records', [records, ids.map((id) => stored(id))])) {
    const rows = records.map((record, i) => {
      const r = record && typeof record === 'object' ? record : {};
      const tr = el('tr');
      const change = cell(signed(r.rp_change), 'RP 변화', 'num');
      if (isNumber(r.rp_change) && r.rp_change !== 0) change.dataset.trend = r.rp_change > 0 ? 'up' : 'down';
      const [label, tone, why] = ids[i] ? stored(ids[i]) : ['—', null, ''];
      const outcome = cell(label, '보관');
      if (tone) outcome.dataset.tone = tone;
      if (why) outcome.title = why;
      tr.append(
        cell(ids[i] ? idButton(ids[i]) : '—', '경기', 'match'),
        cell(recordDate(r), '경기 시각'),
        cell(textOf(r.nickname), '닉네임'),
        cell(tierText(r.rank_after), '경기 후 티어'),
        cell(isNumber(r.rp_before) ? r.rp_before.toLocaleString('ko-KR') : '—', '이전 RP', 'num'),
        cell(isNumber(r.rp_after) ? r.rp_after.toLocaleString('ko-KR') : '—', '이후 RP', 'num'),
        change,
        cell(RANK_STATUS[r.rank_status] || '알 수 없음', '티어 기록'),
        outcome,
      );
      return tr;
    });
    $('records').replaceChildren(...rows);
    $('records-wrap').hidden = rows.length === 0;
    $('records-empty').hidden = rows.length > 0;
  }
  const accounts = list(s.known_accounts);
  if (changed('accounts', accounts)) {
    $('accounts').replaceChildren(...accounts.map((name) => el('li', textOf(name))));
    $('accounts').hidden = accounts.length === 0;
    $('accounts-empty').hidden = accounts.length > 0;
  }
}
