'use strict';

// When native memory cannot be had, the call ends with a thrown Error and the
// process goes on. Shown in a child process whose address space is limited.

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const { runNode, describe, lastJsonLine } = require('./fixtures/run-child');

// About 1.5 GB: room for Node itself, not for the matrices asked for. The
// sanitizers reserve terabytes of address space for their shadow memory and
// treat a failed allocation as fatal, so this test needs the plain build.
const ADDRESS_SPACE_KIB = 1500000;
const sanitized = Boolean(process.env.SORVIK_SANITIZED);

test('calls that exhaust native memory throw an Error and the process goes on', { skip: sanitized && 'needs the plain build' }, () => {
  const script = path.join(__dirname, 'fixtures', 'exhaustion-child.js');
  const result = runNode([script], { shellPrefix: `ulimit -v ${ADDRESS_SPACE_KIB}` });
  assert.strictEqual(result.status, 0, describe(result));
  const { outcomes, ordinaryCalls } = lastJsonLine(result);
  assert.deepStrictEqual(Object.keys(outcomes).length, 4);
  for (const [name, outcome] of Object.entries(outcomes)) {
    assert.match(outcome, /^Error: .*alloc/, name);
  }
  assert.ok(ordinaryCalls > 0);
});

// Under this limit the native side of the longest row a result may hold
// (2^25 cells, with backtrace) fits, but not the
// ArrayBuffer that carries it to JavaScript, whose failed allocation the
// host treats as fatal: the module must not ask for one it cannot have.
test('a row too wide for any buffer throws an Error instead of ending the process', { skip: sanitized && 'needs the plain build' }, () => {
  const script = `
    const raw = require(${JSON.stringify(require('./fixtures/call-mix').rawBinaryPath())});
    let outcome = 'returned';
    try { raw.computeLevenshteinDistanceMatrix('a'.repeat(2 ** 25 - 1), '', true); } catch (error) { outcome = error.constructor.name + ': ' + error.message; }
    console.log(JSON.stringify({ outcome, after: raw.computeLevenshteinDistanceMatrix('ab', 'a') }));
  `;
  const result = runNode(['-e', script], { shellPrefix: 'ulimit -v 1400000' });
  assert.strictEqual(result.status, 0, describe(result));
  const { outcome, after } = lastJsonLine(result);
  assert.match(outcome, /^Error: .*alloc/);
  assert.deepStrictEqual(after, [[0, 1, 2], [1, 0, 1]]);
});
