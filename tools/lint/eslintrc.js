// ESLint's settings for the project's JavaScript; tools/lint.sh runs it from
// the repository's root, so the paths here are relative to it.
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '../..');

// The names a script declares at its top level (the page's parts only
// declare), as globals of ESLint: a `let` may be written by the others.
function topLevelNames(file) {
  const text = fs.readFileSync(path.join(ROOT, file), 'utf8');
  const names = {};
  for (const match of text.matchAll(/^(?:async\s+)?(function\*?|const|let|class)\s+([A-Za-z_$][\w$]*)/gm)) {
    names[match[2]] = match[1] === 'let' ? 'writable' : 'readonly';
  }
  return names;
}

// Scripts that share one scope: each sees the others' top-level names, never
// its own, so a name that two of them declare is reported as declared twice.
function sharedScope(files) {
  return files.map((file) => ({
    files: [file],
    globals: Object.assign({}, ...files.filter((other) => other !== file).map(topLevelNames)),
  }));
}

function jsFiles(dir, extra = []) {
  return fs.readdirSync(path.join(ROOT, dir)).filter((name) => name.endsWith('.js'))
    .map((name) => `${dir}/${name}`).concat(extra).sort();
}

// The page's parts become one closure in app.js (collector_ui/bundle_page.cmake).
const PAGE_PARTS = jsFiles('collector_ui/src');
// The extension's scripts share the worker's or the page's scope, config.js
// (made from config.js.in) included.
const EXTENSION_SCRIPTS = jsFiles('companion_extension/lib', ['companion_extension/config.js.in'])
  .concat(jsFiles('companion_extension'));

module.exports = {
  root: true,
  extends: 'eslint:recommended',
  env: { es2022: true },
  parserOptions: { ecmaVersion: 2022, sourceType: 'script' },
  reportUnusedDisableDirectives: true,
  rules: {
    // The collector's text rules name control characters on purpose.
    'no-control-regex': 'off',
    'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
  },
  overrides: [
    {
      files: ['collector_ui/src/*.js'],
      env: { browser: true },
      // bundle_page.cmake puts the build's Bridge host before the parts.
      globals: { PAGE_BRIDGE_HOST: 'readonly' },
      // A top-level name is used by other parts.
      rules: { 'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }] },
    },
    ...sharedScope(PAGE_PARTS),
    {
      files: ['companion_extension/*.js', 'companion_extension/lib/*.js'],
      env: { browser: true, webextensions: true, serviceworker: true },
      globals: { module: 'readonly', require: 'readonly' },
      rules: { 'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }] },
    },
    ...sharedScope(EXTENSION_SCRIPTS.filter((file) => file.endsWith('.js'))).map((o) => ({
      ...o,
      globals: { ...o.globals, ...topLevelNames('companion_extension/config.js.in') },
    })),
    {
      files: ['companion_extension/tests/*.js', 'collector_ui/tests/*.js', 'tools/lint/*.js'],
      env: { node: true },
    },
    {
      // Node scripts that drive Chromium; the functions they hand to the
      // browser run there.
      files: ['tests/ui/**/*.mjs', 'tests/ui/**/*.js'],
      parserOptions: { sourceType: 'module' },
      env: { node: true, browser: true, webextensions: true },
    },
  ],
};
