// The axe-core accessibility audit, run inside a page of the session: its
// source is evaluated through the browser's debugging protocol, which the
// page's Content-Security-Policy does not govern, so the page stays as
// served. Any violation of any impact fails.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

function describe(violations) {
  return violations.map((v) => {
    const nodes = v.nodes.map((n) => `    ${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`);
    return [`  ${v.id} (${v.impact}): ${v.help}`, ...nodes].join('\n');
  }).join('\n');
}

// Audits the page as it is now; `what` names the state in the failure.
export async function assertNoViolations(page, what) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE_SOURCE);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map(({ id, impact, help, nodes }) => ({
      id, impact, help, nodes: nodes.map(({ target, failureSummary }) => ({ target, failureSummary: failureSummary || '' })),
    }));
  });
  assert.equal(violations.length, 0, `axe found violations ${what}:\n${describe(violations)}`);
}
