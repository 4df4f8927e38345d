'use strict';

// Memory does not grow with the number of calls: a child process runs every
// function, failing calls included, and compares its resident set size after
// a warm-up with that after ten times more calls.

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');

// A leak of 200 bytes per call grows the resident set by about 17 MiB over
// the long run; without one it moves by a few MiB (heap and code settling).
const WARM_UP_ROUNDS = 300;
const MAX_GROWTH_BYTES = 12 * 1024 * 1024;
// Under the sanitizers freed memory is held in quarantine, so the resident
// set says nothing; LeakSanitizer checks the child's exit instead.
const sanitized = Boolean(process.env.SORVIK_SANITIZED);

test('memory stays flat over ten times more calls of every function', (t) => {
  const script = path.join(__dirname, 'fixtures', 'leak-child.js');
  const result = runNode(['--expose-gc', script, String(sanitized ? 20 : WARM_UP_ROUNDS)], { timeout: 180000 });
  assert.strictEqual(result.status, 0, describe(result));
  const report = lastJsonLine(result);
  assert.strictEqual(report.calls, 10 * report.warmUpCalls);
  const mib = (bytes) => (bytes / 1048576).toFixed(1);
  t.diagnostic(
    `${report.warmUpCalls} warm-up calls, then ${report.calls} calls: ` +
      `rss ${mib(report.rssBefore)} MiB -> ${mib(report.rssAfter)} MiB`,
  );
  if (!sanitized) {
    assert.ok(
      report.rssAfter - report.rssBefore < MAX_GROWTH_BYTES,
      `rss grew from ${mib(report.rssBefore)} MiB to ${mib(report.rssAfter)} MiB`,
    );
  }
});
