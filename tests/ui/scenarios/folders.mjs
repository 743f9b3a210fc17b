// Browse folders (typed path, subfolder, parent), choose a new archive folder,
// open the archive and extension folders.
// options: base (a folder holding the subfolders alpha, Beta and Gamma, a
// hidden folder and a file), target (a folder that does not exist yet),
// openWorks (the desktop can open folders), extensionPresent
import assert from 'node:assert/strict';
import { load, step, text, texts, until, visible } from '../lib/session.mjs';

async function listingOf(page, path) {
  await until(`listing of ${path}`, async () => (await text(page, '#listing-path')) === path);
  return texts(page, '#folders button');
}

export default async function run(session, options) {
  const { page } = session;
  const { base, target } = options;
  assert.ok(base && target, 'options base and target');
  await load(session);
  const archive = await text(page, '#folder');
  assert.equal(await page.inputValue('#output-path'), archive, 'the change box starts at the archive folder');

  await page.click('#browse-button');
  await until('first listing', async () => visible(page, '#listing'));
  const first = await text(page, '#listing-path');
  assert.ok(archive.startsWith(first), `starts at the archive folder or above it (${first})`);
  step('browse starts at the archive folder');

  await page.fill('#browse-path', base);
  await page.press('#browse-path', 'Enter');
  assert.deepEqual(await listingOf(page, base), ['alpha', 'Beta', 'Gamma']);
  assert.equal(await page.inputValue('#output-path'), base);
  await page.getByRole('button', { name: 'Beta', exact: true }).click();
  await until('into Beta', async () => (await text(page, '#listing-path')).endsWith('Beta'));
  const beta = await text(page, '#listing-path');
  assert.ok(await visible(page, '#folders-empty'));
  assert.equal(await page.inputValue('#browse-path'), beta);
  await page.click('#parent-button');
  assert.deepEqual(await listingOf(page, base), ['alpha', 'Beta', 'Gamma']);
  await session.shot('listing');
  step('typed path, subfolder and parent');

  await page.fill('#browse-path', `${base}/없는 폴더`);
  await page.click('#browse-button');
  await until('missing folder error', async () => (await text(page, '#folder-error'))
    === '존재하는 폴더 경로를 입력하세요. 새 폴더는 저장 경로 칸에서 만들 수 있습니다.');
  assert.equal(await text(page, '#listing-path'), base, 'the listing stays');
  step('a missing folder shows the Korean error');

  await page.fill('#output-path', '  ');
  await page.click('#output-button');
  await until('blank folder error', async () => (await text(page, '#folder-error')) === '저장할 폴더를 선택하세요.');
  await page.fill('#output-path', target);
  await page.click('#output-button');
  await until('folder changed', async () => (await text(page, '#folder')) === target);
  assert.equal(await text(page, '#folder-error'), '');
  assert.match(await text(page, '#folder-note'), /^보관 폴더를 바꿨습니다/);
  assert.equal(await text(page, '#stored'), '0개');
  assert.equal(await text(page, '#records-count'), '0개');
  assert.ok(await visible(page, '#files-empty'));
  await until('log line', async () => (await texts(page, '#logs li'))[0] === '저장 폴더를 변경했습니다. 이전 보관 파일은 원래 폴더에 남습니다.');
  await session.shot('changed');
  step('a new archive folder is chosen');

  await page.click('#open-folder-button');
  if (options.openWorks) {
    await until('opened note', async () => (await text(page, '#folder-note')) === '파일 탐색기에서 보관 폴더를 열었습니다.');
  } else {
    await until('open answered', async () => (await text(page, '#folder-note')) !== '' || (await text(page, '#folder-error')) !== '');
  }
  await page.click('#extension-button');
  const missing = '연결 확장 폴더가 없습니다. ZIP 전체를 압축 해제한 뒤 다시 실행하세요.';
  const opened = async () => (await text(page, '#live')) === '파일 탐색기에서 확장 기능 폴더를 열었습니다.';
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
}
