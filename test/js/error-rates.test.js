'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { errorRates } = require('../../lib/error-rates');

const counts = (rates) => [rates.substitutions, rates.deletions, rates.insertions, rates.referenceLength];

test('errorRates counts word and character edits against the reference length', () => {
  const cases = [
    // [ref, hyp, word S D I N, character S D I N]
    ['the cat sat on the mat', 'the bat sat on mat', [1, 1, 0, 6], [1, 4, 0, 22]],
    ['hello world', 'hello there world', [0, 0, 1, 2], [0, 0, 6, 11]],
    ['a b c', 'a b c', [0, 0, 0, 3], [0, 0, 0, 5]],
    ['a b c', 'x y z', [3, 0, 0, 3], [3, 0, 0, 5]],
    // white space runs and ends count as one space or none
    ['  a \t b ', 'a b', [0, 0, 0, 2], [0, 0, 0, 3]],
    // a merge of two words: one substitution and one deletion of words, one
    // deletion (the space) of characters
    ['thank you', 'thankyou', [1, 1, 0, 2], [0, 1, 0, 9]],
    // code points, not UTF-16 units: one character outside the BMP differs
    ['𝔸𝔹 mир', '𝔸𝔸 mир', [1, 0, 0, 2], [1, 0, 0, 6]],
    ['é', 'e\u0301', [1, 0, 0, 1], [1, 0, 1, 1]],
  ];
  for (const [ref, hyp, words, chars] of cases) {
    const { wer, cer } = errorRates(ref, hyp);
    assert.deepEqual(counts(wer), words, `words of ${ref} / ${hyp}`);
    assert.deepEqual(counts(cer), chars, `characters of ${ref} / ${hyp}`);
    assert.equal(wer.rate, (words[0] + words[1] + words[2]) / words[3]);
    assert.equal(cer.rate, (chars[0] + chars[1] + chars[2]) / chars[3]);
  }
});

test('errorRates breaks ties in the order match, substitution, deletion, insertion', () => {
  // Each case is a tie in the last cell; the other choice would give the
  // counts in the comment.
  // "a b" / "b c": substitute "b" by "c" before inserting "c" (0 1 1)
  assert.deepEqual(counts(errorRates('a b', 'b c').wer), [2, 0, 0, 2]);
  // "b c" / "a b": substitute "c" by "b" before deleting "c" (0 1 1)
  assert.deepEqual(counts(errorRates('b c', 'a b').wer), [2, 0, 0, 2]);
  // "a" / "b a": match "a" before inserting "a", which would leave a
  // substitution of "a" by "b" (1 0 1)
  assert.deepEqual(counts(errorRates('a', 'b a').wer), [0, 0, 1, 1]);
  // "a b" / "b": match "b" before deleting it (1 1 0)
  assert.deepEqual(counts(errorRates('a b', 'b').wer), [0, 1, 0, 2]);
});

test('errorRates with an empty side', () => {
  const bothEmpty = errorRates('', ' ');
  assert.deepEqual([bothEmpty.wer.rate, ...counts(bothEmpty.wer)], [0, 0, 0, 0, 0]);
  assert.deepEqual([bothEmpty.cer.rate, ...counts(bothEmpty.cer)], [0, 0, 0, 0, 0]);
  const noReference = errorRates('', 'a bc');
  assert.deepEqual([noReference.wer.rate, ...counts(noReference.wer)], [Infinity, 0, 0, 2, 0]);
  assert.deepEqual([noReference.cer.rate, ...counts(noReference.cer)], [Infinity, 0, 0, 4, 0]);
  const noHypothesis = errorRates('a bc', '');
  assert.deepEqual([noHypothesis.wer.rate, ...counts(noHypothesis.wer)], [1, 0, 2, 0, 2]);
  assert.deepEqual([noHypothesis.cer.rate, ...counts(noHypothesis.cer)], [1, 0, 4, 0, 4]);
});

test('errorRates scores texts of any length', () => {
  // Far beyond the size of the old full matrices: 40,000 words a side.
  const ref = 'a b c d e f g h '.repeat(5000);
  const hyp = ref.replace(/c d /g, 'c x d ');
  const { wer, cer } = errorRates(ref, hyp);
  assert.deepEqual(counts(wer), [0, 0, 5000, 40000]);
  assert.deepEqual(counts(cer), [0, 0, 10000, 79999]);
  assert.throws(() => errorRates('a', 1), TypeError);
});

test('corpusErrorRates: a transform that shrinks or grows the arrays while they are read', () => {
  const { corpusErrorRates } = require('../..');
  const refs = ['a b', 'c d', 'e f'];
  const hyps = ['a b', 'c x', 'e f'];
  const shrinking = { normalize: { transform: (text) => ((refs.length = 1), text) } };
  assert.throws(() => corpusErrorRates(refs, hyps, shrinking), {
    name: 'TypeError',
    message: 'corpusErrorRates: refs[1] must be a string or an array of strings, got undefined',
  });
  // Pairs added meanwhile are not counted: the corpus is the one checked.
  const grownRefs = ['a b'];
  const grownHyps = ['a c'];
  const growing = { normalize: { transform: (text) => (grownRefs.push('x'), grownHyps.push('y'), text) } };
  const result = corpusErrorRates(grownRefs, grownHyps, growing);
  assert.strictEqual(result.pairs.length, 1);
  assert.strictEqual(result.wer.substitutions, 1);
});
