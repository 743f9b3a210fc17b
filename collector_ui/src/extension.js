// The companion extension: what the archive and this session show of it.

// The page cannot see the extension itself; it tells what the archive and
// this session show of it.
function extensionView(s) {
  if (s.phase === 'needs_setup') {
    return ['missed', '지난 대기에서 확장 프로그램의 경기 목록을 받지 못했습니다. 설치와 Bridge 로그인 상태를 확인하세요.'];
  }
  const names = [...new Set(list(s.collector_records)
    .filter((r) => r && typeof r === 'object' && r.identity_source !== 'manual' && typeof r.nickname === 'string')
    .map((r) => r.nickname))];
  if (names.length > 0) {
    const shown = names.slice(0, 3).join(', ') + (names.length > 3 ? ` 외 ${names.length - 3}개` : '');
    return ['used', `확장 프로그램으로 받은 기록이 있습니다 · 계정 ${shown}`];
  }
  if (page.handOverSeen) return ['used', '확장 프로그램에서 경기 목록을 받았습니다.'];
  return ['unused', '이 보관 폴더에는 아직 확장 프로그램으로 받은 기록이 없습니다. 처음이라면 아래 설치 방법부터 따라 하세요.'];
}

function renderExtension(s) {
  const folder = typeof s.extension_folder === 'string' ? s.extension_folder : '';
  showText('extension-folder', folder);
  setUsable($('extension-copy-button'), folder !== '');
  const [state, text] = extensionView(s);
  $('extension-status').dataset.state = state;
  showText('extension-status', text);
  // Opened for a first-time user; the user's own toggling is kept after.
  if (page.guideState !== state) {
    page.guideState = state;
    $('extension-guide').open = state !== 'used';
  }
}

function showGuide() {
  const guide = $('extension-guide');
  guide.open = true;
  guide.scrollIntoView({ block: 'nearest' });
  $('guide-summary').focus();
}

function openExtensionFolder() {
  act('extension', (m) => showError('extension-error', m, '확장 프로그램 폴더를 열지 못했습니다.'), async () => {
    showText('extension-note', '');
    await post('/api/extension-folder', {});
    showText('extension-note', '파일 탐색기에서 확장 프로그램 폴더를 열었습니다.');
    announce('파일 탐색기에서 확장 프로그램 폴더를 열었습니다.');
  });
}

// For the browser's folder picker of "압축해제된 확장 프로그램 로드".
async function copyExtensionPath() {
  const path = page.state && typeof page.state.extension_folder === 'string' ? page.state.extension_folder : '';
  if (path === '') return;
  showError('extension-error', '');
  const copied = await copyText(path);
  const note = copied ? '확장 프로그램 폴더 경로를 복사했습니다. 폴더를 고르는 창의 주소 칸에 붙여 넣으세요.'
    : '복사하지 못했습니다. 위의 경로를 선택해 직접 복사하세요.';
  showText('extension-note', note);
  announce(note);
}
