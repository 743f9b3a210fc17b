// Runs one browser scenario of the collector page against a running service.
// usage: node run.mjs <scenario> --base http://127.0.0.1:PORT --artifacts DIR [--options JSON]
// Prints "ok <step>" per passed step and "screenshot <file>" per picture;
// exits 0 when every step passed, 1 otherwise.
import assert from 'node:assert/strict';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { openSession } from './lib/session.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    base: { type: 'string' },
    artifacts: { type: 'string', default: path.resolve('artifacts') },
    options: { type: 'string', default: '{}' },
  },
});
const [scenario] = positionals;
assert.ok(scenario && /^[a-z_]+$/.test(scenario), 'name a scenario');
assert.ok(values.base, '--base is required');

const { default: run } = await import(`./scenarios/${scenario}.mjs`);
const session = await openSession({ base: values.base, artifacts: values.artifacts, scenario });
let failed = false;
try {
  await run(session, JSON.parse(values.options));
  const csp = await session.cspViolations();
  assert.deepEqual(csp, [], 'Content-Security-Policy violations');
  assert.deepEqual(session.problems.exceptions, [], 'uncaught exceptions in the page');
  assert.deepEqual(session.unexpectedConsole(), [], 'console errors');
  console.log(`scenario ${scenario} passed`);
} catch (error) {
  failed = true;
  console.error(`scenario ${scenario} FAILED: ${error && error.stack ? error.stack : error}`);
  console.error(`console errors: ${JSON.stringify(session.problems.console)}`);
  await session.shot('failure').catch(() => {});
} finally {
  await session.close();
}
process.exit(failed ? 1 : 0);
