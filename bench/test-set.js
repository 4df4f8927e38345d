'use strict';

// sorvik-align on test sets, beside NIST's sclite on the same trn files
// (when installed): 100,000 utterance pairs of about 15 words with seven
// speakers, the report with --jobs at the machine's cores (and --quiet, the
// totals and report only), the bootstrap's cost (--bootstrap 1000 against
// --bootstrap 0), and a small input (35 pairs) with the default --jobs
// against --jobs 1. Rounds are interleaved and medians reported, since the
// machine may be shared. Usage: node bench/test-set.js [pairs] [rounds]

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { utterancePair } = require('./lib/utterance-pairs');
const { defaultThreads } = require('../lib/pool');

const CLI = path.join(__dirname, '..', 'bin', 'sorvik-align.js');
const SCLITE = ['/usr/lib/sctk/bin/sclite', '/usr/bin/sclite'].find((candidate) => fs.existsSync(candidate));
const pairs = Number(process.argv[2]) || 100000;
const rounds = Number(process.argv[3]) || 3;

const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-bench-test-set-'));
function writeTrn(count, name) {
  const refs = [];
  const hyps = [];
  for (let k = 0; k < count; k += 1) {
    const [ref, hyp] = utterancePair(k + 1, 15, 0.15);
    const id = `spk${k % 7}-utt${k}`;
    refs.push(`${ref} (${id})\n`);
    hyps.push(`${hyp} (${id})\n`);
  }
  const refFile = path.join(directory, `${name}.ref.trn`);
  const hypFile = path.join(directory, `${name}.hyp.trn`);
  fs.writeFileSync(refFile, refs.join(''));
  fs.writeFileSync(hypFile, hyps.join(''));
  return { refFile, hypFile };
}

function seconds(command, args) {
  const started = process.hrtime.bigint();
  const result = spawnSync(command, args, { stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 30 });
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${result.stderr}`);
  return elapsed;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function compare(label, runs) {
  const times = runs.map(() => []);
  for (let round = 0; round < rounds; round += 1) runs.forEach((run, k) => times[k].push(seconds(...run.command)));
  console.log(`\n${label} (medians of ${rounds} interleaved rounds)`);
  const base = median(times[0]);
  runs.forEach((run, k) => {
    const m = median(times[k]);
    console.log(`  ${run.name.padEnd(44)} ${m.toFixed(2)} s  (${(m / base).toFixed(2)} x the first)`);
  });
}

try {
  const cores = defaultThreads();
  const large = writeTrn(pairs, 'large');
  const small = writeTrn(35, 'small');
  const node = (args) => [process.execPath, [CLI, ...args]];
  const largeRuns = [
    { name: `report, --quiet, --jobs ${cores}`, command: node(['--quiet', '--jobs', String(cores), '--ref-file', large.refFile, '--hyp-file', large.hypFile]) },
    { name: `report, --quiet, --jobs ${cores}, --bootstrap 0`, command: node(['--quiet', '--bootstrap', '0', '--jobs', String(cores), '--ref-file', large.refFile, '--hyp-file', large.hypFile]) },
    { name: '--metric wer', command: node(['--metric', 'wer', '--ref-file', large.refFile, '--hyp-file', large.hypFile]) },
    { name: `every pair and the report (jsonl), --jobs ${cores}`, command: node(['--format', 'jsonl', '--jobs', String(cores), '--ref-file', large.refFile, '--hyp-file', large.hypFile]) },
  ];
  if (SCLITE) {
    largeRuns.push({ name: 'sclite -o sum', command: [SCLITE, ['-r', large.refFile, 'trn', '-h', large.hypFile, 'trn', '-i', 'rm', '-s', '-o', 'sum', 'stdout']] });
  }
  compare(`${pairs} utterance pairs from trn files`, largeRuns);
  compare('35 utterance pairs', [
    { name: '--jobs 1', command: node(['--quiet', '--jobs', '1', '--ref-file', small.refFile, '--hyp-file', small.hypFile]) },
    { name: 'default --jobs', command: node(['--quiet', '--ref-file', small.refFile, '--hyp-file', small.hypFile]) },
  ]);
} finally {
  fs.rmSync(directory, { recursive: true, force: true });
}
