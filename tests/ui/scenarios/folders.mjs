// Browse folders (typed path, subfolder, parent) without touching the archive
// folder, put a listed folder into the change box on purpose, refuse the
// current folder as a change, show each error under its own field (the
// operating system's words after the Korean sentence), choose a new archive
// folder, open the archive and extension folders.
// options: base (a folder holding the subfolders alpha, Beta and Gamma, a
// hidden folder and a file), target (a folder that does not exist yet),
// openWorks (the desktop can open folders), extensionPresent
import assert from 'node:assert/strict';
import { load, step, text, texts, until, visible } from '../lib/session.mjs';

const NOT_A_FOLDER = '존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다.';

async function listingOf(page, path) {
  await until(`listing of ${path}`, async () => (await text(page, '#listing-path')) === path);
  return texts(page, '#folders button');
}

const focused = (page) => page.evaluate(() => document.activeElement.id);

export default async function run(session, options) {
  const { page } = session;
  const { base, target } = options;
  assert.ok(base && target, 'options base and target');
  await load(session);
  const archive = await text(page, '#folder');
  assert.equal(await text(page, '#current-folder'), archive);
  assert.equal(await page.inputValue('#output-path'), '', 'the change box starts empty');
  // The message of a missing folder names this field.
  assert.equal(await text(page, 'label[for="output-path"]'), '새 보관 폴더 경로(저장 경로)', 'the field that the collector\'s messages name');

  await page.click('#browse-button');
  await until('first listing', async () => visible(page, '#listing'));
  const first = await text(page, '#listing-path');
  assert.ok(archive.startsWith(first), `starts at the archive folder or above it (${first})`);
  step('browse starts at the archive folder');

  await page.fill('#browse-path', base);
  await page.press('#browse-path', 'Enter');
  assert.deepEqual(await listingOf(page, base), ['alpha', 'Beta', 'Gamma']);
  await page.getByRole('button', { name: 'Beta', exact: true }).click();
  await until('into Beta', async () => (await text(page, '#listing-path')).endsWith('Beta'));
  const beta = await text(page, '#listing-path');
  assert.ok(await visible(page, '#folders-empty'));
  assert.equal(await page.inputValue('#browse-path'), beta);
  await page.click('#parent-button');
  assert.deepEqual(await listingOf(page, base), ['alpha', 'Beta', 'Gamma']);
  await page.getByRole('button', { name: 'alpha', exact: true }).focus();
  await page.keyboard.press('Enter');
  await until('into alpha', async () => (await text(page, '#listing-path')).endsWith('alpha'));
  assert.equal(await focused(page), 'listing-path', 'the keyboard stays in the listing');
  await page.click('#parent-button');
  assert.deepEqual(await listingOf(page, base), ['alpha', 'Beta', 'Gamma']);
  assert.equal(await page.inputValue('#output-path'), '', 'browsing never fills the change box');
  assert.equal(await text(page, '#folder'), archive);
  await session.shots('listing', { focus: '#listing' });
  step('typed path, subfolder and parent; nothing chosen by browsing');

  await page.fill('#browse-path', `${base}/없는 폴더`);
  await page.click('#browse-button');
  await until('missing folder error', async () => (await text(page, '#browse-error')) === NOT_A_FOLDER);
  assert.equal(await page.getAttribute('#browse-path', 'aria-invalid'), 'true');
  assert.equal(await text(page, '#output-error'), '', 'not under the change box');
  assert.equal(await text(page, '#listing-path'), base, 'the listing stays');
  await session.shots('browse-error', { focus: '#browse-form' });
  await page.fill('#browse-path', base);
  assert.equal(await text(page, '#browse-error'), '', 'an edit clears the error');
  step('a missing folder shows the Korean error under the browse field');

  await page.click('#choose-button');
  assert.equal(await page.inputValue('#output-path'), base);
  assert.equal(await focused(page), 'output-path');
  assert.match(await text(page, '#output-note'), /^새 보관 폴더 칸에 넣었습니다\./);
  await page.fill('#output-path', `${archive}/`);
  await page.click('#output-button');
  await until('same folder', async () => (await text(page, '#output-note')) === '이미 지금 보관 폴더입니다. 바뀐 것이 없습니다.');
  assert.notEqual((await texts(page, '#logs li'))[0], '저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.');
  step('a listed folder goes into the change box on purpose; the current folder is no change');

  await page.fill('#output-path', '  ');
  await page.click('#output-button');
  await until('blank folder error', async () => (await text(page, '#output-error')) === '저장할 폴더를 선택하세요.');
  assert.equal(await page.getAttribute('#output-path', 'aria-invalid'), 'true');
  await page.fill('#output-path', `${base}/file.txt`);
  await page.click('#output-button');
  await until('system error', async () => (await page.locator('#output-error .detail').count()) === 1);
  const parts = await page.locator('#output-error > span').allTextContents();
  assert.match(parts[0], /[가-힣]/, 'the Korean sentence first');
  assert.match(parts[1], /^시스템 메시지: [^가-힣]+$/, 'then the system\'s words, marked');
  assert.equal(await page.getAttribute('#output-error .detail [lang]', 'lang'), 'en');
  assert.equal(await text(page, '#folder'), archive);
  await session.shots('system-error', { focus: '#output-form' });
  step('refused changes show their message under the change box');

  await page.fill('#output-path', target);
  await page.click('#output-button');
  await until('folder changed', async () => (await text(page, '#folder')) === target);
  await until('note', async () => /^보관 폴더를 바꿨습니다/.test(await text(page, '#output-note')));
  assert.ok((await text(page, '#output-note')).endsWith(`새 보관 폴더: ${target}`), 'the final path is said');
  assert.equal(await text(page, '#output-error'), '');
  assert.equal(await page.inputValue('#output-path'), '');
  assert.equal(await text(page, '#stored'), '0개');
  assert.equal(await text(page, '#records-count'), '0개');
  assert.ok(await visible(page, '#files-empty'));
  await until('log line', async () => (await texts(page, '#logs li'))[0] === '저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.');
  await session.shots('changed', { focus: '#output-form' });
  step('a new archive folder is chosen');

  await page.click('#open-folder-button');
  if (options.openWorks) {
    await until('opened note', async () => (await text(page, '#open-folder-note')) === '파일 탐색기에서 보관 폴더를 열었습니다.');
  } else {
    await until('open answered', async () => (await text(page, '#open-folder-note')) !== '' || (await text(page, '#open-folder-error')) !== '');
  }
  if (!(await page.evaluate(() => document.getElementById('extension-guide').open))) await page.click('#guide-summary');
  await page.click('#extension-button');
  const missing = '연결 확장 폴더가 없습니다. ZIP 전체를 압축 해제한 뒤 다시 실행하세요.';
  const opened = async () => (await text(page, '#extension-note')) === '파일 탐색기에서 확장 프로그램 폴더를 열었습니다.';
  if (!options.extensionPresent) {
    await until('extension error', async () => (await text(page, '#extension-error')) === missing);
  } else if (options.openWorks) {
    await until('extension opened', opened);
    assert.equal(await text(page, '#extension-error'), '');
  } else {
    // The desktop may refuse to open it; the folder itself was found.
    await until('extension answered', async () => (await opened()) || (await text(page, '#extension-error')) !== '');
    assert.notEqual(await text(page, '#extension-error'), missing);
  }
  step('open the archive folder and the extension folder');

  // A relative path is taken inside the program folder: the note says where.
  await page.fill('#output-path', '상대경로');
  await page.click('#output-button');
  await until('relative folder taken', async () => (await text(page, '#folder')).endsWith('상대경로'));
  const final = await text(page, '#folder');
  assert.ok(final !== '상대경로' && /^(?:\/|[A-Za-z]:[\\/])/.test(final), `an absolute path: ${final}`);
  await until('final path said', async () => (await text(page, '#output-note')).endsWith(`새 보관 폴더: ${final}`));
  step('after a change to a relative path the final absolute path is said');
}
