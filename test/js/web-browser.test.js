'use strict';

// The web entry in headless Chromium, from the same .wasm and ES module as in
// Node: on a page and in a module Web Worker, its results and errors equal
// the Node entry's, byte for byte as JSON, on the corpus and seeded random
// pairs; nothing is fetched from the network. Skipped without Chromium and
// playwright-core, or without the web build ("npm run build:web").

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const native = require('../..');
const { skip: noBrowser, launch } = require('./fixtures/chromium');
const { serveFiles } = require('./fixtures/page-files');
const { webCases, runCases } = require('./fixtures/web-cases');

const root = path.join(__dirname, '..', '..');
const built = ['sorvik_web.wasm', 'engine.mjs'].every((file) => fs.existsSync(path.join(root, 'web', 'dist', file)));
const skip = noBrowser || (!built && 'the web build is absent: run "npm run build:web" (needs emscripten) to test it');

// Runs the cases in a module worker and posts back their outcomes.
const WORKER = `
import * as web from '/web/index.mjs';
self.onmessage = async ({ data }) => {
  await web.init();
  const run = new Function('return ' + data.run)();
  self.postMessage(run(web, data.cases));
};
`;

function firstDifference(cases, actual, expected) {
  const k = actual.findIndex((outcome, index) => outcome !== expected[index]);
  if (k < 0 && actual.length === expected.length) return null;
  return { call: `${cases[k].fn}(${JSON.stringify(cases[k].args).slice(0, 200)})`, actual: actual[k], expected: expected[k] };
}

test('in Chromium, on a page and in a Web Worker, the web entry gives the Node entry results', { skip, timeout: 300000 }, async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const context = await browser.newContext();
  const files = await serveFiles(context, root, { '/blank.html': '<!DOCTYPE html><title>web entry</title>', '/worker.mjs': WORKER });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${files.origin}/blank.html`);

  const cases = webCases();
  const expected = runCases(native, cases);
  const onPage = await page.evaluate(
    async ({ cases, run }) => {
      const web = await import('/web/index.mjs');
      await web.init();
      return new Function('return ' + run)()(web, cases);
    },
    { cases, run: runCases.toString() },
  );
  assert.equal(firstDifference(cases, onPage, expected), null);

  const inWorker = await page.evaluate(
    ({ cases, run }) =>
      new Promise((resolve, reject) => {
        const worker = new Worker('/worker.mjs', { type: 'module' });
        worker.onmessage = ({ data }) => resolve(data);
        worker.onerror = (event) => reject(new Error(event.message || 'the worker failed'));
        worker.postMessage({ cases, run });
      }),
    { cases: cases.slice(0, 2000), run: runCases.toString() },
  );
  assert.equal(firstDifference(cases.slice(0, 2000), inWorker, expected.slice(0, 2000)), null);

  assert.deepEqual(errors, []);
  assert.deepEqual(files.outside, [], 'nothing requested outside the page origin');
  assert.ok(files.served.includes('/web/dist/sorvik_web.wasm'));
});
