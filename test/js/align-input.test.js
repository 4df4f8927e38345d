'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { prepareAlignmentInput } = require('../../lib/alignment-input');
const { seededRandom } = require('./fixtures/seeded-random');
const { markOptimalCells, markUnavoidableCells, operationsOf } = require('../../lib/optimal-paths');
const { computeSorvikDistanceMatrix, computeLevenshteinDistanceMatrix } = require('../../index');


const sortPairs = (pairs) => [...pairs].sort((x, y) => x[0] - y[0] || x[1] - y[1]);

test('prepareAlignmentInput delimits words and maps positions to code-point offsets', () => {
  // "é" is one code point, "𝔸" (U+1D538) is one code point and two UTF-16 units.
  const input = prepareAlignmentInput('  é 𝔸x\t9', 'a<b');
  assert.equal(input.ref, '<é><𝔸x><9>');
  assert.equal(input.refMaxIndex, 9);
  assert.deepEqual(input.refIndexMap, [-1, 2, -1, -1, 4, 5, -1, -1, 7, -1]);
  // vowel after stripping the accent, letter outside the BMP, letter, digit
  assert.deepEqual(input.refCharTypes, [0, 1, 0, 0, 2, 2, 0, 0, 3, 0]);
  // A "<" inside a word stands in as a tab (white space, so in no word),
  // typed as "other" and still mapped to its own offset, so it never reads
  // as a segment mark.
  assert.equal(input.hyp, '<a\tb>');
  assert.equal(input.hypMaxIndex, 4);
  assert.deepEqual(input.hypIndexMap, [-1, 0, 1, 2, -1]);
  assert.deepEqual(input.hypCharTypes, [0, 1, 4, 2, 0]);
});

test('prepareAlignmentInput takes a character classifier and checks what it returns', () => {
  const input = prepareAlignmentInput('ab', 'b', { charType: (char) => (char === 'a' ? 7 : 8) });
  assert.deepEqual(input.refCharTypes, [0, 7, 8, 0]);
  assert.deepEqual(input.hypCharTypes, [0, 8, 0]);
  assert.throws(() => prepareAlignmentInput('a', 'b', { charType: () => 1.5 }), TypeError);
  assert.throws(() => prepareAlignmentInput('a', 'b', { charType: 3 }), TypeError);
  assert.throws(() => prepareAlignmentInput(3, 'b'), TypeError);
});

// Worked by hand from the sorvik matrices (rows: hypothesis prefixes i,
// columns: reference prefixes j); a cell [i][j] is the pair [i - 1, j - 1].
const handCases = [
  {
    // "<a>" vs "<b>": [3][3] MATCH -> [2][2], whose code 13 (INSERT, DELETE,
    // SUBSTITUTE) branches to [1][2], [2][1] and [1][1]; [1][2] DELETE and
    // [2][1] INSERT both lead to [1][1], then MATCH to [0][0]. Only the end
    // cell is a ">" against ">" reached by MATCH alone, and no other path
    // avoids it.
    ref: 'a',
    hyp: 'b',
    nodes: [[-1, -1], [0, 0], [0, 1], [1, 0], [1, 1], [2, 2]],
    matches: [[2, 2]],
  },
  {
    // "<a><b>" vs "<a>": the end [3][6] is MATCH or DELETE (code 5), so no
    // match qualifies; [3][3] (">" against ">" by MATCH) is on the path that
    // deletes "<b>" last but the path that matches the final ">" goes through
    // [2][4] on the same level instead.
    ref: 'a b',
    hyp: 'a',
    nodes: [[-1, -1], [0, 0], [1, 1], [1, 2], [1, 3], [1, 4], [2, 2], [2, 3], [2, 4], [2, 5]],
    matches: [],
  },
  {
    // "<a><b>" vs "<a><c>": one path up to [4][4], then [6][6] MATCH ->
    // [5][5] code 13 branching like the first case. [3][3] and [6][6] are
    // the only cells of their levels and no diagonal move jumps over them.
    ref: 'a b',
    hyp: 'a c',
    nodes: [[-1, -1], [0, 0], [1, 1], [2, 2], [3, 3], [3, 4], [4, 3], [4, 4], [5, 5]],
    matches: [[2, 2], [5, 5]],
  },
];

test('prepareAlignmentInput gives the optimal-path nodes and unambiguous matches worked out by hand', () => {
  for (const { ref, hyp, nodes, matches } of handCases) {
    const input = prepareAlignmentInput(ref, hyp);
    assert.deepEqual(sortPairs(input.backtraceNodeSet), nodes, `nodes of ${ref} / ${hyp}`);
    assert.deepEqual(sortPairs(input.unambiguousMatches), matches, `matches of ${ref} / ${hyp}`);
  }
});

test('prepareAlignmentInput of empty texts', () => {
  const both = prepareAlignmentInput('', ' \n ');
  assert.equal(both.ref, '');
  assert.equal(both.refMaxIndex, -1);
  assert.equal(both.hypMaxIndex, -1);
  assert.deepEqual(both.backtraceNodeSet, [[-1, -1]]);
  assert.deepEqual(both.unambiguousMatches, []);
  const oneSide = prepareAlignmentInput('', 'ab');
  // a single column: every cell is INSERT and on the only path
  assert.deepEqual(oneSide.backtraceNodeSet, [[-1, -1], [0, -1], [1, -1], [2, -1], [3, -1]]);
  assert.deepEqual(oneSide.unambiguousMatches, []);
});

// All optimal paths of a small backtrace matrix, listed one by one.
function enumeratePaths(backtrace) {
  const paths = [];
  const columns = backtrace[0].length;
  const stack = [[backtrace.length - 1, columns - 1, []]];
  while (stack.length > 0) {
    const [i, j, cells] = stack.pop();
    const here = [...cells, i * columns + j];
    if (i === 0 && j === 0) {
      paths.push(here);
      continue;
    }
    const operations = operationsOf(backtrace[i][j]);
    if (operations & 0b1001) stack.push([i - 1, j - 1, here]);
    if (operations & 0b0010) stack.push([i - 1, j, here]);
    if (operations & 0b0100) stack.push([i, j - 1, here]);
  }
  return paths;
}

test('the optimal and unavoidable cells agree with a listing of every optimal path', () => {
  // Seeded pseudo-random delimited texts over a small alphabet, so that ties,
  // and therefore branching paths, are frequent. The Levenshtein matrices of
  // the same texts add cells that jump over the only optimal cell of a level
  // (INSERT with SUBSTITUTE but not DELETE), which the sorvik costs rarely do.
  const random = seededRandom(12345);
  const next = () => random() * 2 ** 32;
  const randomText = () => {
    const words = [];
    for (let count = next() % 4; count > 0; count -= 1) {
      let word = '';
      for (let length = 1 + (next() % 3); length > 0; length -= 1) word += 'ab'[next() % 2];
      words.push(`<${word}>`);
    }
    return words.join('');
  };
  let jumpsOverOnlyCell = 0;
  for (let round = 0; round < 150; round += 1) {
    const ref = randomText();
    const hyp = randomText();
    for (const compute of [computeSorvikDistanceMatrix, computeLevenshteinDistanceMatrix]) {
      const { backtraceMatrix } = compute(ref, hyp, true);
      const paths = enumeratePaths(backtraceMatrix);
      const cellCount = backtraceMatrix.length * backtraceMatrix[0].length;
      const onSome = new Uint8Array(cellCount);
      const onAll = new Uint8Array(cellCount);
      for (let cell = 0; cell < cellCount; cell += 1) {
        onSome[cell] = paths.some((path) => path.includes(cell)) ? 1 : 0;
        onAll[cell] = paths.every((path) => path.includes(cell)) ? 1 : 0;
      }
      const optimal = markOptimalCells(backtraceMatrix);
      const unavoidable = markUnavoidableCells(backtraceMatrix, optimal);
      assert.deepEqual(optimal, onSome, `optimal cells of ${ref} / ${hyp} (${compute.name})`);
      assert.deepEqual(unavoidable, onAll, `unavoidable cells of ${ref} / ${hyp} (${compute.name})`);
      const columns = backtraceMatrix[0].length;
      const onlyOnLevel = (cell) =>
        optimal.every((flag, other) => !flag || other === cell || levelOf(other, columns) !== levelOf(cell, columns));
      for (let cell = 0; cell < cellCount; cell += 1) {
        if (optimal[cell] && !onAll[cell] && onlyOnLevel(cell)) jumpsOverOnlyCell += 1;
      }
    }
  }
  // the listing did exercise the case that only the jump rule decides
  assert.ok(jumpsOverOnlyCell > 0);
});

const levelOf = (cell, columns) => Math.floor(cell / columns) + (cell % columns);

// Seeded texts of words drawn from a small vocabulary with letter errors,
// so that split, merged, repeated and "<"/">"-bearing words meet.
function errorfulPairs(seed, count, maxWords) {
  const random = seededRandom(seed);
  const next = () => random() * 2 ** 32;
  const vocabulary = ['a', 'ab', 'ba', 'the', 'cat', 'sat', 'on', 'mat', 'thank', 'you', 'x<y', '>', '7', 'é', '𝔸b'];
  const pairs = [];
  for (let k = 0; k < count; k += 1) {
    const ref = [];
    for (let n = next() % (maxWords + 1); n > 0; n -= 1) ref.push(vocabulary[next() % vocabulary.length]);
    const hyp = [];
    for (const word of ref) {
      const roll = next() % 10;
      if (roll === 0) continue;
      if (roll === 1) hyp.push(vocabulary[next() % vocabulary.length]);
      if (roll === 2 && hyp.length > 0) {
        hyp[hyp.length - 1] += word;
        continue;
      }
      hyp.push(roll === 3 ? Array.from(word).slice(1).join('') || 'o' : word);
    }
    pairs.push([ref.join(' '), hyp.join(' ')]);
  }
  return pairs;
}

test('prepareAlignmentInput gives exactly the nodes and matches of the full JavaScript matrices', () => {
  const { referenceOptimalPairs } = require('./reference-optimal-pairs');
  let matches = 0;
  for (const [ref, hyp] of [...errorfulPairs(99, 300, 12), ...errorfulPairs(5, 10, 120)]) {
    const input = prepareAlignmentInput(ref, hyp);
    const want = referenceOptimalPairs(input.ref, input.hyp);
    // the same pairs in the same order
    assert.deepEqual(input.backtraceNodeSet, want.backtraceNodeSet, `nodes of ${ref} / ${hyp}`);
    assert.deepEqual(input.unambiguousMatches, want.unambiguousMatches, `matches of ${ref} / ${hyp}`);
    matches += want.unambiguousMatches.length;
  }
  assert.ok(matches > 300);
});

test('prepareAlignmentInput takes texts of any length', () => {
  // 2000 one-letter words delimit to 6000 code points, past the size at
  // which the backward scores are kept in blocks
  const long = 'a b '.repeat(1000);
  const input = prepareAlignmentInput(long, long);
  assert.equal(input.refMaxIndex, 5999);
  assert.equal(input.hypMaxIndex, 5999);
  // one optimal path, the diagonal, through every word end
  assert.equal(input.backtraceNodeSet.length, 6001);
  assert.ok(input.backtraceNodeSet.every(([h, r], k) => h === k - 1 && r === k - 1));
  assert.equal(input.unambiguousMatches.length, 2000);
  assert.deepEqual(input.unambiguousMatches[1999], [5999, 5999]);
});

module.exports = { errorfulPairs };
