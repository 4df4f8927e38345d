'use strict';

// The HTML report of sorvik-align in a real headless Chromium: the page of a
// small corpus is opened, its elements and counts are read through the page
// itself, it is sorted by clicking, and a screenshot is taken; a page of
// 10,000 pairs is sorted too. Skipped where no Chromium (or playwright-core)
// is installed.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const CLI = path.join(__dirname, '..', '..', 'bin', 'sorvik-align.js');
const ENV = { ...process.env, NO_COLOR: '', FORCE_COLOR: '' };

const { skip, launch } = require('./fixtures/chromium');

function run(args) {
  const result = spawnSync(process.execPath, [CLI, ...args], { encoding: 'utf8', env: ENV, maxBuffer: 256 * 1024 * 1024 });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

const REFS = [
  'the cat sat on the mat',
  'thank you very much',
  'hello world',
  'i am going to go',
  'word word word',
  'it is seven thirty and the train has not left yet',
  'b\u001b[2Jc <tag> & more',
];
const HYPS = [
  'the bat sat on mat',
  'thankyou very much',
  'hello there world',
  "i'm gonna go",
  'word',
  'it is 7 30 and a train hasn\'t left yet',
  'b <tag> & more',
];

test('the HTML report shows totals, coloured pairs and their rates, and sorts by error rate', { skip, timeout: 120000 }, async (t) => {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-report-'));
  t.after(() => fs.rmSync(directory, { recursive: true, force: true }));
  const ref = path.join(directory, 'ref.txt');
  const hyp = path.join(directory, 'hyp.txt');
  // line 5 of the reference is not UTF-8 (a Latin-1 byte), so it is skipped
  const refLines = REFS.map((text, k) => (k === 4 ? Buffer.from([0x63, 0x61, 0x66, 0xe9]) : Buffer.from(text)));
  fs.writeFileSync(ref, Buffer.concat(refLines.flatMap((line) => [line, Buffer.from('\n')])));
  fs.writeFileSync(hyp, `${HYPS.join('\n')}\n`);
  const page = path.join(directory, 'report.html');
  const result = run(['--json', '--ref-file', ref, '--hyp-file', hyp, '--html', page]);
  assert.equal(result.status, 1, 'line 5 is not UTF-8 and skipped');
  const json = JSON.parse(result.stdout);

  // self-contained: nothing to fetch
  const html = fs.readFileSync(page, 'utf8');
  assert.doesNotMatch(html, /\s(src|href)=|url\(|@import/);

  const browser = await launch();
  t.after(() => browser.close());
  // tall enough for the whole page: pairs off screen are not painted
  const tab = await browser.newPage({ viewport: { width: 1000, height: 1100 } });
  const requests = [];
  tab.on('request', (request) => requests.push(request.url()));
  await tab.goto(`file://${page}`);

  const read = () =>
    tab.evaluate(() => {
      const text = (selector) => document.querySelector(selector).textContent;
      const pairs = Array.from(document.querySelectorAll('#pairs > .pair'));
      const count = (type) => document.querySelectorAll(`#pairs .seg.${type}`).length;
      return {
        lines: pairs.map((pair) => Number(pair.dataset.line)),
        skipped: pairs.filter((pair) => pair.classList.contains('skipped')).map((pair) => Number(pair.dataset.line)),
        wer: pairs.map((pair) => pair.dataset.wer),
        totals: [text('#total-lines'), text('#total-aligned'), text('#total-skipped'), text('#total-wer'), text('#total-cer')],
        totalsFirst: document.querySelector('#totals').getBoundingClientRect().top < document.querySelector('#pairs').getBoundingClientRect().top,
        segments: { substitution: count('substitution'), deletion: count('deletion'), insertion: count('insertion'), match: count('match'), merge: count('merge'), split: count('split') },
        colours: {
          substitution: getComputedStyle(document.querySelector('.seg.substitution .ref')).color,
          deletion: getComputedStyle(document.querySelector('.seg.deletion .ref')).color,
          insertion: getComputedStyle(document.querySelector('.seg.insertion .hyp')).color,
          match: getComputedStyle(document.querySelector('.seg.match .ref')).color,
        },
        secondPair: Array.from(pairs[1].querySelectorAll('.seg')).map((seg) => [seg.querySelector('.ref').textContent, seg.querySelector('.hyp').textContent, seg.querySelector('.mark').textContent]),
        lastHeader: pairs[pairs.length - 1].querySelector('header').textContent,
        controlText: document.querySelector('.pair[data-line="7"] .seg .ref').textContent,
      };
    });

  const shown = await read();
  assert.deepEqual(requests.filter((url) => !url.startsWith('file:')), []);
  assert.deepEqual(shown.lines, [1, 2, 3, 4, 5, 6, 7]);
  assert.deepEqual(shown.skipped, [5]);
  const percent = (rate) => `${(rate * 100).toFixed(2)}%`;
  assert.deepEqual(shown.totals, ['7', '6', '1', percent(json.errorRates.wer.rate), percent(json.errorRates.cer.rate)]);
  assert.equal(shown.totalsFirst, true);
  assert.deepEqual(shown.segments, {
    substitution: json.alignmentEvents.substitutions,
    deletion: json.alignmentEvents.deletions,
    insertion: json.alignmentEvents.insertions,
    match: json.alignmentEvents.matches,
    merge: json.alignmentEvents.merges,
    split: json.alignmentEvents.splits,
  });
  // coloured as in the terminal: substitutions yellow, deletions red, insertions green, matches plain
  const rgb = (colour) => colour.match(/\d+/g).map(Number);
  const [sr, sg, sb] = rgb(shown.colours.substitution);
  assert.ok(sr > sb && sg > sb, shown.colours.substitution);
  const [dr, dg, db] = rgb(shown.colours.deletion);
  assert.ok(dr > dg && dr > db, shown.colours.deletion);
  const [ir, ig, ib] = rgb(shown.colours.insertion);
  assert.ok(ig > ir && ig > ib, shown.colours.insertion);
  assert.notDeepEqual(shown.colours.match, shown.colours.substitution);
  // the merged words: two pieces marked M side by side, the rest marked "+"
  assert.deepEqual(shown.secondPair, [['thank', 'thank', 'M'], ['you', '+you', 'M'], ['very', 'very', ''], ['much', 'much', '']]);
  assert.match(shown.lastHeader, /WER [0-9.]+% \(S \d+, D \d+, I \d+, N \d+ words\)/);
  // markup in the texts is text, control characters are visible
  assert.equal(shown.controlText, 'b\u241b[2Jc');

  await tab.click('button[data-sort="wer"]');
  const byWer = await read();
  const rates = byWer.wer.filter((rate) => rate !== '').map(Number);
  assert.deepEqual(rates, [...rates].sort((x, y) => y - x), 'worst first');
  assert.equal(byWer.lines[byWer.lines.length - 1], 5, 'the skipped line last');
  await tab.click('button[data-sort="wer"]');
  const ascending = (await read()).wer.filter((rate) => rate !== '').map(Number);
  assert.deepEqual(ascending, [...ascending].sort((x, y) => x - y), 'a second click turns the order');
  await tab.click('button[data-sort="line"]');
  assert.deepEqual((await read()).lines, [1, 2, 3, 4, 5, 6, 7]);

  const screenshot = path.join(directory, 'report.png');
  await tab.screenshot({ path: screenshot });
  const png = fs.readFileSync(screenshot);
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.ok(png.length > 10000, `screenshot of ${png.length} bytes`);
  if (process.env.SORVIK_REPORT_SCREENSHOT) fs.copyFileSync(screenshot, process.env.SORVIK_REPORT_SCREENSHOT);
});

test('a report of 10,000 pairs loads and sorts in the browser', { skip, timeout: 300000 }, async (t) => {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-report-big-'));
  t.after(() => fs.rmSync(directory, { recursive: true, force: true }));
  const words = ['the', 'cat', 'sat', 'on', 'a', 'mat', 'train', 'left', 'yet', 'seven', 'thirty'];
  const refs = [];
  const hyps = [];
  for (let k = 0; k < 10000; k += 1) {
    const ref = Array.from({ length: 5 + (k % 6) }, (_, i) => words[(k * 7 + i * 3) % words.length]);
    refs.push(ref.join(' '));
    hyps.push(ref.filter((_, i) => (i * k) % 7 !== 3).map((word, i) => ((i + k) % 9 === 0 ? 'x' : word)).join(' '));
  }
  const ref = path.join(directory, 'ref.txt');
  const hyp = path.join(directory, 'hyp.txt');
  fs.writeFileSync(ref, refs.join('\n'));
  fs.writeFileSync(hyp, hyps.join('\n'));
  const page = path.join(directory, 'report.html');
  const result = run(['--quiet', '--ref-file', ref, '--hyp-file', hyp, '--html', page]);
  assert.equal(result.status, 0, result.stderr);

  const browser = await launch();
  t.after(() => browser.close());
  const tab = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  const started = Date.now();
  await tab.goto(`file://${page}`);
  const loaded = Date.now();
  await tab.click('button[data-sort="cer"]');
  const state = await tab.evaluate(() => {
    const pairs = Array.from(document.querySelectorAll('#pairs > .pair'));
    return { count: pairs.length, cer: pairs.map((pair) => Number(pair.dataset.cer)), sorted: document.body.dataset.sorted };
  });
  t.diagnostic(`10,000 pairs: page of ${fs.statSync(page).size} bytes opened in ${loaded - started} ms, sorted by a click in ${Date.now() - loaded} ms`);
  assert.equal(state.count, 10000);
  assert.equal(state.sorted, 'cer-descending');
  for (let k = 1; k < state.cer.length; k += 1) assert.ok(state.cer[k - 1] >= state.cer[k]);
});

test('the HTML report labels every wrapped row, never cuts off a long word, and picks out what differs', { skip, timeout: 120000 }, async (t) => {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-report-wrap-'));
  t.after(() => fs.rmSync(directory, { recursive: true, force: true }));
  const words = Array.from({ length: 60 }, (_, k) => `word${k}`);
  const changed = words.map((word, k) => (k === 5 ? 'wurd5' : word));
  const refs = [words.join(' '), `${'x'.repeat(303)} tail`, "the developers' code"];
  const hyps = [changed.join(' '), `${'x'.repeat(300)}y tail`, 'the developers\u2019 code'];
  const ref = path.join(directory, 'ref.txt');
  const hyp = path.join(directory, 'hyp.txt');
  fs.writeFileSync(ref, `${refs.join('\n')}\n`);
  fs.writeFileSync(hyp, `${hyps.join('\n')}\n`);
  const page = path.join(directory, 'report.html');
  assert.equal(run(['--ref-file', ref, '--hyp-file', hyp, '--html', page, '--quiet']).status, 0);

  const browser = await launch();
  t.after(() => browser.close());
  for (const width of [500, 800]) {
    const tab = await browser.newPage({ viewport: { width, height: 1500 } });
    await tab.goto(`file://${page}`);
    await tab.waitForFunction(() => document.querySelectorAll('.seg.row-start').length > 0);
    const shown = await tab.evaluate(() => {
      const pairs = Array.from(document.querySelectorAll('#pairs > .pair'));
      const rows = (pair) => {
        const segs = Array.from(pair.querySelectorAll('.alignment > .seg'));
        const tops = new Set(segs.map((seg) => seg.offsetTop));
        const labelled = segs.filter((seg, k) => k > 0 && seg.classList.contains('row-start'));
        return { rows: tops.size, labelled: labelled.length, label: labelled.length ? getComputedStyle(labelled[0], '::before').content : null };
      };
      return {
        first: rows(pairs[0]),
        scrollWidth: document.documentElement.scrollWidth,
        rightmost: Math.max(...Array.from(document.querySelectorAll('.seg > span')).map((span) => span.getBoundingClientRect().right)),
        marked: Array.from(pairs[2].querySelectorAll('mark.diff')).map((mark) => mark.textContent),
      };
    });
    // every row after the first has its labels; the first has the pair's own
    assert.ok(shown.first.rows > 1, `${width}: ${JSON.stringify(shown.first)}`);
    assert.equal(shown.first.labelled, shown.first.rows - 1, `${width}: ${JSON.stringify(shown.first)}`);
    assert.equal(shown.first.label, '"REF\\a HYP"');
    // the 303-character word wraps inside the page instead of running off it
    assert.ok(shown.scrollWidth <= width && shown.rightmost <= width, `${width}: ${JSON.stringify(shown)}`);
    assert.deepEqual(shown.marked, ["'⟨U+0027⟩", '\u2019⟨U+2019⟩']);
    await tab.screenshot({ path: path.join(directory, `wrap-${width}.png`), fullPage: true });
    await tab.close();
  }
});
