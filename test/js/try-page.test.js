'use strict';

// The page docs/try.html in headless Chromium, served with its .wasm from a
// made-up origin: the rates and the coloured alignment show and follow typing,
// split and merged words are marked, two dropped files fill both sides, a
// 5,000-word pair updates (its time is measured and reported, not asserted),
// and nothing is requested from anywhere else. A screenshot is taken (copied
// to SORVIK_TRY_SCREENSHOT when set). Skipped without Chromium and
// playwright-core, or without the page ("npm run build:web").

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { skip: noBrowser, launch } = require('./fixtures/chromium');
const { serveFiles } = require('./fixtures/page-files');
const { errorfulPair } = require('../inputs/errorful-text');

const docs = path.join(__dirname, '..', '..', 'docs');
const built = ['try.html', 'sorvik_web.wasm'].every((file) => fs.existsSync(path.join(docs, file)));
const skip = noBrowser || (!built && 'docs/try.html is absent: run "npm run build:web" (needs emscripten) to test it');

/** What the page shows: the state, the rates and each segment's type and texts. */
function shown(page) {
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    wer: document.getElementById('wer').textContent,
    cer: document.getElementById('cer').textContent,
    werCounts: document.getElementById('wer-counts').textContent,
    segments: [...document.querySelectorAll('#pairs .alignment .seg')].map((seg) => [
      seg.classList[1],
      seg.querySelector('.ref').textContent,
      seg.querySelector('.hyp').textContent,
    ]),
  }));
}

/** Waits until the page has answered the latest edit. */
async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'done' || document.body.dataset.state === 'error');
  return shown(page);
}

test('docs/try.html aligns as the user types, marks split and merged words, takes dropped files', { skip, timeout: 180000 }, async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const context = await browser.newContext({ viewport: { width: 1100, height: 640 } });
  const files = await serveFiles(context, docs);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${files.origin}/try.html`);

  const first = await settled(page);
  assert.equal(first.state, 'done');
  assert.match(first.wer, /%$/);
  // "thank you" met by "thankyou": the rest of the merged word is marked.
  assert.ok(first.segments.some(([, , hypText]) => hypText === '+you'), JSON.stringify(first.segments));
  // "cat" met by "ca t": one column holds both pieces of the split word,
  // marked as a split.
  assert.ok(first.segments.some(([type, refText, hypText]) => type === 'split' && refText === 'cat' && hypText === 'ca t'), JSON.stringify(first.segments));

  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-try-'));
  t.after(() => fs.rmSync(directory, { recursive: true, force: true }));
  const screenshot = path.join(directory, 'try.png');
  await page.screenshot({ path: screenshot, fullPage: true });
  assert.ok(fs.statSync(screenshot).size > 10000);
  if (process.env.SORVIK_TRY_SCREENSHOT) fs.copyFileSync(screenshot, process.env.SORVIK_TRY_SCREENSHOT);

  // Typing, key by key, updates the view.
  await page.fill('#ref', 'the quick brown fox');
  await page.fill('#hyp', '');
  await page.locator('#hyp').pressSequentially('the quick brown fax', { delay: 5 });
  const typed = await settled(page);
  assert.equal(typed.wer, '25.00%');
  assert.deepEqual(typed.segments.map(([type]) => type), ['match', 'match', 'match', 'substitution']);
  assert.deepEqual(typed.segments[3], ['substitution', 'fox', 'fax']);
  await page.locator('#hyp').press('End');
  await page.locator('#hyp').pressSequentially(' jumps');
  const inserted = await settled(page);
  assert.deepEqual(inserted.segments[inserted.segments.length - 1], ['insertion', '*', 'jumps']);

  // An option of the rates.
  await page.fill('#hyp', 'The Quick brown fox');
  const cased = await settled(page);
  assert.equal(cased.wer, '50.00%');
  await page.check('#lowercase');
  assert.equal((await settled(page)).wer, '0.00%');
  await page.uncheck('#lowercase');

  // Two files dropped on the page fill both sides.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['one two three'], 'ref.txt', { type: 'text/plain' }));
    transfer.items.add(new File(['one too three four'], 'hyp.txt', { type: 'text/plain' }));
    document.getElementById('pairs').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  });
  await page.waitForFunction(() => document.getElementById('hyp').value === 'one too three four');
  const dropped = await settled(page);
  assert.equal(await page.inputValue('#ref'), 'one two three');
  assert.deepEqual(dropped.segments.map(([type]) => type), ['match', 'substitution', 'match', 'insertion']);

  // A 5,000-word pair: measured from the edit to the alignment shown.
  const [ref, hyp] = errorfulPair(5000, 5000, 0.1);
  const timings = [];
  for (let round = 0; round < 3; round += 1) {
    await page.fill('#ref', ref);
    await page.fill('#hyp', round % 2 === 0 ? hyp : `${hyp} more`);
    const long = await settled(page);
    assert.equal(long.state, 'done');
    assert.ok(long.segments.length > 4000);
    timings.push(await page.evaluate(() => [Number(document.body.dataset.ratesMs), Number(document.body.dataset.updateMs)]));
  }
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  t.diagnostic(
    `5,000-word pair: error rates shown after ${median(timings.map(([r]) => r))} ms, ` +
      `the alignment after ${median(timings.map(([, u]) => u))} ms (median of ${timings.length})`,
  );

  assert.deepEqual(errors, []);
  assert.deepEqual(files.outside, [], 'nothing requested outside the page origin');
});

test('docs/try.html opened from a file: address asks for the .wasm, and works once it is chosen', { skip, timeout: 60000 }, async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`file://${path.join(docs, 'try.html')}`);
  await page.waitForFunction(() => document.body.dataset.state === 'unavailable');
  assert.match(await page.textContent('#status'), /could not be loaded.*web server.*choose the file/s);
  assert.equal(await page.isVisible('#engine-file'), true);
  await page.setInputFiles('#engine-file', path.join(docs, 'sorvik_web.wasm'));
  const view = await settled(page);
  assert.equal(view.state, 'done');
  assert.ok(view.segments.some(([, , hypText]) => hypText === '+you'));
  assert.deepEqual(errors, []);
});
