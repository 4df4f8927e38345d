'use strict';

// The package against its peers, every row side by side in one run: time of
// the package over time of the peer (below 1: the package is faster), the
// median of the ratios of interleaved rounds, each round timing both sides
// in turn so that a change of the machine's load touches both alike.
//   distances of 10,000 and 1,000 characters with 10% edits against edlib
//     (python3-edlib, in one long-lived Python process);
//   10 characters with one or two edits against leven, js-levenshtein and
//     fastest-levenshtein;
//   arrays of 10, 100 and 1,000 words against interning the words in
//     JavaScript and calling fastest-levenshtein on one character per word;
//   createPool running corpusErrorRates on 10,000 sentence pairs with 15
//     threads against 1 (a speed-up), with the main thread's event-loop delay,
//     and beside it the ceiling at the machine's load of the moment (workers
//     that hold their pairs already and send nothing back);
//   the beam search at beam 10, time per character at 100,000 against 1,000
//     characters (bench/beam.js's inputs, each size in a process of its own).
// python-Levenshtein's distance is shown beside the long rows for reference.
// A peer that is not installed is skipped with a message. Results are
// checked equal before anything is timed.
// Usage: node bench/peers.js [--rounds 11] [--only distance|short|words|pool|beam]

const assert = require('node:assert');
const { spawn, spawnSync } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { monitorEventLoopDelay } = require('node:perf_hooks');
const { distance: fastestDistance } = require('fastest-levenshtein');
const jsLevenshtein = require('js-levenshtein');
const { levenshteinDistance, corpusErrorRates, createPool } = require('..');
const { seededRandom } = require('../test/inputs/seeded-random');
const { median, timePerPair, timesPerPair } = require('./lib/timing');
const { utterancePair } = require('./lib/utterance-pairs');
const { startHeldWorkers } = require('./lib/held-corpus-workers');

const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const ROUNDS = Number(argument('--rounds', 11));
const ONLY = argument('--only', null);
const PYTHON = ['/usr/bin/python3', 'python3'];
const ALPHABET = 'abcdefghijklmnopqrstuvwxyz';

const rows = [];


function format(ns) {
  if (ns >= 1e6) return `${(ns / 1e6).toFixed(2)} ms`;
  if (ns >= 1e3) return `${(ns / 1e3).toFixed(2)} µs`;
  return `${ns.toFixed(0)} ns`;
}

function addRow(name, peer, ours, theirs, ratios, target, cpuRatios = null) {
  const shown = (times) => (typeof times === 'string' ? times : format(median(times)));
  const cpuRatio = cpuRatios === null ? null : median(cpuRatios);
  rows.push({ name, peer, ours: shown(ours), theirs: shown(theirs), ratio: median(ratios), cpuRatio, target });
}

// A copy of `tokens` (a string or an array) with each position edited with
// probability `rate`: deleted, replaced, or followed by an inserted token.
function edited(random, tokens, rate, pick) {
  const out = [];
  for (const token of tokens) {
    const x = random();
    if (x < rate / 3) continue;
    if (x < (2 * rate) / 3) out.push(pick());
    else if (x < rate) out.push(token, pick());
    else out.push(token);
  }
  return out;
}

function letters(random, length) {
  let text = '';
  for (let k = 0; k < length; k++) text += ALPHABET[Math.floor(random() * 26)];
  return text;
}

// Strings of `length` letters and copies with 10% edits.
function closePairs(length, count, seed) {
  const random = seededRandom(seed);
  const pick = () => ALPHABET[Math.floor(random() * 26)];
  return Array.from({ length: count }, () => {
    const ref = letters(random, length);
    return [ref, edited(random, ref, 0.1, pick).join('')];
  });
}

// Strings of 10 letters and copies with exactly one or two edits.
function shortPairs(count, seed) {
  const random = seededRandom(seed);
  const pick = () => ALPHABET[Math.floor(random() * 26)];
  return Array.from({ length: count }, (_, p) => {
    const ref = letters(random, 10);
    let hyp = ref;
    for (let e = 0; e <= p % 2; e++) {
      const at = Math.floor(random() * hyp.length);
      const kind = Math.floor(random() * 3);
      if (kind === 0) hyp = hyp.slice(0, at) + hyp.slice(at + 1);
      else if (kind === 1) hyp = hyp.slice(0, at) + pick() + hyp.slice(at + 1);
      else hyp = hyp.slice(0, at) + pick() + hyp.slice(at);
    }
    return [ref, hyp];
  });
}

// Word arrays of `length` words from a 5,000-word vocabulary and copies with
// 10% word edits.
function wordPairs(length, count, seed) {
  const random = seededRandom(seed);
  const vocabulary = Array.from({ length: 5000 }, () => letters(random, 2 + Math.floor(random() * 7)));
  const pick = () => vocabulary[Math.floor(random() * vocabulary.length)];
  return Array.from({ length: count }, () => {
    const ref = Array.from({ length }, pick);
    return [ref, edited(random, ref, 0.1, pick)];
  });
}

// The peer of the word rows: words interned in a Map, one character per id.
function internedFastest(ref, hyp) {
  const ids = new Map();
  const encode = (words) => {
    let text = '';
    for (const word of words) {
      let id = ids.get(word);
      if (id === undefined) {
        id = ids.size;
        ids.set(word, id);
      }
      text += String.fromCharCode(id);
    }
    return text;
  };
  return fastestDistance(encode(ref), encode(hyp));
}

// The timed loop of one side: a call of `distance` on every pair, the
// results added up and kept. Each side gets a loop compiled from source of
// its own: closures of one function literal share their call feedback and
// their optimized code, so a loop shared by every side would call each
// distance through one polymorphic call site, whose inlining budget the
// sides split in the order they ran. Each side measured from a call site of
// its own is the shape a program calling one of them has.
const results = { sink: 0 };
const LOOP_SOURCE = 'return () => { for (const [ref, hyp] of pairs) results.sink += distance(ref, hyp); };';
const loop = (distance, pairs) => new Function('distance', 'pairs', 'results', LOOP_SOURCE)(distance, pairs, results);

// Rounds of `ours` against each peer in turn; a peer is a function or an
// async function (a round in another process) returning { ns, cpuNs } per
// pair: wall time and the CPU time of the peer's process, whose ratio is
// shown beside the wall time's (it moves less with the machine's load).
// Each side of a round runs for at least `roundMs` milliseconds.
async function compare(name, pairs, ours, peers, target, roundMs = 20) {
  const minimumNs = BigInt(roundMs) * 1_000_000n;
  const expected = pairs.map(([ref, hyp]) => levenshteinDistance(ref, hyp));
  for (const peer of peers) {
    // A peer in another process answers with the sum of its distances.
    const got = await peer.check();
    if (typeof got === 'number') assert.equal(got, expected.reduce((a, b) => a + b, 0), `${name}: ${peer.name}`);
    else assert.deepEqual(got, expected, `${name}: ${peer.name}`);
  }
  const oursBody = loop(ours, pairs);
  timePerPair(oursBody, pairs.length);
  const times = { ours: [] };
  const ratios = {};
  const cpuRatios = {};
  for (const peer of peers) {
    times[peer.name] = [];
    ratios[peer.name] = [];
    cpuRatios[peer.name] = [];
    await peer.time();
  }
  for (let round = 0; round < ROUNDS; round++) {
    for (const peer of peers) {
      const a = timesPerPair(oursBody, pairs.length, minimumNs);
      const b = await peer.time(roundMs);
      times.ours.push(a.ns);
      times[peer.name].push(b.ns);
      ratios[peer.name].push(a.ns / b.ns);
      cpuRatios[peer.name].push(a.cpuNs / b.cpuNs);
    }
  }
  for (const peer of peers) {
    addRow(name, peer.name, times.ours, times[peer.name], ratios[peer.name], peer.target || target, cpuRatios[peer.name]);
  }
}

function jsPeer(name, distance, pairs) {
  const body = loop(distance, pairs);
  return {
    name,
    check: () => pairs.map(([ref, hyp]) => distance(ref, hyp)),
    time: (roundMs = 20) => timesPerPair(body, pairs.length, BigInt(roundMs) * 1_000_000n),
  };
}

// The Python peers' process, or null when no Python can run the script.
async function startPython(cases) {
  for (const command of PYTHON) {
    const probe = spawnSync(command, ['-c', 'pass']);
    if (probe.error || probe.status !== 0) continue;
    const child = spawn(command, [path.join(__dirname, 'lib', 'peer-distances.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
    const ask = async (line) => {
      if (line !== null) child.stdin.write(`${line}\n`);
      const { value, done } = await lines.next();
      if (done) throw new Error('the Python peer process stopped');
      return JSON.parse(value);
    };
    child.stdin.write(`${JSON.stringify({ cases })}\n`);
    const { libraries } = await ask(null);
    return { libraries, ask, stop: () => child.stdin.end() };
  }
  return null;
}

function pythonPeer(python, library, caseName, target) {
  return {
    name: library === 'edlib' ? 'edlib (python3-edlib)' : `${library} (python3-levenshtein)`,
    target,
    check: async () => (await python.ask(`${caseName} ${library} 20`)).sum,
    time: async (roundMs = 20) => python.ask(`${caseName} ${library} ${roundMs}`),
  };
}

async function distanceRows() {
  const cases = { long: closePairs(10000, 2, 1), medium: closePairs(1000, 20, 2) };
  const python = await startPython(cases);
  const libraries = python ? python.libraries : [];
  for (const library of ['edlib', 'python-Levenshtein']) {
    if (!libraries.includes(library)) {
      console.log(`${library} (python3-${library === 'edlib' ? 'edlib' : 'levenshtein'}) not installed: its rows are skipped`);
    }
  }
  for (const [caseName, label] of [
    ['long', 'levenshteinDistance, 10,000 characters, 10% edits'],
    ['medium', 'levenshteinDistance, 1,000 characters, 10% edits'],
  ]) {
    const peers = libraries.map((library) =>
      pythonPeer(python, library, caseName, library === 'edlib' ? 'at most 0.7' : '(reference)'),
    );
    // A pair of 10,000 characters takes about a millisecond: rounds of
    // 100 ms hold enough repeats for a steady figure.
    if (peers.length > 0) await compare(label, cases[caseName], levenshteinDistance, peers, '', 100);
  }
  if (python) python.stop();
}

async function shortRows() {
  const pairs = shortPairs(1000, 3);
  const peers = [jsPeer('fastest-levenshtein', fastestDistance, pairs), jsPeer('js-levenshtein', jsLevenshtein, pairs)];
  const { default: leven } = await import('leven');
  peers.unshift(jsPeer('leven', leven, pairs));
  await compare('10 characters, one or two edits', pairs, levenshteinDistance, peers, 'at most 0.8');
}

async function wordRows() {
  for (const [length, count] of [
    [10, 1000],
    [100, 100],
    [1000, 10],
  ]) {
    const pairs = wordPairs(length, count, 4 + length);
    await compare(
      `word arrays of ${length.toLocaleString('en')} words`,
      pairs,
      levenshteinDistance,
      [jsPeer('interned in JavaScript + fastest-levenshtein', internedFastest, pairs)],
      'at most 0.5',
    );
  }
}

// corpusErrorRates on 10,000 utterance pairs through a pool with 1 thread
// and with 15, as one call (which the pool cuts into pieces for its
// workers) and as 100 calls of 100 pairs: the wall time of all the calls
// and the largest event-loop delay on the calling thread meanwhile.
async function poolRun(pool, calls) {
  const delay = monitorEventLoopDelay({ resolution: 1 });
  delay.enable();
  const start = process.hrtime.bigint();
  const results = await Promise.all(calls.map(([refs, hyps]) => pool.corpusErrorRates(refs, hyps)));
  const ns = Number(process.hrtime.bigint() - start);
  delay.disable();
  return { ns, maxDelayMs: delay.max / 1e6, pairs: results.reduce((total, r) => total + r.pairs.length, 0) };
}

async function poolRows() {
  const chunks = [];
  for (let c = 0; c < 100; c++) {
    const refs = [];
    const hyps = [];
    for (let p = 0; p < 100; p++) {
      const [ref, hyp] = utterancePair(c * 100 + p, 5 + ((c + p) % 20), 0.15);
      refs.push(ref);
      hyps.push(hyp);
    }
    chunks.push([refs, hyps]);
  }
  const whole = [[chunks.flatMap(([refs]) => refs), chunks.flatMap(([, hyps]) => hyps)]];
  const pools = { one: createPool({ threads: 1 }), fifteen: createPool({ threads: 15 }) };
  const held = { one: await startHeldWorkers(1, ...whole[0]), fifteen: await startHeldWorkers(15, ...whole[0]) };
  const chunked = { one: await startHeldWorkers(1, ...whole[0], 42), fifteen: await startHeldWorkers(15, ...whole[0], 42) };
  const expected = corpusErrorRates(...whole[0]);
  assert.deepStrictEqual(await pools.fifteen.corpusErrorRates(...whole[0]), expected);
  // Each row times its 1 and its 15 threads in turn, every row in every
  // round, so that a change of the machine's load touches all alike.
  const shapes = [
    { label: 'createPool, corpusErrorRates on 10,000 pairs, one call', run: (size) => poolRun(pools[size], whole) },
    { label: 'createPool, corpusErrorRates on 10,000 pairs, 100 calls of 100', run: (size) => poolRun(pools[size], chunks) },
    {
      label: '(ceiling) workers holding their pairs, no pool',
      run: async (size) => ({ ...(await held[size].round()), maxDelayMs: 0, pairs: expected.pairs.length }),
    },
    {
      label: '(ceiling) workers holding every pair, taking chunks of 42 from a shared counter, no pool',
      run: async (size) => ({ ...(await chunked[size].round()), maxDelayMs: 0, pairs: expected.pairs.length }),
    },
  ];
  for (const shape of shapes) Object.assign(shape, { times: { one: [], fifteen: [] }, delays: { one: [], fifteen: [] }, ratios: [], late: [] });
  // Warm-up rounds: every worker started and compiled.
  for (let round = -3; round < Math.max(3, ROUNDS); round++) {
    for (const shape of shapes) {
      const a = await shape.run('one');
      const b = await shape.run('fifteen');
      assert.equal(a.pairs, expected.pairs.length);
      assert.equal(b.pairs, expected.pairs.length);
      if (round < 0) continue;
      shape.times.one.push(a.ns);
      shape.times.fifteen.push(b.ns);
      shape.delays.one.push(a.maxDelayMs);
      shape.delays.fifteen.push(b.maxDelayMs);
      shape.ratios.push(b.ns / a.ns);
      if (b.lateMs !== undefined) shape.late.push(b.lateMs);
    }
  }
  const closing = [pools.one, pools.fifteen, held.one, held.fifteen, chunked.one, chunked.fifteen].map((each) => each.close());
  await Promise.all(closing);
  const load = os.loadavg()[0].toFixed(1);
  for (const { label, times, ratios, delays, late } of shapes) {
    const ceiling = label.startsWith('(ceiling)');
    addRow(label, '15 threads against 1', times.fifteen, times.one, ratios, ceiling ? `the machine at load ${load}` : 'at most 0.125 (8 times faster)');
    if (ceiling) {
      // how long the 15th worker took to start: the wake-up of a sleeping
      // thread, longer when the machine has no free core for it
      console.log(`${label}: the last of 15 workers started ${median(late).toFixed(1)} ms after the call (median; largest ${Math.max(...late).toFixed(1)} ms)`);
      continue;
    }
    console.log(
      `${label}: largest event-loop delay over ${ratios.length} rounds: 15 threads ${Math.max(...delays.fifteen).toFixed(1)} ms ` +
        `(median ${median(delays.fifteen).toFixed(1)}), 1 thread ${Math.max(...delays.one).toFixed(1)} ms (median ${median(delays.one).toFixed(1)})`,
    );
  }
}

// The beam search at beam 10 on bench/beam.js's documents, each size in a
// process of its own: time per character at 100,000 over that at 1,000.
function beamRows() {
  const perChar = {};
  for (const n of [1000, 100000]) {
    const child = spawnSync(process.execPath, [path.join(__dirname, 'beam.js'), String(n), '10'], { encoding: 'utf8' });
    if (child.status !== 0) throw new Error(`bench/beam.js ${n} 10 failed: ${child.stderr}`);
    perChar[n] = JSON.parse(child.stdout).microsPerChar;
  }
  rows.push({
    name: 'beam search, beam 10, time per character',
    peer: '100,000 against 1,000 characters',
    ours: `${perChar[100000].toFixed(2)} µs`,
    theirs: `${perChar[1000].toFixed(2)} µs`,
    ratio: perChar[100000] / perChar[1000],
    target: 'at most 1.3',
  });
}

module.exports = { closePairs, shortPairs, wordPairs, edited };

async function main() {
  const sections = { distance: distanceRows, short: shortRows, words: wordRows, pool: poolRows, beam: beamRows };
  for (const [name, run] of Object.entries(sections)) {
    if (ONLY === null || ONLY === name) await run();
  }
  console.log('\n| case | peer | package | peer time | package / peer (median of rounds) | CPU time ratio | target |');
  console.log('|---|---|---:|---:|---:|---:|---|');
  for (const row of rows) {
    const cpu = typeof row.cpuRatio === 'number' ? row.cpuRatio.toFixed(2) : '';
    console.log(`| ${row.name} | ${row.peer} | ${row.ours} | ${row.theirs} | ${row.ratio.toFixed(2)} | ${cpu} | ${row.target} |`);
  }
  console.log('\nalign per sentence pair: not measured here (bench/align.js)');
  if (results.sink === -1) console.log(results.sink);
}

if (require.main === module) {
  main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
