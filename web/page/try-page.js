'use strict';

// The script of docs/try.html. In the window it is the page: two texts, the
// error rates and the coloured alignment of the command's HTML report,
// computed again on every edit. The work runs in a Web Worker started from
// this same script (its text is the page's inline module), so typing never
// waits for it: the worker sends the error rates first (milliseconds) and
// the alignment after (time and memory grow with the texts, as align's); an
// edit made while the worker is still aligning an older text replaces that
// worker. The .wasm is compiled once, beside the page (or as chosen by the
// user), and handed to each worker; where no worker starts, the page does
// the work itself.

const engine = require('../engine');
const { pairHtml, STYLE } = require('../../lib/cli/html-report');
const { alignmentEvents } = require('../../lib/cli/alignment-events');
const { percent } = require('../../lib/cli/format-text');

const WASM_NAME = 'sorvik_web.wasm';

/** The worker: one computation per message, answered by a rates message then an alignment message. */
function runWorker() {
  let ready = null;
  self.onmessage = async ({ data }) => {
    if (data.module) {
      ready = engine.instantiate(data.module).then((instance) => engine.attach(instance));
      return;
    }
    const { id, ref, hyp, options } = data;
    try {
      await ready;
      const rates = engine.errorRates(ref, hyp, options);
      self.postMessage({ id, rates });
      const started = performance.now();
      const segments = engine.align(ref, hyp);
      self.postMessage({ id, segments, alignMs: performance.now() - started });
    } catch (error) {
      self.postMessage({ id, error: `${error.name}: ${error.message}` });
    }
  };
}

function countsText(rates, unit) {
  return `S ${rates.substitutions}, D ${rates.deletions}, I ${rates.insertions}, N ${rates.referenceLength} ${unit}`;
}

function runPage() {
  const $ = (id) => document.getElementById(id);
  const ref = $('ref');
  const hyp = $('hyp');
  const pairs = $('pairs');
  const status = $('status');
  const style = document.createElement('style');
  style.textContent = STYLE;
  document.head.prepend(style);
  $('legend').innerHTML =
    '<span class="seg substitution"><span class="mark">S substitution</span></span>' +
    '<span class="seg deletion"><span class="mark">D deletion</span></span>' +
    '<span class="seg insertion"><span class="mark">I insertion</span></span>' +
    '<span class="seg merge"><span class="mark">M merged words</span></span>' +
    '<span class="seg split"><span class="mark">P split word</span></span>' +
    '"+" starts the rest of a split word; "*" fills an empty side.';

  const source = $('sorvik-page').textContent;
  const workerUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  let module = null;
  let worker = null;
  let busy = false;
  let latest = 0;
  let started = 0;
  let shownRates = null;

  const setState = (state, text, failed = false) => {
    document.body.dataset.state = state;
    status.textContent = text;
    status.classList.toggle('failed', failed);
  };

  // Set when no worker can start (a page opened from a file: address may not
  // start one): the work then runs on the page itself, the rates first.
  let inPage = null;
  let workerAnswered = false;

  function startWorker() {
    if (inPage !== null) return;
    worker = new Worker(workerUrl, { type: 'module' });
    worker.onmessage = ({ data }) => {
      workerAnswered = true;
      answer(data);
    };
    worker.onerror = (event) => {
      busy = false;
      if (!workerAnswered) {
        inPage = engine.instantiate(module).then((instance) => engine.attach(instance));
        update();
        return;
      }
      setState('error', `the engine failed: ${event.message || 'unknown error'}`, true);
    };
    worker.postMessage({ module });
  }

  function computeInPage(request) {
    const step = (work) => new Promise((resolve) => setTimeout(() => resolve(request.id === latest && work())));
    inPage
      .then(() => step(() => answer({ id: request.id, rates: engine.errorRates(request.ref, request.hyp, request.options) })))
      .then(() => step(() => answer({ id: request.id, segments: engine.align(request.ref, request.hyp) })))
      .catch((error) => answer({ id: request.id, error: `${error.name}: ${error.message}` }));
  }

  function options() {
    const normalize = {};
    if ($('lowercase').checked) normalize.lowercase = true;
    if ($('punctuation').checked) normalize.removePunctuation = true;
    const chosen = { normalize };
    if ($('graphemes').checked) chosen.characters = 'graphemes';
    return chosen;
  }

  function update() {
    if (module === null) return;
    latest += 1;
    if (busy && inPage === null) {
      // Still aligning an older text: that work is dropped.
      worker.terminate();
      startWorker();
    }
    busy = true;
    started = performance.now();
    pairs.classList.add('stale');
    setState('aligning', 'aligning…');
    const request = { id: latest, ref: ref.value, hyp: hyp.value, options: options() };
    if (inPage !== null) computeInPage(request);
    else worker.postMessage(request);
  }

  function showRates(rates) {
    shownRates = rates;
    $('wer').textContent = percent(rates.wer.rate);
    $('cer').textContent = percent(rates.cer.rate);
    $('wer-counts').textContent = `(${countsText(rates.wer, 'words')})`;
    $('cer-counts').textContent = `(${countsText(rates.cer, 'characters')})`;
  }

  function answer(data) {
    if (data.id !== latest) return;
    if (data.rates) {
      showRates(data.rates);
      document.body.dataset.ratesMs = String(Math.round(performance.now() - started));
      return;
    }
    busy = false;
    if (data.error) {
      setState('error', data.error, true);
      return;
    }
    const { segments } = data;
    pairs.innerHTML = pairHtml({ errorRates: shownRates, alignmentEvents: alignmentEvents(segments), segments });
    pairs.classList.remove('stale');
    const took = performance.now() - started;
    document.body.dataset.updateMs = String(Math.round(took));
    setState('done', `updated in ${Math.round(took)} ms`);
  }

  function load(moduleSource) {
    return moduleSource.then(
      (compiled) => {
        module = compiled;
        startWorker();
        update();
      },
      (error) => {
        setState(
          'unavailable',
          `The engine (${WASM_NAME}) could not be loaded (${error.message}). Open this page through a web ` +
            `server (for example "python3 -m http.server" in its folder), or choose the file:`,
          true,
        );
      },
    );
  }

  async function readInto(files, target) {
    const list = [...files];
    if (list.length >= 2) {
      ref.value = await list[0].text();
      hyp.value = await list[1].text();
    } else if (list.length === 1) {
      target.value = await list[0].text();
    }
    update();
  }

  for (const area of [ref, hyp]) area.addEventListener('input', update);
  for (const id of ['lowercase', 'punctuation', 'graphemes']) $(id).addEventListener('change', update);
  $('ref-file').addEventListener('change', (event) => readInto(event.target.files, ref));
  $('hyp-file').addEventListener('change', (event) => readInto(event.target.files, hyp));
  $('engine-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) load(file.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    for (const area of [ref, hyp]) area.classList.toggle('dropping', event.target === area);
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    for (const area of [ref, hyp]) area.classList.remove('dropping');
    readInto(event.dataTransfer.files, event.target === hyp ? hyp : ref);
  });

  const url = new URL(WASM_NAME, document.baseURI);
  load(
    fetch(url).then((response) => {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    }),
  );
}

if (typeof document === 'undefined') runWorker();
else runPage();
