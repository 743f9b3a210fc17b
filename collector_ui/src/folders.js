// Browsing folders and changing the archive folder.

// Parent of a path as text, for a start when the archive folder does not
// exist yet. Keeps roots such as "/" and "C:\" whole.
function parentOf(path) {
  const trimmed = path.replace(/[\\/]+$/, '');
  const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  if (cut < 0) return null;
  const head = trimmed.slice(0, cut);
  if (head === '') return path.charAt(0);
  if (/^[A-Za-z]:$/.test(head)) return `${head}${trimmed.charAt(cut)}`;
  return head;
}

// Paths compared as the platform does: Windows paths without regard to
// case or slash direction; trailing separators never count.
function samePath(a, b) {
  const windows = /^[A-Za-z]:[\\/]|\\/.test(b);
  const norm = (p) => {
    let t = windows ? p.replace(/\//g, '\\').toLowerCase() : p;
    while (t.length > 1 && /[\\/]$/.test(t) && !/^[a-z]:\\$/.test(t)) t = t.slice(0, -1);
    return t;
  };
  return norm(a) === norm(b);
}

function currentFolder() {
  return page.state && typeof page.state.folder === 'string' ? page.state.folder : '';
}

function browse(path, { fallback = false } = {}) {
  act('browse', (m) => showError('browse-error', m, '폴더를 보여 주지 못했습니다.'), async () => {
    showText('listing-note', '');
    let listing;
    try {
      listing = await post('/api/directories', { path });
    } catch (e) {
      const folder = currentFolder();
      const parent = fallback && folder ? parentOf(folder) : null;
      if (!(e instanceof ActionError) || parent === null || e.message === NO_ANSWER) throw e;
      // The archive folder is made at the first collection; start one level up.
      listing = await post('/api/directories', { path: parent });
      showText('listing-note', '보관 폴더가 아직 만들어지지 않아 상위 폴더를 보여 줍니다.');
    }
    showListing(listing);
  });
}

function showListing(listing) {
  const l = listing && typeof listing === 'object' ? listing : {};
  page.listing = l;
  $('listing').hidden = false;
  showText('listing-path', textOf(l.path, ''));
  const items = list(l.folders).map((folder) => {
    const f = folder && typeof folder === 'object' ? folder : {};
    const li = el('li');
    const button = el('button', textOf(f.name), 'folder-button');
    button.type = 'button';
    button.addEventListener('click', () => {
      if (usable(button) && typeof f.path === 'string') browse(f.path);
    });
    li.append(button);
    return li;
  });
  keepFocusIn($('listing'), () => $('folders').replaceChildren(...items), $('listing-path'));
  $('folders-empty').hidden = items.length > 0;
  if (typeof l.path === 'string') $('browse-path').value = l.path;
}

// Browsing never touches the archive folder: a listed folder goes into the
// change box only when the user says so.
function chooseListed() {
  const l = page.listing;
  if (!l || typeof l.path !== 'string') return;
  $('output-path').value = l.path;
  showError('output-error', '');
  showText('output-note', '새 보관 폴더 칸에 넣었습니다. “이 폴더를 보관 폴더로 사용”을 눌러야 바뀝니다.');
  $('output-path').focus();
}

function changeOutput() {
  const value = $('output-path').value;
  const before = currentFolder();
  act('output', (m) => showError('output-error', m, '보관 폴더를 바꾸지 못했습니다.'), async () => {
    showText('output-note', '');
    if (value.trim() !== '' && before && samePath(value, before)) {
      showText('output-note', '이미 지금 보관 폴더입니다. 바뀐 것이 없습니다.');
      return;
    }
    await post('/api/output', { path: value });
    const after = await freshState();
    if (after && typeof after.folder === 'string' && samePath(after.folder, before)) {
      showText('output-note', '지금 보관 폴더와 같은 폴더라 보관 폴더는 그대로입니다.');
      return;
    }
    $('output-path').value = '';
    // A relative path lands inside the program folder: the final path is said.
    const where = after && typeof after.folder === 'string' ? ` 새 보관 폴더: ${after.folder}` : '';
    showText('output-note', `보관 폴더를 바꿨습니다. 이전 파일은 원래 폴더에 그대로 남아 있습니다.${where}`);
    announce(`보관 폴더를 바꿨습니다.${where}`);
  });
}

function openFolder() {
  act('open', (m) => showError('open-folder-error', m, '보관 폴더를 열지 못했습니다.'), async () => {
    showText('open-folder-note', '');
    await post('/api/folder', {});
    showText('open-folder-note', '파일 탐색기에서 보관 폴더를 열었습니다.');
  });
}
