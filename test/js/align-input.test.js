'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { prepareAlignmentInput } = require('../../lib/alignment-input');
const { seededRandom } = require('../inputs/seeded-random');
const { DELIMITER_TYPE: D } = require('../../lib/char-types');
const tools = require('../../lib/load-tools');
const { markOptimalCells, markUnavoidableCells, operationsOf } = require('../reference/optimal-paths');
const { computeSorvikDistanceMatrix, computeLevenshteinDistanceMatrix } = require('../../index');


const sortPairs = (pairs) => [...pairs].sort((x, y) => x[0] - y[0] || x[1] - y[1]);

test('prepareAlignmentInput delimits words and maps positions to code-point offsets', () => {
  // "é" is one code point, "𝔸" (U+1D538) is one code point and two UTF-16 units.
  const input = prepareAlignmentInput('  é 𝔸x\t9', 'a<b');
  assert.equal(input.ref, '<é><𝔸x><9>');
  assert.equal(input.refMaxIndex, 9);
  assert.deepEqual(input.refIndexMap, [-1, 2, -1, -1, 4, 5, -1, -1, 7, -1]);
  // vowel after stripping the accent, letter outside the BMP, letter, digit;
  // the delimiters have a type of their own
  assert.deepEqual(input.refCharTypes, [D, 1, D, D, 2, 2, D, D, 3, D]);
  // A "<" inside a word stands in as a tab (white space, so in no word),
  // typed as "other" and still mapped to its own offset, so it never reads
  // as a segment mark.
  assert.equal(input.hyp, '<a\tb>');
  assert.equal(input.hypMaxIndex, 4);
  assert.deepEqual(input.hypIndexMap, [-1, 0, 1, 2, -1]);
  assert.deepEqual(input.hypCharTypes, [D, 1, 4, 2, D]);
});

test('prepareAlignmentInput takes a character classifier and checks what it returns', () => {
  const input = prepareAlignmentInput('ab', 'b', { charType: (char) => (char === 'a' ? 7 : 8) });
  assert.deepEqual(input.refCharTypes, [D, 7, 8, D]);
  assert.deepEqual(input.hypCharTypes, [D, 8, D]);
  assert.throws(() => prepareAlignmentInput('a', 'b', { charType: () => 1.5 }), TypeError);
  assert.throws(() => prepareAlignmentInput('a', 'b', { charType: 3 }), TypeError);
  assert.throws(() => prepareAlignmentInput(3, 'b'), TypeError);
});

// Worked by hand. Matches: from the sorvik matrices (rows: hypothesis
// prefixes i, columns: reference prefixes j; a cell [i][j] is the pair
// [i - 1, j - 1]). Nodes: from the word-level edit alignment, a cell (h, r)
// being the last positions consumed.
const handCases = [
  {
    // "<a>" vs "<b>": one word pair, substituted. Nodes: the two ends and the
    // diagonal of the pair ("<"/"<", "b"/"a"). Matches: [3][3] MATCH -> [2][2],
    // whose code 13 branches to [1][2], [2][1] and [1][1], all leading to
    // [1][1] and MATCH to [0][0]; only the end cell is a ">" against ">"
    // reached by MATCH alone, and no other path avoids it.
    ref: 'a',
    hyp: 'b',
    nodes: [[-1, -1], [0, 0], [1, 1], [2, 2]],
    matches: [[2, 2]],
  },
  {
    // "<a><b>" vs "<a>": "a" matches "a", then "<b>" is deleted with the
    // hypothesis at its end (2): the diagonal of the matched pair, the cells
    // between words (-1, -1), (2, 2), (2, 5), and the deleted word (2, 3),
    // (2, 4). Matches: the end [3][6] is MATCH or DELETE (code 5), so none
    // qualifies; [3][3] (">" against ">" by MATCH) is on the path that
    // deletes "<b>" last but the path that matches the final ">" goes through
    // [2][4] on the same level instead.
    ref: 'a b',
    hyp: 'a',
    nodes: [[-1, -1], [0, 0], [1, 1], [2, 2], [2, 3], [2, 4], [2, 5]],
    matches: [],
  },
  {
    // "<a><b>" vs "<a><c>": a match and a substitution, one word alignment:
    // the diagonal. Matches: [3][3] and [6][6] are the only cells of their
    // levels and no diagonal move jumps over them.
    ref: 'a b',
    hyp: 'a c',
    nodes: [[-1, -1], [0, 0], [1, 1], [2, 2], [3, 3], [4, 4], [5, 5]],
    matches: [[2, 2], [5, 5]],
  },
  {
    // "<seventy>" vs "<7>": inside the pair only the cells near the line
    // from (0, 0) to (8, 2), |h/8 - r/2| <= 3/20 + 1/4: h 0 to 3 against the
    // "<", 1 to 7 against the "7". The cells with the reference at its ">"
    // and the hypothesis inside its word are none, so an inserted rest of a
    // cut "seventy" steps off the nodes.
    ref: '7',
    hyp: 'seventy',
    nodes: [[-1, -1], [0, 0], [1, 0], [1, 1], [2, 0], [2, 1], [3, 0], [3, 1], [4, 1], [5, 1], [6, 1], [7, 1], [8, 2]],
    matches: [[8, 2]],
  },
];

test('prepareAlignmentInput gives the word-aligned nodes and unambiguous matches worked out by hand', () => {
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

// The word-aligned nodes read cell by cell: the word-level state of each
// position (words complete, inside a word or not) against the full matrices
// of the word-level edit distance, forward and backward.
function referenceWordAlignedNodes(ref, hyp) {
  const layout = (text) => {
    const words = [];
    const state = [];
    const chars = Array.from(text);
    let done = 0;
    for (let p = 0; p < chars.length; p += 1) {
      const close = chars[p] === '<' ? chars.indexOf('>', p) : -1;
      const open = close < 0 ? -1 : chars.slice(p + 1, close).indexOf('<');
      if (close >= 0 && open < 0) {
        words.push({ open: p, close, text: chars.slice(p + 1, close).join('') });
        for (let q = p; q < close; q += 1) state[q] = { done, inside: true };
        done += 1;
        state[close] = { done, inside: false };
        p = close;
      } else state[p] = { done, inside: false };
    }
    return { words, state: (p) => (p < 0 ? { done: 0, inside: false } : state[p]), length: chars.length };
  };
  const r = layout(ref);
  const h = layout(hyp);
  const n = h.words.length;
  const m = r.words.length;
  const sub = (i, j) => (h.words[i].text === r.words[j].text ? 0 : 1);
  const F = Array.from({ length: n + 1 }, (_, i) => Array.from({ length: m + 1 }, (_, j) => (i === 0 ? j : j === 0 ? i : 0)));
  for (let i = 1; i <= n; i += 1)
    for (let j = 1; j <= m; j += 1) F[i][j] = Math.min(F[i - 1][j] + 1, F[i][j - 1] + 1, F[i - 1][j - 1] + sub(i - 1, j - 1));
  const B = Array.from({ length: n + 1 }, () => new Array(m + 1).fill(0));
  for (let i = n; i >= 0; i -= 1)
    for (let j = m; j >= 0; j -= 1) {
      if (i === n && j === m) continue;
      B[i][j] = Math.min(
        i < n ? B[i + 1][j] + 1 : Infinity,
        j < m ? B[i][j + 1] + 1 : Infinity,
        i < n && j < m ? B[i + 1][j + 1] + sub(i, j) : Infinity,
      );
    }
  const T = F[n][m];
  const nodes = [];
  for (let hi = -1; hi < h.length; hi += 1)
    for (let ri = -1; ri < r.length; ri += 1) {
      const hs = h.state(hi);
      const rs = r.state(ri);
      const [i, j] = [hs.done, rs.done];
      let node = false;
      if (!hs.inside && !rs.inside) node = F[i][j] + B[i][j] === T;
      else if (hs.inside && rs.inside) {
        const a = r.words[j].close - r.words[j].open;
        const b = h.words[i].close - h.words[i].open;
        const x = (hi - h.words[i].open) / b;
        const y = (ri - r.words[j].open) / a;
        node = F[i][j] + sub(i, j) + B[i + 1][j + 1] === T && Math.abs(x - y) <= 3 / 20 + 1 / (2 * Math.min(a, b)) + 1e-9;
      } else if (hs.inside) node = F[i][j] + 1 + B[i + 1][j] === T;
      else node = F[i][j] + 1 + B[i][j + 1] === T;
      if (node) nodes.push([hi, ri]);
    }
  return nodes;
}

test('prepareAlignmentInput gives the word-aligned nodes read cell by cell, and the matches of the full JavaScript matrices', () => {
  const { referenceOptimalPairs } = require('../reference/optimal-pairs');
  let matches = 0;
  for (const [ref, hyp] of [...errorfulPairs(99, 300, 12), ...errorfulPairs(5, 10, 120)]) {
    const input = prepareAlignmentInput(ref, hyp);
    const want = referenceOptimalPairs(input.ref, input.hyp);
    assert.deepEqual(sortPairs(input.backtraceNodeSet), referenceWordAlignedNodes(input.ref, input.hyp), `nodes of ${ref} / ${hyp}`);
    // the optimal cells themselves, which the pieces of long texts are cut by
    assert.deepEqual(pairsOfFlat(tools.findOptimalCells(input.ref, input.hyp).backtraceNodes), want.backtraceNodeSet, `optimal cells of ${ref} / ${hyp}`);
    // the same pairs in the same order
    assert.deepEqual(input.unambiguousMatches, want.unambiguousMatches, `matches of ${ref} / ${hyp}`);
    matches += want.unambiguousMatches.length;
  }
  assert.ok(matches > 300);
  // texts that are not delimited words: positions outside a word lie between words
  for (const [ref, hyp] of [['a<b>c>', '<<x>'], ['<ab', '>'], ['', '<>']]) {
    assert.deepEqual(sortPairs(pairsOfFlat(tools.findWordAlignedNodes(ref, hyp))), referenceWordAlignedNodes(ref, hyp), `${ref} / ${hyp}`);
  }
});

const pairsOfFlat = (flat) => Array.from({ length: flat.length / 2 }, (_, k) => [flat[2 * k], flat[2 * k + 1]]);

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
