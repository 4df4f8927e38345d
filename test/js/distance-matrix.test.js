'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const {
  computeLevenshteinDistanceMatrix: levenshtein,
  computeSorvikDistanceMatrix: sorvik,
} = require('../..');
const { referenceDistanceMatrix } = require('../reference/distance-matrix');

const MODELS = [
  ['levenshtein', levenshtein],
  ['sorvik', sorvik],
];

// Every row a genuine array of the same length without holes, every cell a
// plain integer number.
function assertPlainMatrix(matrix, rows, cols) {
  assert.ok(Array.isArray(matrix));
  assert.equal(matrix.length, rows);
  for (const row of matrix) {
    assert.ok(Array.isArray(row));
    assert.equal(Object.getPrototypeOf(row), Array.prototype);
    assert.equal(row.length, cols);
    assert.deepEqual(Object.keys(row), Array.from({ length: cols }, (_, k) => String(k)));
    for (const cell of row) {
      assert.equal(typeof cell, 'number');
      assert.ok(Number.isInteger(cell));
    }
  }
}

test('result shapes', async (t) => {
  for (const [name, fn] of MODELS) {
    await t.test(`${name}: rows of hyp.length + 1, columns of ref.length + 1`, () => {
      const plain = fn('abcd', 'xy');
      assertPlainMatrix(plain, 3, 5);

      const both = fn('abcd', 'xy', true);
      assert.equal(Object.getPrototypeOf(both), Object.prototype);
      assert.deepEqual(Reflect.ownKeys(both), ['scoreMatrix', 'backtraceMatrix']);
      assertPlainMatrix(both.scoreMatrix, 3, 5);
      assertPlainMatrix(both.backtraceMatrix, 3, 5);
      assert.deepEqual(both.scoreMatrix, plain);
      assert.notEqual(both.scoreMatrix, both.backtraceMatrix);
    });

    await t.test(`${name}: empty sides`, () => {
      assert.deepEqual(fn('', '', true), { scoreMatrix: [[0]], backtraceMatrix: [[0]] });
      assert.deepEqual(fn([], []), [[0]]);
      assert.deepEqual(fn('abc', ''), [[0, 1, 2, 3]]);
      assert.deepEqual(fn('abc', [], true), { scoreMatrix: [[0, 1, 2, 3]], backtraceMatrix: [[0, 2, 2, 2]] });
      assert.deepEqual(fn('', 'ab', true), { scoreMatrix: [[0], [1], [2]], backtraceMatrix: [[0], [1], [1]] });
    });

    await t.test(`${name}: every call returns fresh arrays`, () => {
      const first = fn('ab', 'b', true);
      first.scoreMatrix[0][0] = 99;
      first.backtraceMatrix.pop();
      assert.deepEqual(fn('ab', 'b', true), referenceDistanceMatrix(['a', 'b'], ['b'], name, true));
    });
  }
});

test('worked examples', () => {
  assert.deepEqual(sorvik('a<b', 'ab', true), {
    scoreMatrix: [[0, 1, 2, 3], [1, 0, 1, 2], [2, 1, 2, 1]],
    backtraceMatrix: [[0, 2, 2, 2], [1, 0, 2, 2], [1, 1, 7, 0]],
  });
  assert.deepEqual(levenshtein('a<b', 'ab', true), {
    scoreMatrix: [[0, 1, 2, 3], [1, 0, 1, 2], [2, 1, 1, 1]],
    backtraceMatrix: [[0, 2, 2, 2], [1, 0, 2, 2], [1, 1, 3, 0]],
  });
  // One token each, different: Levenshtein substitutes (3); sorvik ties the
  // substitution with insertion and deletion (13), except against a delimiter (7).
  assert.deepEqual(levenshtein('a', 'b', true).backtraceMatrix, [[0, 2], [1, 3]]);
  assert.deepEqual(sorvik('a', 'b', true).backtraceMatrix, [[0, 2], [1, 13]]);
  assert.deepEqual(sorvik('<', '>', true), { scoreMatrix: [[0, 1], [1, 2]], backtraceMatrix: [[0, 2], [1, 7]] });
  assert.deepEqual(sorvik(['<<'], ['a'], true).backtraceMatrix, [[0, 2], [1, 13]]);
  assert.deepEqual(sorvik(['< '], ['a'], true).backtraceMatrix, [[0, 2], [1, 13]]);
  assert.equal(levenshtein('xy', 'yx', true).backtraceMatrix[2][2], 13);
  assert.equal(sorvik('x', 'xx', true).backtraceMatrix[2][1], 4);
  assert.equal(levenshtein('xx', 'x', true).backtraceMatrix[1][2], 5);
});

test('Unicode: tokens are code points of strings, whole items of arrays', async (t) => {
  for (const [name, fn] of MODELS) {
    await t.test(name, () => {
      // A character outside the Basic Multilingual Plane is one token.
      assert.deepEqual(fn('\u{1F600}', ''), [[0, 1]]);
      assert.deepEqual(fn('a\u{1F600}b', '\u{1F600}', true), fn(['a', '\u{1F600}', 'b'], ['\u{1F600}'], true));
      assert.deepEqual(fn('\u{1F600}', '\u{1F601}', true), fn(['x'], ['y'], true));
      // A letter and a combining accent are two tokens, and differ from the
      // precomposed letter.
      assert.deepEqual(fn('e\u0301', ''), [[0, 1, 2]]);
      assert.deepEqual(fn('\u00e9', 'e\u0301', true), fn(['\u00e9'], ['e', '\u0301'], true));
      assert.deepEqual(fn(['\u00e9'], ['e\u0301'], true), fn(['x'], ['y'], true));
      // Array items are whole tokens, empty ones included.
      assert.deepEqual(fn(['ab'], ['ab'], true), { scoreMatrix: [[0, 1], [1, 0]], backtraceMatrix: [[0, 2], [1, 0]] });
      assert.deepEqual(fn(['', 'a'], ['']), [[0, 1, 2], [1, 0, 1]]);
      assert.deepEqual(fn('ab', ['ab']), fn('ab', ['x']));
      // Letter case makes different tokens.
      assert.deepEqual(fn('A', 'a', true), fn('x', 'y', true));
    });
  }
});

test('a string equals the array of its code points', () => {
  const texts = ['', 'a', '<a b>', 'a<<b', '\u00e9t\u00e9', 'e\u0301\u{1F600}<', '\u4e2d\u6587>x', '\u{10FFFF}\u0000'];
  for (const [, fn] of MODELS) {
    for (const ref of texts) {
      for (const hyp of texts) {
        assert.deepEqual(fn(ref, hyp, true), fn(Array.from(ref), Array.from(hyp), true), `${ref} / ${hyp}`);
      }
    }
  }
});

test('matrices agree with a plain dynamic programme', () => {
  // Seeded so that a failure can be replayed.
  let seed = 0x5eed;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const alphabet = ['a', 'b', '<', '>', '\u00e9', '\u{1F600}'];
  const text = (length) => Array.from({ length }, () => alphabet[random(alphabet.length)]);
  // Small cases for ties, and a few larger ones for the conversion of big
  // matrices (non-square both ways).
  const sizes = [];
  for (let k = 0; k < 60; k++) sizes.push([random(9), random(9)]);
  sizes.push([300, 17], [17, 300], [257, 255]);
  for (const [m, n] of sizes) {
    const ref = text(m);
    const hyp = text(n);
    for (const [name, fn] of MODELS) {
      const expected = referenceDistanceMatrix(ref, hyp, name, true);
      assert.deepEqual(fn(ref.join(''), hyp.join(''), true), expected, `${name} ${m}x${n}`);
      assert.deepEqual(fn(ref, hyp), expected.scoreMatrix, `${name} ${m}x${n}`);
    }
  }
});
