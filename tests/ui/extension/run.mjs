// Runs one browser scenario of the companion extension.
// usage: node extension/run.mjs <scenario> --extension DIR --artifacts DIR [--options JSON]
// Prints "ok <step>" per passed step; exits 0 when every step passed and no
// page of the session nor the service worker logged an error, 1 otherwise.
import assert from 'node:assert/strict';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { openExtensionSession } from './session.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    extension: { type: 'string' },
    artifacts: { type: 'string', default: path.resolve('artifacts') },
    options: { type: 'string', default: '{}' },
  },
});
const [scenario] = positionals;
assert.ok(scenario && /^[a-z_]+$/.test(scenario), 'name a scenario');
assert.ok(values.extension, '--extension is required');

const { default: run } = await import(`./scenarios/${scenario}.mjs`);
const session = await openExtensionSession({ extension: path.resolve(values.extension), artifacts: values.artifacts, scenario });
let failed = false;
try {
  await run(session, JSON.parse(values.options));
  assert.deepEqual(session.problems.exceptions, [], 'uncaught exceptions');
  assert.deepEqual(session.problems.console, [], 'console errors');
  console.log(`scenario ${scenario} passed`);
} catch (error) {
  failed = true;
  console.error(`scenario ${scenario} FAILED: ${error && error.stack ? error.stack : error}`);
  console.error(`console errors: ${JSON.stringify(session.problems.console)}`);
  for (const [n, page] of session.context.pages().entries()) await session.shot(page, `failure-${n}`).catch(() => {});
} finally {
  await session.close();
}
process.exit(failed ? 1 : 0);
