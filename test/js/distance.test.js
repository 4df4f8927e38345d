'use strict';

// levenshteinDistance and levenshteinDistances: the last cell of the
// matrices without the matrices, checked against the matrix functions
// (randomized, both models, strings, arrays, astral characters and lone
// surrogates) and against fastest-levenshtein on strings that it reads the
// same way (no surrogates), plus bounds, batches that cross the native
// calls' chunks, argument errors and values that change between reads.

const test = require('node:test');
const assert = require('node:assert/strict');
const { distance: fastestDistance } = require('fastest-levenshtein');

const {
  computeLevenshteinDistanceMatrix,
  computeSorvikDistanceMatrix,
  levenshteinDistance,
  levenshteinDistances,
} = require('../..');
const { seededRandom } = require('../inputs/seeded-random');

const MATRICES = {
  levenshtein: computeLevenshteinDistanceMatrix,
  sorvik: computeSorvikDistanceMatrix,
};

function lastCell(ref, hyp, model) {
  const matrix = MATRICES[model](ref, hyp);
  const row = matrix[matrix.length - 1];
  return row[row.length - 1];
}

// Characters that reach every path: single bytes (lanes), the delimiters,
// the rest of the Basic Multilingual Plane, astral characters (two units,
// one token) and lone surrogates (one token each, read as U+FFFD, as the
// matrices read them).
const ALPHABETS = {
  bytes: ['a', 'b', 'c', '<', '>', '\u0000', '\u00ff'],
  mixed: ['a', 'b', '<', 'é', '中', '😀', '𝄞', '\ud800', '\udc00', '\ufffd'],
  bmp: ['a', 'b', 'c', 'é', '中', 'ж', '<'],
};
const WORDS = ['', 'a', 'ab', '<', '>', '<<', 'é', '😀', 'word', 'b'];

function randomText(random, alphabet, length) {
  let text = '';
  for (let i = 0; i < length; i++) text += alphabet[Math.floor(random() * alphabet.length)];
  return text;
}

function randomTokens(random, length) {
  return Array.from({ length }, () => WORDS[Math.floor(random() * WORDS.length)]);
}

// A copy with a few random edits, so that distances are small against the length.
function edited(random, text, edits, alphabet) {
  const chars = Array.from(text);
  for (let e = 0; e < edits; e++) {
    const at = Math.floor(random() * (chars.length + 1));
    const pick = alphabet[Math.floor(random() * alphabet.length)];
    const kind = random();
    if (kind < 0.33) chars.splice(at, 0, pick);
    else if (kind < 0.66) chars.splice(at, 1);
    else chars[at] = pick;
  }
  return chars.join('');
}

function randomPair(random, round) {
  const length = [0, 1, 5, 10, 40, 64, 65, 130][Math.floor(random() * 8)];
  switch (round % 4) {
    case 0:
      return [randomTokens(random, length), randomTokens(random, Math.floor(random() * 70))];
    case 1: {
      // A string against an array: the code points of "ab" are the tokens "a", "b".
      const ref = randomText(random, ALPHABETS.bytes, length);
      return [ref, Array.from(edited(random, ref, 3, ALPHABETS.bytes))];
    }
    default: {
      const alphabet = round % 4 === 2 ? ALPHABETS.mixed : ALPHABETS.bytes;
      const ref = randomText(random, alphabet, length);
      const hyp = random() < 0.5 ? edited(random, ref, Math.floor(random() * 8), alphabet) : randomText(random, alphabet, Math.floor(random() * 70));
      return [ref, hyp];
    }
  }
}

test('the distance is the last cell of the matrix under both models', () => {
  const random = seededRandom(16);
  for (let round = 0; round < 600; round++) {
    const [ref, hyp] = randomPair(random, round);
    for (const model of ['levenshtein', 'sorvik']) {
      const expected = lastCell(ref, hyp, model);
      const context = `${model} ${JSON.stringify(ref)} / ${JSON.stringify(hyp)}`;
      assert.equal(levenshteinDistance(ref, hyp, { model }), expected, context);
      assert.equal(levenshteinDistance(hyp, ref, { model }), expected, context);
      const bound = Math.floor(random() * (expected + 2));
      assert.equal(
        levenshteinDistance(ref, hyp, { model, maxDistance: bound }),
        Math.min(expected, bound + 1),
        `${context} bound ${bound}`,
      );
    }
    if (typeof ref === 'string' && typeof hyp === 'string') {
      assert.equal(levenshteinDistance(ref, hyp), lastCell(ref, hyp, 'levenshtein'));
    }
  }
});

// The distance of ref and hyp both ways and under a random bound, under
// both models, against the matrix; returns [model, distance] for each.
function checkBothModels(random, ref, hyp) {
  return ['levenshtein', 'sorvik'].map((model) => {
    const expected = lastCell(ref, hyp, model);
    const context = `${model} ${JSON.stringify(ref)} / ${JSON.stringify(hyp)}`;
    assert.equal(levenshteinDistance(ref, hyp, { model }), expected, context);
    assert.equal(levenshteinDistance(hyp, ref, { model }), expected, context);
    const bound = Math.floor(random() * (expected + 2));
    assert.equal(levenshteinDistance(ref, hyp, { model, maxDistance: bound }), Math.min(expected, bound + 1), `${context} bound ${bound}`);
    return [model, expected];
  });
}

// The short strings computed in JavaScript (up to 16 units against up to
// 64): every shorter length from 0 to 33, longer sides across 64 and up to
// past 256 units, units next to the surrogate range (kept in JavaScript) and
// surrogates (left to native code).
test('short strings: the last cell of the matrix at every length around the JavaScript path', () => {
  const random = seededRandom(3232);
  const alphabets = [
    ['a', 'b', 'c'],
    ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'],
    ['\ud7ff', '\ue000', '\uffff', '\u0000', 'a', '<'],
    ['a', 'b', '\ud800', '😀', '\udfff'],
  ];
  for (let round = 0; round < 800; round++) {
    const alphabet = alphabets[round % alphabets.length];
    const m = round % 34;
    const n = random() < 0.1 ? 250 + Math.floor(random() * 10) : m + Math.floor(random() * 60);
    const ref = randomText(random, alphabet, m);
    const hyp = random() < 0.5 ? edited(random, ref.padEnd(n, alphabet[0]), 4, alphabet) : randomText(random, alphabet, n);
    checkBothModels(random, ref, hyp);
    assert.equal(levenshteinDistance(ref, hyp), lastCell(ref, hyp, 'levenshtein'));
  }
});

// Both models both ways round, and the call without options, against the
// last cell of the matrix.
function checkShortPair(ref, hyp) {
  const context = `${JSON.stringify(ref)} / ${JSON.stringify(hyp)}`;
  for (const model of ['levenshtein', 'sorvik']) {
    const expected = lastCell(ref, hyp, model);
    assert.equal(levenshteinDistance(ref, hyp, { model }), expected, `${model} ${context}`);
    assert.equal(levenshteinDistance(hyp, ref, { model }), expected, `${model} ${context}`);
  }
  assert.equal(levenshteinDistance(ref, hyp), lastCell(ref, hyp, 'levenshtein'), context);
}

// The JavaScript path drops common UTF-16 units at both ends first: ends
// that split a surrogate pair, lone surrogates in the dropped ends, equal
// strings with surrogates, and a side emptied by the ends.
test('short strings: common ends that split surrogate pairs give the last cell', () => {
  const cases = [
    ['\ud83d\ude00', '\ud83d\ude01'], // one astral character each, sharing the high half
    ['\ud83d\ude00', '\ud83dx'], // a pair against a lone high surrogate and x
    ['a\ude00', 'b\ud83d\ude00'], // sharing the low half as a suffix
    ['\ud83d\ude00', 'x\ude00'],
    ['\ud800a', '\ud800b'], // a lone surrogate in the common prefix
    ['xa\udc00', 'xb\udc00'],
    ['\ud83d\ude00abc', '\ud83d\ude00abc'], // equal, with a pair
    ['\ud800', '\ud800'], // equal lone surrogates
    ['abc', 'abcabc'], // one side emptied by the common ends
    ['abcdef', 'abef'],
    ['kitten', 'sitting'],
    ['', 'ab\ud83d'],
    ['abab\ud83d', 'abab'],
    ['abcde', 'a\ud83d\ude00xde'], // two units or more left, the text's first a surrogate
    ['a\ufffdcde', 'a\ud800yzde'], // the text's first a lone surrogate, read as the pattern's U+FFFD
    ['a\ud83d\ude00xe', 'abcde'],
    ['ab\ude00cd', 'a\ud83d\ude00cd'], // the pattern's first left a low half
  ];
  for (const [ref, hyp] of cases) checkShortPair(ref, hyp);
});

// Strings of one length that differ in one unit, at every place of every
// length up to the JavaScript path's limit and past it (the common ends
// then meet at that unit); the unit a letter, a lone surrogate against a
// letter, or two different lone surrogates (equal tokens, distance 0); and
// equal strings at and past the limits, with and without surrogates. After
// each pair a plain pair checks that no mask of the pair was left set.
test('short strings: one differing unit at every place, and equal strings around the limits', () => {
  const replacements = [
    ['x', 'y'],
    ['x', '\ud800'],
    ['\udc00', '\ud800'],
    ['\ud83d', 'x'],
  ];
  const pairs = [];
  for (const length of [1, 2, 3, 10, 16, 17]) {
    const base = 'abcdefghijklmnopq'.slice(0, length);
    for (let at = 0; at < length; at++) {
      for (const [one, other] of replacements) {
        pairs.push([base.slice(0, at) + one + base.slice(at + 1), base.slice(0, at) + other + base.slice(at + 1)]);
      }
    }
  }
  for (const length of [16, 17, 64, 65]) {
    const plain = 'ab'.repeat(length).slice(0, length);
    pairs.push([plain, plain.slice(0)], [`${plain.slice(1)}\ud800`, `${plain.slice(1)}\ud800`]);
  }
  for (const [ref, hyp] of pairs) {
    checkShortPair(ref, hyp);
    assert.equal(levenshteinDistance('abcd', 'xbcy'), 2, `after ${JSON.stringify([ref, hyp])}`);
  }
});

// A pattern whose remaining units hold a surrogate after some masks were
// set (first, middle or last of those units), and the same pattern without
// it: the masks set before the surrogate are cleared, so the next pair
// gives its own distance.
test('short strings: masks set before a surrogate are cleared for the next pair', () => {
  const cases = [
    ['ab\ud800cdz', 'abxcdyz'],
    ['abc\ud800dz', 'abxcdyz'],
    ['abcd\ud800z', 'abxcdyz'],
    ['abcdez', 'ab\udc00cdyz'],
  ];
  for (const [ref, hyp] of cases) {
    checkShortPair(ref, hyp);
    checkShortPair(ref.replace(/[\ud800-\udfff]/g, 'q'), hyp.replace(/[\ud800-\udfff]/g, 'q'));
    checkShortPair('cdab', 'abcd');
  }
});

// Two arrays are read once each in JavaScript, their common ends dropped,
// their words interned in a table kept between calls: words with lone
// surrogates equal to their U+FFFD forms (and to each other), patterns on
// both sides of 16 tokens (JavaScript or native code), words seen in earlier
// calls, bounds.
test('word arrays: the last cell of the matrix, lone surrogates and words kept between calls', () => {
  const random = seededRandom(2323);
  const words = ['a', 'bb', '\ud800', '\udc00', '\ufffd', 'x\ud800', 'x\ufffd', '😀', '<', ''];
  for (let round = 0; round < 300; round++) {
    const vocabulary = round % 3 === 0 ? words : [...words, ...Array.from({ length: 200 }, (_, k) => `w${k}`)];
    const pick = () => vocabulary[Math.floor(random() * vocabulary.length)];
    const ref = Array.from({ length: [0, 1, 5, 15, 16, 17, 33, 64, 65, 140][round % 10] }, pick);
    const hyp = random() < 0.5 ? ref.map((word) => (random() < 0.15 ? pick() : word)) : Array.from({ length: Math.floor(random() * 80) }, pick);
    for (const [model, expected] of checkBothModels(random, ref, hyp)) {
      assert.deepEqual(Array.from(levenshteinDistances([ref, 'ab'], [hyp, ['a', 'b']], { model })), [expected, 0]);
    }
  }
});

test('short strings: a charCodeAt replaced after loading changes no distance', () => {
  const saved = Object.getOwnPropertyDescriptor(String.prototype, 'charCodeAt');
  Object.defineProperty(String.prototype, 'charCodeAt', { value: () => 97, writable: true, configurable: true });
  try {
    assert.equal(levenshteinDistance('kitten', 'sitting'), 3);
    assert.equal(levenshteinDistance('kitten', 'sitting', { model: 'sorvik' }), 5);
  } finally {
    Object.defineProperty(String.prototype, 'charCodeAt', saved);
  }
});

test('many pairs in one call give the single distances, across chunks and mixed with token arrays', () => {
  const random = seededRandom(61);
  const refs = [];
  const hyps = [];
  for (let p = 0; p < 5000; p++) {
    const [ref, hyp] = randomPair(random, p);
    refs.push(ref);
    hyps.push(hyp);
  }
  // Long strings among short ones: each side's text is cut into several
  // native calls by length as well as by count.
  for (const at of [7, 2100, 4999]) {
    refs[at] = randomText(random, ALPHABETS.mixed, 20000);
    hyps[at] = edited(random, refs[at], 30, ALPHABETS.mixed);
  }
  for (const model of ['levenshtein', 'sorvik']) {
    for (const maxDistance of [undefined, 0, 3]) {
      const options = maxDistance === undefined ? { model } : { model, maxDistance };
      const many = levenshteinDistances(refs, hyps, options);
      assert.ok(many instanceof Int32Array);
      assert.equal(many.length, refs.length);
      for (let p = 0; p < refs.length; p++) {
        assert.equal(many[p], levenshteinDistance(refs[p], hyps[p], options), `${model} ${maxDistance} pair ${p}`);
      }
    }
  }
  assert.deepEqual(levenshteinDistances([], []), new Int32Array(0));
});

// Pairs whose shorter side has up to 16 characters run sixteen at a time in
// 16-bit lanes that hold any character of the Basic Multilingual Plane; a
// batch without a surrogate anywhere is read in whole vectors, past each
// string's end into the next string, and one with a surrogate in a single
// pair is checked unit by unit.
test('many short pairs of BMP characters, with and without a surrogate in the batch, give the last cells', () => {
  const random = seededRandom(1617);
  const refs = [];
  const hyps = [];
  for (let p = 0; p < 300; p++) {
    const m = 1 + (p % 18);
    const n = [m, m + 1, 63, 64, 65][p % 5];
    refs.push(randomText(random, ALPHABETS.bmp, m));
    hyps.push(randomText(random, ALPHABETS.bmp, n));
    if (p % 2 === 1) [refs[p], hyps[p]] = [hyps[p], refs[p]];
  }
  for (const astral of [false, true]) {
    const batchRefs = astral ? [...refs.slice(0, 150), '😀a', ...refs.slice(150)] : refs;
    const batchHyps = astral ? [...hyps.slice(0, 150), 'a', ...hyps.slice(150)] : hyps;
    for (const model of ['levenshtein', 'sorvik']) {
      const many = levenshteinDistances(batchRefs, batchHyps, { model });
      for (let p = 0; p < batchRefs.length; p++) {
        assert.equal(many[p], lastCell(batchRefs[p], batchHyps[p], model), `${model} astral ${astral} pair ${p}`);
      }
    }
  }
});

test('the unit-cost distance of strings without surrogates agrees with fastest-levenshtein', () => {
  const random = seededRandom(1616);
  const refs = [];
  const hyps = [];
  for (let round = 0; round < 400; round++) {
    const alphabet = round % 2 === 0 ? ALPHABETS.bytes : ALPHABETS.bmp;
    const length = [0, 3, 31, 32, 33, 64, 65, 200, 1000][round % 9];
    const ref = randomText(random, alphabet, length);
    const hyp = round % 3 === 0 ? randomText(random, alphabet, Math.floor(random() * 1100)) : edited(random, ref, 12, alphabet);
    assert.equal(levenshteinDistance(ref, hyp), fastestDistance(ref, hyp), `${ref} / ${hyp}`);
    refs.push(ref);
    hyps.push(hyp);
  }
  assert.deepEqual(Array.from(levenshteinDistances(refs, hyps)), refs.map((ref, p) => fastestDistance(ref, hyps[p])));
});

test('long texts beyond the matrices: known distances, and the bound', () => {
  const random = seededRandom(30000);
  const ref = randomText(random, ALPHABETS.mixed, 30000);
  // Five deletions: no alignment costs less than the five tokens left over.
  const chars = Array.from(ref);
  for (const at of [29000, 20000, 15000, 100, 0]) chars.splice(at, 1);
  const hyp = chars.join('');
  for (const model of ['levenshtein', 'sorvik']) {
    assert.equal(levenshteinDistance(ref, hyp, { model }), 5);
    assert.equal(levenshteinDistance(ref, hyp, { model, maxDistance: 5 }), 5);
    assert.equal(levenshteinDistance(ref, hyp, { model, maxDistance: 4 }), 5);
    assert.equal(levenshteinDistance(ref, hyp, { model, maxDistance: 0 }), 1);
  }
  const long = randomText(random, ALPHABETS.bytes, 40000);
  const other = randomText(random, ALPHABETS.bytes, 40000);
  assert.equal(levenshteinDistance(long, other), fastestDistance(long, other));
});

test('fixed cases: delimiters, empty tokens, astral characters', () => {
  const cases = [
    ['', '', 0, 0],
    ['kitten', 'sitting', 3, 5],
    ['a<b', 'ab', 1, 1],
    ['<', '>', 1, 2],
    [['a', '<', 'b'], 'ab', 1, 1],
    [[''], [''], 0, 0],
    [[''], ['x'], 1, 2],
    ['😀', '😁', 1, 2],
    ['😀a', 'a', 1, 1],
    [['😀'], '😀', 0, 0],
    ['\ud800', '\udc00', 0, 0],
  ];
  for (const [ref, hyp, unit, sorvik] of cases) {
    assert.equal(levenshteinDistance(ref, hyp), unit, `${JSON.stringify(ref)} / ${JSON.stringify(hyp)}`);
    assert.equal(levenshteinDistance(ref, hyp, { model: 'sorvik' }), sorvik, `${JSON.stringify(ref)} / ${JSON.stringify(hyp)}`);
    assert.deepEqual(Array.from(levenshteinDistances([ref], [hyp], { model: 'sorvik' })), [sorvik]);
  }
});

test('arguments are checked, naming the function, the argument and the value', () => {
  const cases = [
    [() => levenshteinDistance(1, 'a'), TypeError, /levenshteinDistance: ref must be a string or an array of strings, got number 1/],
    [() => levenshteinDistance('a', null), TypeError, /levenshteinDistance: hyp must be a string or an array of strings, got null/],
    [() => levenshteinDistance(['a', 2], 'a'), TypeError, /levenshteinDistance: ref\[1\] must be a string, got number 2/],
    [() => levenshteinDistance('a', 'b', { model: 'hamming' }), RangeError, /options.model must be one of "levenshtein", "sorvik"/],
    [() => levenshteinDistance('a', 'b', { model: 1 }), TypeError, /options.model/],
    [() => levenshteinDistance('a', 'b', { maxDistance: -1 }), RangeError, /options.maxDistance must be a whole number from 0 to 2147483646, got number -1/],
    [() => levenshteinDistance('a', 'b', { maxDistance: 1.5 }), RangeError, /options.maxDistance/],
    [() => levenshteinDistance('a', 'b', { maxDistance: 2147483647 }), RangeError, /options.maxDistance/],
    [() => levenshteinDistance('a', 'b', { maxDistance: '2' }), TypeError, /options.maxDistance/],
    [() => levenshteinDistance('a', 'b', { bound: 2 }), TypeError, /unknown option "bound"/],
    [() => levenshteinDistance('a', 'b', null), TypeError, /levenshteinDistance: options must be an object, got null/],
    [() => levenshteinDistances('a', ['b']), TypeError, /levenshteinDistances: refs must be an array, got the string "a"/],
    [() => levenshteinDistances(['a'], undefined), TypeError, /levenshteinDistances: hyps must be an array, got undefined/],
    [() => levenshteinDistances(['a'], ['b', 'c']), RangeError, /hyps must be an array of the same length as refs \(1\)/],
    [() => levenshteinDistances(['a', 'b'], ['b', 3]), TypeError, /levenshteinDistances: hyps\[1\] must be a string or an array of strings, got number 3/],
    [() => levenshteinDistances([['a', {}]], ['b']), TypeError, /levenshteinDistances: refs\[0\]\[1\] must be a string, got an object/],
    [() => levenshteinDistances(['a'], ['b'], { model: 'x' }), RangeError, /levenshteinDistances: options.model/],
  ];
  for (const [call, type, message] of cases) {
    assert.throws(call, (error) => error instanceof type && message.test(error.message), String(call));
  }
  // The maximum bound is accepted and gives exact distances.
  assert.equal(levenshteinDistance('ab', 'ba', { maxDistance: 2147483646 }), 2);
});

test('each element is read once: a getter that changes its value, a proxy of an array, a throwing getter', () => {
  let reads = 0;
  const tokens = ['a', 'b'];
  Object.defineProperty(tokens, 1, {
    get() {
      reads += 1;
      return reads === 1 ? 'b' : 42;
    },
  });
  assert.equal(levenshteinDistance(tokens, 'ab'), 0);
  assert.equal(reads, 1);
  const later = ['a', 'b'];
  Object.defineProperty(later, 1, { get: () => 7 });
  assert.throws(() => levenshteinDistance(later, 'ab'), {
    name: 'TypeError',
    message: 'levenshteinDistance: ref[1] must be a string, got number 7',
  });
  // A proxy of an array is read like the array, by both functions.
  const proxy = new Proxy(['a', 'b'], {});
  assert.equal(levenshteinDistance(proxy, 'ac'), 1);
  assert.equal(levenshteinDistance('ac', proxy, { model: 'sorvik' }), 2);
  assert.deepEqual([...levenshteinDistances([proxy], ['ac'])], [1]);
  const throwing = ['a'];
  Object.defineProperty(throwing, 0, {
    get() {
      throw new Error('getter failed');
    },
  });
  assert.throws(() => levenshteinDistance(throwing, 'a'), /getter failed/);
  assert.throws(() => levenshteinDistances([throwing], ['a']), /getter failed/);
  // The module still works afterwards.
  assert.equal(levenshteinDistance(['a', 'b'], 'ab'), 0);
});

// Longer middles are coded through a hash of each word's length and a few
// of its units: words that all share those (one slot, the table given up for
// the table of ids), words with lone surrogates on one side only, and words
// repeated within a side.
test('word arrays: words that share a hash, lone surrogates on one side, repeated words', () => {
  const random = seededRandom(77);
  const same = Array.from({ length: 40 }, (_, k) => `a${String.fromCharCode(65 + (k % 20))}b${String.fromCharCode(97 + Math.floor(k / 20))}c`);
  const vocabularies = [
    [same, same],
    [['\ufffd', 'x\ufffd', 'y', 'z'], ['\ud800', 'x\udc00', 'y', 'z', '\ufffd']],
    [['the', 'a', 'of', 'the'], ['the', 'of', 'an']],
  ];
  for (const [refWords, hypWords] of vocabularies) {
    for (let round = 0; round < 20; round++) {
      const ref = Array.from({ length: 20 + Math.floor(random() * 60) }, () => refWords[Math.floor(random() * refWords.length)]);
      const hyp = ref.map((word) => (random() < 0.3 ? hypWords[Math.floor(random() * hypWords.length)] : word));
      checkBothModels(random, ref, hyp);
    }
  }
});

// Word arrays are read into arrays the module keeps between calls: a call
// made from a getter while they are read, setters on the prototypes' indices
// while they grow, and arrays longer than the module keeps, before and after
// short ones, all give the last cell of the matrix.
test('word arrays: nested calls from getters, prototype index setters, and long arrays then short ones', () => {
  const random = seededRandom(4242);
  const vocabulary = Array.from({ length: 300 }, (_, k) => `w${k % 150}`);
  const pick = () => vocabulary[Math.floor(random() * vocabulary.length)];
  const pairOf = (length) => {
    const ref = Array.from({ length }, pick);
    return [ref, ref.map((word) => (random() < 0.1 ? pick() : word))];
  };
  // A getter in the middle of the ref calls the function on other arrays.
  const [ref, hyp] = pairOf(200);
  const [innerRef, innerHyp] = pairOf(150);
  const inner = [];
  const watched = [...ref];
  Object.defineProperty(watched, 120, {
    get() {
      inner.push(levenshteinDistance(innerRef, innerHyp), levenshteinDistance(innerRef.slice(0, 10), innerHyp.slice(0, 12)));
      return ref[120];
    },
  });
  assert.equal(levenshteinDistance(watched, hyp), lastCell(ref, hyp, 'levenshtein'));
  assert.deepEqual(inner, [lastCell(innerRef, innerHyp, 'levenshtein'), lastCell(innerRef.slice(0, 10), innerHyp.slice(0, 12), 'levenshtein')]);
  // Setters on the indices the module's arrays grow through are never
  // called. Long pairs are checked against the same words as one character
  // each in a string (the string path), computed after the setters are gone.
  const pairs = [9000, 20, 6000, 100, 3].map(pairOf);
  const got = [];
  let setterCalls = 0;
  const indices = [5, 64, 300, 5000, 8999];
  for (const k of indices) {
    Object.defineProperty(Array.prototype, k, { set() { setterCalls++; }, get: () => 'from getter', configurable: true });
  }
  try {
    for (const [a, b] of pairs) got.push(['levenshtein', 'sorvik'].map((model) => levenshteinDistance(a, b, { model })));
  } finally {
    for (const k of indices) delete Array.prototype[k];
  }
  assert.equal(setterCalls, 0);
  const codes = new Map();
  const asText = (words) => words.map((word) => String.fromCharCode(0x4e00 + (codes.has(word) ? codes.get(word) : codes.set(word, codes.size).get(word)))).join('');
  pairs.forEach(([a, b], p) => {
    const expected = ['levenshtein', 'sorvik'].map((model) => levenshteinDistance(asText(a), asText(b), { model }));
    assert.deepEqual(got[p], expected, `pair of ${a.length} words`);
    if (a.length <= 100) assert.deepEqual(expected, [lastCell(a, b, 'levenshtein'), lastCell(a, b, 'sorvik')]);
  });
});

test('works in worker threads, each loading the tools binary for itself', async () => {
  const { Worker } = require('node:worker_threads');
  const source = `
    const { parentPort } = require('node:worker_threads');
    const { levenshteinDistance, levenshteinDistances } = require(${JSON.stringify(require.resolve('../..'))});
    parentPort.postMessage([
      levenshteinDistance('kitten', 'sitting'),
      levenshteinDistance('kitten', 'sitting', { model: 'sorvik' }),
      Array.from(levenshteinDistances(['a😀', 'flaw'], ['😀', 'lawn'])),
    ]);`;
  const results = await Promise.all(
    [0, 1, 2].map(
      () =>
        new Promise((resolve, reject) => {
          const worker = new Worker(source, { eval: true });
          worker.once('message', resolve);
          worker.once('error', reject);
        }),
    ),
  );
  for (const result of results) assert.deepEqual(result, [3, 5, [1, 2]]);
  assert.equal(levenshteinDistance('kitten', 'sitting'), 3);
});
