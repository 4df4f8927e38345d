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

// What one experiment of registration-child.js reports.
function grownBy(args) {
  const script = path.join(__dirname, 'fixtures', 'registration-child.js');
  const result = runNode(['--expose-gc', script, ...args], { timeout: 120000 });
  assert.strictEqual(result.status, 0, describe(result));
  return lastJsonLine(result);
}

const MIB = 1024 * 1024;

// Each load of the module once kept its 256 KiB reused buffer for as long as
// the thread lived (500 MiB over 2000 loads); the same leak put there on
// purpose shows that the measurement sees it.
test('loading the module afresh 2000 times keeps no buffer per load', { skip: sanitized && 'sizes differ under the sanitizers' }, () => {
  const plain = grownBy(['reload', '2000', 'drop']);
  assert.ok(plain.arrayBufferGrowth < 8 * MIB, `arrayBuffers grew by ${plain.arrayBufferGrowth}`);
  // Node keeps every load's module record and exports; about 5 KiB a load.
  assert.ok(plain.heapGrowth < 32 * MIB, `heap grew by ${plain.heapGrowth}`);
  const leaking = grownBy(['reload', '2000', 'keep']);
  assert.ok(leaking.arrayBufferGrowth >= 8 * MIB, `an injected leak went unseen: ${JSON.stringify(leaking)}`);
});

// The widest row's zero-filled template once stayed on the heap until a
// later call of another width made a new one.
test('one very wide call leaves nothing of its width behind', { skip: sanitized && 'sizes differ under the sanitizers' }, () => {
  const plain = grownBy(['wide', '2000000', 'drop']);
  assert.ok(plain.heapGrowth < 8 * MIB, `heap grew by ${plain.heapGrowth}`);
  assert.ok(plain.arrayBufferGrowth < 8 * MIB, `arrayBuffers grew by ${plain.arrayBufferGrowth}`);
  const leaking = grownBy(['wide', '2000000', 'keep']);
  assert.ok(leaking.heapGrowth >= 8 * MIB, `an injected leak went unseen: ${JSON.stringify(leaking)}`);
});

// A load that made calls once kept its compiled helpers (about 6 KiB) until
// the host ran the finalizers of its functions, which Node defers to the
// event loop: a program that loads the module many times in one go grew by
// that much per load. What a load keeps is now reachable only from its
// functions and goes with them at the collection itself.
test('a load whose functions are collected keeps nothing, calls made or not, before any finalizer runs', { skip: sanitized && 'sizes differ under the sanitizers' }, () => {
  const LOADS = 3000;
  const perLoad = (args) => grownBy(args).heapGrowth / LOADS;
  const loaded = perLoad(['loaded', String(LOADS), 'drop']);
  const called = perLoad(['called', String(LOADS), 'drop']);
  assert.ok(loaded < 256, `${loaded} bytes kept per load without calls`);
  assert.ok(called < 256, `${called} bytes kept per load with calls`);
  const leaking = perLoad(['called', String(LOADS), 'keep']);
  assert.ok(leaking >= 1024, `an injected leak went unseen: ${leaking} bytes per load`);
});
