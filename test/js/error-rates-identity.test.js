'use strict';

// The native error rates against the package's first implementation (full
// JavaScript matrices, kept in test/reference/) on seeded random pairs: every
// count identical, from strings and from token arrays.

const test = require('node:test');
const assert = require('node:assert/strict');

const { errorRates } = require('../../lib/error-rates');
const matrixErrorRates = require('../reference/matrix-error-rates').errorRates;
const { splitWords } = require('../../lib/words');
const { wellFormed } = require('../../lib/text-normalization');
const { internAll, codePointsOf } = require('../../lib/token-ids');
const tools = require('../../lib/load-tools');

// The counts of a pair through the id entry point, as errorRates hands over
// token arrays whose tokens hold white space: words interned, code points of
// the words joined by single spaces.
function idPathCounts(ref, hyp) {
  const refWords = splitWords(wellFormed(ref)).words.map((word) => word.text);
  const hypWords = splitWords(wellFormed(hyp)).words.map((word) => word.text);
  const ids = new Map();
  const counts = new Float64Array(12);
  tools.scoreTokenIds(
    internAll(refWords, ids),
    internAll(hypWords, ids),
    codePointsOf(refWords.join(' ')),
    codePointsOf(hypWords.join(' ')),
    counts,
    false,
  );
  const level = (o) => [counts[o + 1], counts[o + 2], counts[o + 3], counts[o + 4]];
  return [level(0), level(6)];
}

function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// Every White_Space code point, code points that are not White_Space but
// look like it (U+180E, U+200B, U+FEFF), letters outside the Basic
// Multilingual Plane and a combining mark (lone surrogates are refused).
const WHITE_SPACE = ['\t', '\n', '\v', '\f', '\r', ' ', '\u0085', '\u00a0', '\u1680', '\u2000', '\u2001', '\u2002',
  '\u2003', '\u2004', '\u2005', '\u2006', '\u2007', '\u2008', '\u2009', '\u200a', '\u2028', '\u2029', '\u202f',
  '\u205f', '\u3000'];
const NOT_WHITE_SPACE = ['\u180e', '\u200b', '\ufeff'];
const OTHER = ['𝔸', '𝔹', '\u0301', 'é', '<'];

test('the White_Space list of this test is the property itself', () => {
  const found = [];
  for (let c = 0; c <= 0x10ffff; c += 1) {
    if (/^\p{White_Space}$/u.test(String.fromCodePoint(c))) found.push(String.fromCodePoint(c));
  }
  assert.deepEqual(found, WHITE_SPACE);
});

function randomText(random, vocabulary, length) {
  let text = '';
  for (let k = 0; k < length; k += 1) text += vocabulary[Math.floor(random() * vocabulary.length)];
  return text;
}

function edited(random, vocabulary, text, rate) {
  const units = Array.from(text);
  let out = '';
  for (const unit of units) {
    const u = random();
    if (u >= rate) out += unit;
    else if (u < rate / 3) out += vocabulary[Math.floor(random() * vocabulary.length)];
    else if (u < (2 * rate) / 3) out += unit + vocabulary[Math.floor(random() * vocabulary.length)];
  }
  return out;
}

const pick = (level) => [level.substitutions, level.deletions, level.insertions, level.referenceLength];

test('errorRates gives the counts of the full-matrix walk on random pairs', () => {
  const random = generator(13);
  const small = ['a', 'b', ' ', ' ', ...WHITE_SPACE, ...NOT_WHITE_SPACE, ...OTHER];
  const words = ['the ', 'a ', 'cat ', 'cats ', 'sat ', 'on ', 'mat ', ' ', 'x', 'y'];
  for (let round = 0; round < 1500; round += 1) {
    const vocabulary = round % 2 === 0 ? small : words;
    const length = Math.floor(random() * (round % 10 === 0 ? 400 : 40));
    const ref = randomText(random, vocabulary, length);
    const hyp = random() < 0.2 ? randomText(random, vocabulary, Math.floor(random() * 40)) : edited(random, vocabulary, ref, random() * 0.5);
    const expected = matrixErrorRates(ref, hyp);
    const got = errorRates(ref, hyp);
    const message = JSON.stringify({ ref, hyp });
    assert.deepEqual(pick(got.wer), pick(expected.wer), `words of ${message}`);
    assert.deepEqual(pick(got.cer), pick(expected.cer), `characters of ${message}`);
    assert.equal(got.wer.rate, expected.wer.rate);
    assert.equal(got.cer.rate, expected.cer.rate);
    const tokens = errorRates(
      splitWords(ref).words.map((word) => word.text),
      splitWords(hyp).words.map((word) => word.text),
    );
    assert.deepEqual([pick(tokens.wer), pick(tokens.cer)], [pick(got.wer), pick(got.cer)], `tokens of ${message}`);
    assert.deepEqual(idPathCounts(ref, hyp), [pick(expected.wer), pick(expected.cer)], `ids of ${message}`);
  }
});

test('errorRates gives the counts of the full-matrix walk on every corpus pair it accepted', () => {
  const { readCorpus, CORPUS_FILES } = require('../corpus/read-corpus');
  let compared = 0;
  for (const pair of CORPUS_FILES.flatMap(readCorpus)) {
    let expected;
    try {
      expected = matrixErrorRates(pair.ref, pair.hyp);
    } catch (error) {
      if (error instanceof RangeError) continue;
      throw error;
    }
    const got = errorRates(pair.ref, pair.hyp);
    assert.deepEqual([pick(got.wer), pick(got.cer)], [pick(expected.wer), pick(expected.cer)], `${pair.file}:${pair.line}`);
    compared += 1;
  }
  assert.ok(compared >= 500, `only ${compared} pairs compared`);
});
