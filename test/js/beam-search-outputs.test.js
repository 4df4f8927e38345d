'use strict';

// The results of the beam search on the benchmark's documents, kept as a
// SHA-256 per case in fixtures/beam-search-outputs.json: any change of the
// search's internals must leave every one of them as it is. Each document is
// also searched with a sparser set of backtrace nodes and no unambiguous
// match, where the beam sizes lead to different results.
// Rewrite the fixture only for a deliberate change of results:
//   node test/js/beam-search-outputs.test.js --record

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const { sorvikBeamSearch } = require('../..');
const { makeDocument } = require('../inputs/beam-search-inputs');

const FIXTURE = path.join(__dirname, 'fixtures', 'beam-search-outputs.json');
const CASES = [
  [1000, [1, 3, 10, 100, 1000]],
  [4000, [1, 3, 10, 100, 1000]],
  [10000, [1, 3, 10, 100]],
];

function sparse(input) {
  const backtraceNodeSet = [...input.backtraceNodeSet].filter(([h, r]) => (h * 7 + r * 3) % 5 !== 0);
  return { ...input, backtraceNodeSet, unambiguousMatches: [] };
}

function outputs() {
  const result = {};
  for (const [size, beamSizes] of CASES) {
    const document = makeDocument(size, size);
    for (const [variant, input] of [['document', document], ['sparse', sparse(document)]]) {
      for (const beamSize of beamSizes) {
        const rows = sorvikBeamSearch(input, beamSize);
        const sha256 = crypto.createHash('sha256').update(JSON.stringify(rows)).digest('hex');
        result[`${variant} ${size} beam ${beamSize}`] = `${rows.length} rows ${sha256}`;
      }
    }
  }
  return result;
}

if (require.main === module && process.argv.includes('--record')) {
  fs.writeFileSync(FIXTURE, `${JSON.stringify(outputs(), null, 2)}\n`);
} else {
  test('the benchmark documents give the recorded results at every beam size', () => {
    assert.deepEqual(outputs(), JSON.parse(fs.readFileSync(FIXTURE, 'utf8')));
  });
}
