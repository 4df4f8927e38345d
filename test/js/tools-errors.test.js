'use strict';

// The tools binary's entry points called directly with wrong arguments: a
// value of the wrong type is a TypeError, a value of the right type outside
// what the call accepts a RangeError, each with a message that names the
// argument, and the binary keeps working after every one.

const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');

const tools = require('../../lib/load-tools');

const input = {
  ref: '<a>',
  hyp: '<a>',
  refCharTypes: Int32Array.of(0, 1, 0),
  hypCharTypes: Int32Array.of(0, 1, 0),
  refIndexMap: Int32Array.of(-1, 0, -1),
  hypIndexMap: Int32Array.of(-1, 0, -1),
};
const counts = new Float64Array(12);
const ids = Int32Array.of(1, 2);

const cases = [
  ['distance without hyp', () => tools.levenshteinDistance('a'), TypeError, 'ref and hyp are required'],
  ['distance of a number', () => tools.levenshteinDistance(1, 'a'), TypeError, 'ref must be a string or an array of strings'],
  ['distance of an object', () => tools.levenshteinDistance('a', {}), TypeError, 'hyp must be a string or an array of strings'],
  ['distance of a number element', () => tools.levenshteinDistance(['a', 1], 'a'), TypeError, 'A string was expected'],
  ['distance with a model of no number', () => tools.levenshteinDistance('a', 'b', 'x'), TypeError, 'A number was expected'],
  ['distance with model 2', () => tools.levenshteinDistance('a', 'b', 2), RangeError, 'cost model must be 0 (levenshtein) or 1 (sorvik)'],
  ['distance with a fractional bound', () => tools.levenshteinDistance('a', 'b', 0, 1.5), RangeError, 'maxDistance must be a whole number below 2147483647'],
  ['ids distance, too few arguments', () => tools.levenshteinDistanceOfIds(ids, 1, 1), TypeError, 'five arguments are required'],
  ['ids distance of an array', () => tools.levenshteinDistanceOfIds([1, 2], 1, 1, 0, -1), TypeError, 'ids must be an Int32Array'],
  ['ids distance of a Uint32Array', () => tools.levenshteinDistanceOfIds(Uint32Array.of(1, 2), 1, 1, 0, -1), TypeError, 'ids must be an Int32Array'],
  ['ids distance past the end', () => tools.levenshteinDistanceOfIds(ids, 2, 1, 0, -1), RangeError, 'more ids than the array holds'],
  ['distances, too few arguments', () => tools.levenshteinDistances(new Int32Array(1), 0, 1), TypeError, 'seven arguments are required'],
  ['distances into an array', () => tools.levenshteinDistances([0], 0, 1, 'ab', Int32Array.of(1, 2), 0, -1), TypeError, 'out must be an Int32Array'],
  ['distances with array ends', () => tools.levenshteinDistances(new Int32Array(1), 0, 1, 'ab', [1, 2], 0, -1), TypeError, 'ends must be an Int32Array'],
  ['distances past out', () => tools.levenshteinDistances(new Int32Array(1), 0, 2, 'abab', Int32Array.of(1, 2, 3, 4), 0, -1), RangeError, 'pair counts do not agree'],
  ['score of a number', () => tools.scoreTexts(1, 'a', counts, false), TypeError, 'ref must be a string'],
  ['score of no hyp', () => tools.scoreTexts('a', undefined, counts, false), TypeError, 'hyp must be a string'],
  ['score ids of an array', () => tools.scoreTokenIds(ids, ids, [1], ids, counts, false), TypeError, 'refCharacters must be an Int32Array'],
  ['optimal cells of no hyp', () => tools.findOptimalCells('<a>'), TypeError, 'hyp must be a string'],
  ['word nodes of a number', () => tools.findWordAlignedNodes(3, '<a>'), TypeError, 'ref must be a string'],
  ['align no object', () => tools.alignDelimited(null, 100), TypeError, 'input must be an object'],
  ['align an array index map', () => tools.alignDelimited({ ...input, hypIndexMap: [-1, 0, -1] }, 100), TypeError, 'hypIndexMap must be an Int32Array'],
  ['align a string beam', () => tools.alignDelimited(input, '5'), TypeError, 'beamSize must be a whole number from 1 to 2147483647'],
  ['align beam 0', () => tools.alignDelimited(input, 0), RangeError, 'beamSize must be a whole number from 1 to 2147483647'],
  ['align pieces no object', () => tools.alignDelimited(input, 100, 3), TypeError, 'pieces must be an object'],
  ['align a short window', () => tools.alignDelimited(input, 100, { windowLength: 2 }), RangeError, 'pieces.windowLength must be a whole number from 16 to 2147483647'],
  ['align a string lead-in', () => tools.alignDelimited(input, 100, { leadIn: '2' }), TypeError, 'pieces.leadIn must be a whole number from 1 to 2147483647'],
  ['align a number flag', () => tools.alignDelimited(input, 100, { narrowFirst: 1 }), TypeError, 'pieces.narrowFirst must be a boolean'],
];

test('a wrong type is a TypeError, a wrong value a RangeError, in every entry point', () => {
  for (const [name, call, kind, message] of cases) {
    assert.throws(call, (error) => {
      assert.equal(Object.getPrototypeOf(error), kind.prototype, `${name}: got ${error && error.name}: ${error && error.message}`);
      assert.equal(error.message, message, name);
      return true;
    });
  }
  // Every refusal left the binary as it was.
  assert.equal(tools.levenshteinDistance('kitten', 'sitting'), 3);
  assert.deepEqual(Array.from(tools.alignDelimited(input, 100)), [2, 2, 0]);
});

const dist = path.join(__dirname, '..', '..', 'web', 'dist');
const webBuilt = ['sorvik_web.wasm', 'engine.mjs'].every((file) => fs.existsSync(path.join(dist, file)));

test('the WebAssembly engine refuses the values its cores refuse with the same error', { skip: webBuilt ? false : 'no web build' }, async () => {
  const { default: engine } = await import(path.join(dist, 'engine.mjs'));
  engine.attach(await engine.instantiate(fs.readFileSync(path.join(dist, 'sorvik_web.wasm'))));
  const outcome = (call) => {
    try {
      return `returned ${call()}`;
    } catch (error) {
      return `${Object.getPrototypeOf(error).constructor.name}: ${error.message}`;
    }
  };
  const calls = [
    (api) => api.levenshteinDistance('a', 'b', 2, -1),
    (api) => api.levenshteinDistance('a', 'b', 0, 1.5),
    (api) => api.levenshteinDistance('a', 'b', 0, 2 ** 31),
    (api) => api.levenshteinDistance('ab', 'ba', 1, -1),
  ];
  for (const call of calls) {
    const native = outcome(() => call(tools));
    assert.equal(outcome(() => call(engine.tools)), native);
  }
  assert.match(outcome(() => calls[0](engine.tools)), /^RangeError: cost model must be 0/);
});
