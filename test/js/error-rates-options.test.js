'use strict';

// errorRates and corpusErrorRates beyond the counts: token arrays,
// normalisation, grapheme clusters, the information measures, the word
// alignment chunks, corpus totals and the argument checks.

const test = require('node:test');
const assert = require('node:assert/strict');

const { errorRates, corpusErrorRates } = require('../..');

const counts = (level) => [level.hits, level.substitutions, level.deletions, level.insertions, level.referenceLength, level.hypothesisLength];

test('normalisation, each step alone and in order, and the record of it', () => {
  const none = { unicode: null, lowercase: false, removePunctuation: false, transform: false };
  const cases = [
    // [ref, hyp, normalize, word counts H S D I N1 N2, applied]
    ['The Cat', 'the cat', undefined, [0, 2, 0, 0, 2, 2], none],
    ['The Cat', 'the cat', { lowercase: true }, [2, 0, 0, 0, 2, 2], { ...none, lowercase: true }],
    // Unicode punctuation: the guillemets, the inverted question mark, the dash
    ['«¿Sí?» — dijo', 'sí dijo', { removePunctuation: true, lowercase: true }, [2, 0, 0, 0, 2, 2],
      { ...none, lowercase: true, removePunctuation: true }],
    ['caf\u00e9', 'cafe\u0301', { unicode: 'NFC' }, [1, 0, 0, 0, 1, 1], { ...none, unicode: 'NFC' }],
    ['\ufb01le', 'file', { unicode: 'NFC' }, [0, 1, 0, 0, 1, 1], { ...none, unicode: 'NFC' }],
    ['\ufb01le', 'file', { unicode: 'NFKC' }, [1, 0, 0, 0, 1, 1], { ...none, unicode: 'NFKC' }],
    // the transform runs last: it sees the lower-cased text
    ['A-B', 'a b', { lowercase: true, transform: (text) => text.replace(/-/g, ' ') }, [2, 0, 0, 0, 2, 2],
      { ...none, lowercase: true, transform: true }],
  ];
  for (const [ref, hyp, normalize, words, applied] of cases) {
    const result = errorRates(ref, hyp, normalize === undefined ? undefined : { normalize });
    assert.deepEqual(counts(result.wer), words, `${ref} / ${hyp}`);
    assert.deepEqual(result.normalization, applied);
  }
  // token arrays: each token normalised, tokens left empty dropped
  const tokens = errorRates(['Hello', ',', 'World'], ['hello', 'world', '!'], { normalize: { lowercase: true, removePunctuation: true } });
  assert.deepEqual(counts(tokens.wer), [2, 0, 0, 0, 2, 2]);
  assert.deepEqual(counts(tokens.cer), [11, 0, 0, 0, 11, 11]);
  // a token that holds white space stays one word; the characters still
  // join the words by single spaces
  const spaced = errorRates(['new york', 'city'], ['new', 'york', 'city']);
  assert.deepEqual(counts(spaced.wer), [1, 1, 0, 1, 2, 3]);
  assert.deepEqual(counts(spaced.cer), [13, 0, 0, 0, 13, 13]);
});

test('character units: code points or grapheme clusters', () => {
  // é as e + combining acute, against e: one deletion of a code point, one
  // substitution of a cluster
  assert.deepEqual(counts(errorRates('e\u0301a', 'ea').cer), [2, 0, 1, 0, 3, 2]);
  assert.deepEqual(counts(errorRates('e\u0301a', 'ea', { characters: 'graphemes' }).cer), [1, 1, 0, 0, 2, 2]);
  // a family emoji is one cluster of five code points
  const family = '\u{1f468}\u200d\u{1f469}\u200d\u{1f467}';
  assert.deepEqual(counts(errorRates(`${family} x`, 'x', { characters: 'graphemes' }).cer), [1, 0, 2, 0, 3, 1]);
  assert.deepEqual(counts(errorRates(`${family} x`, 'x').cer), [1, 0, 6, 0, 7, 1]);
  // lone surrogates are refused: read as UTF-8 they would all become U+FFFD,
  // and two different texts would score as equal
  const lone = [
    [() => errorRates('a\ud800', 'a\udc00'), /errorRates: ref must be well-formed text, .*U\+D800 at index 1/],
    [() => errorRates('a b', ['a', 'b\udc00']), /errorRates: hyp\[1\] must be well-formed text, .*U\+DC00 at index 1/],
    [() => corpusErrorRates(['a', 'x\ud801'], ['a', 'x']), /corpusErrorRates: refs\[1\] must be well-formed text/],
  ];
  for (const [call, message] of lone) assert.throws(call, (error) => error instanceof RangeError && message.test(error.message));
});

test('match error rate and word information lost and preserved', () => {
  // H 4, S 1, D 1, I 0: N1 6, N2 5
  const r = errorRates('the cat sat on the mat', 'the bat sat on mat');
  assert.equal(r.mer, 2 / 6);
  assert.equal(r.wip, (4 / 6) * (4 / 5));
  assert.equal(r.wil, 1 - (4 / 6) * (4 / 5));
  const measures = (ref, hyp) => {
    const { mer, wil, wip } = errorRates(ref, hyp);
    return [mer, wil, wip];
  };
  assert.deepEqual(measures('', ''), [0, 0, 1]);
  assert.deepEqual(measures('a b', 'a b'), [0, 0, 1]);
  assert.deepEqual(measures('', 'a'), [1, 1, 0]);
  assert.deepEqual(measures('a', ''), [1, 1, 0]);
  assert.deepEqual(measures('a', 'b'), [1, 1, 0]);
});

test('alignment chunks cover both texts and agree with the counts', () => {
  assert.deepEqual(errorRates('hello world', 'hello there world', { alignment: true }).alignment, [
    { type: 'equal', refStart: 0, refEnd: 1, hypStart: 0, hypEnd: 1 },
    { type: 'insert', refStart: 1, refEnd: 1, hypStart: 1, hypEnd: 2 },
    { type: 'equal', refStart: 1, refEnd: 2, hypStart: 2, hypEnd: 3 },
  ]);
  assert.deepEqual(errorRates('', '', { alignment: true }).alignment, []);
  assert.deepEqual(errorRates('a b', '', { alignment: true }).alignment, [
    { type: 'delete', refStart: 0, refEnd: 2, hypStart: 0, hypEnd: 0 },
  ]);
  assert.equal(errorRates('a', 'b').alignment, undefined);
  // random pairs: chunks tile both word sequences, equal chunks hold equal
  // words, and the chunk sizes add up to the counts
  let state = 5;
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const word = () => 'abcde'[Math.floor(random() * 5)];
  for (let round = 0; round < 200; round += 1) {
    const ref = Array.from({ length: Math.floor(random() * 30) }, word);
    const hyp = Array.from({ length: Math.floor(random() * 30) }, word);
    const { wer, alignment } = errorRates(ref, hyp, { alignment: true });
    const sizes = { equal: 0, substitute: 0, delete: 0, insert: 0 };
    let refAt = 0;
    let hypAt = 0;
    for (const chunk of alignment) {
      assert.deepEqual([chunk.refStart, chunk.hypStart], [refAt, hypAt]);
      const refSize = chunk.refEnd - chunk.refStart;
      const hypSize = chunk.hypEnd - chunk.hypStart;
      if (chunk.type === 'equal' || chunk.type === 'substitute') assert.equal(refSize, hypSize);
      if (chunk.type === 'equal') assert.deepEqual(ref.slice(chunk.refStart, chunk.refEnd), hyp.slice(chunk.hypStart, chunk.hypEnd));
      if (chunk.type === 'delete') assert.equal(hypSize, 0);
      if (chunk.type === 'insert') assert.equal(refSize, 0);
      sizes[chunk.type] += Math.max(refSize, hypSize);
      refAt = chunk.refEnd;
      hypAt = chunk.hypEnd;
    }
    assert.deepEqual([refAt, hypAt], [ref.length, hyp.length]);
    assert.deepEqual([sizes.equal, sizes.substitute, sizes.delete, sizes.insert], [wer.hits, wer.substitutions, wer.deletions, wer.insertions]);
  }
});

test('corpusErrorRates: totals from summed counts, and each pair', () => {
  const refs = ['a b c d', 'x'];
  const hyps = ['a b c d', 'y'];
  const corpus = corpusErrorRates(refs, hyps, { alignment: true });
  // one error in five words (0.2), not the mean of 0 and 1
  assert.equal(corpus.wer.rate, 0.2);
  assert.deepEqual(counts(corpus.wer), [4, 1, 0, 0, 5, 5]);
  assert.deepEqual(counts(corpus.cer), [7, 1, 0, 0, 8, 8]);
  assert.equal(corpus.mer, 1 / 5);
  assert.deepEqual(corpus.pairs, refs.map((ref, k) => errorRates(ref, hyps[k], { alignment: true })));
  assert.deepEqual(counts(corpusErrorRates([], []).wer), [0, 0, 0, 0, 0, 0]);
  assert.equal(corpusErrorRates(['', ''], ['a', '']).wer.rate, Infinity);
});

test('argument checks name the function, the argument and the value', () => {
  const cases = [
    [() => errorRates(1, 'a'), TypeError, 'errorRates: ref must be a string or an array of strings, got number 1'],
    [() => errorRates('a', ['b', 2]), TypeError, 'errorRates: hyp[1] must be a string, got number 2'],
    [() => errorRates('a', 'b', { alignments: true }), TypeError, /^errorRates: unknown option "alignments" in options/],
    [() => errorRates('a', 'b', null), TypeError, 'errorRates: options must be an object, got null'],
    [() => errorRates('a', 'b', { alignment: 1 }), TypeError, 'errorRates: options.alignment must be a boolean, got number 1'],
    [() => errorRates('a', 'b', { characters: 'bytes' }), RangeError, /^errorRates: options.characters must be one of "codePoints", "graphemes", got the string "bytes"/],
    [() => errorRates('a', 'b', { normalize: { unicode: 'NFD' } }), RangeError, /options.normalize.unicode must be one of "NFC", "NFKC"/],
    [() => errorRates('a', 'b', { normalize: { lower: true } }), TypeError, /unknown option "lower" in options.normalize/],
    [() => errorRates('a', 'b', { normalize: { transform: 'x' } }), TypeError, /options.normalize.transform must be a function/],
    [() => errorRates('a', 'b', { normalize: { transform: () => 1 } }), TypeError, 'errorRates: options.normalize.transform must return a string, got number 1'],
    [() => corpusErrorRates('a', []), TypeError, 'corpusErrorRates: refs must be an array, got the string "a"'],
    [() => corpusErrorRates(['a'], []), RangeError, 'corpusErrorRates: hyps must be an array of the length of refs (1), got an array of length 0'],
    [() => corpusErrorRates(['a', 'b', null], ['a', 'b', 'c']), TypeError, 'corpusErrorRates: refs[2] must be a string or an array of strings, got null'],
    [() => corpusErrorRates(['a'], [['b', {}]]), TypeError, 'corpusErrorRates: hyps[0][1] must be a string, got an object'],
  ];
  for (const [call, type, message] of cases) assert.throws(call, { name: type.name, message });
});

test('hostile values: getters are read once, a throwing transform ends the call', () => {
  let reads = 0;
  const tokens = ['a', 'b'];
  Object.defineProperty(tokens, 1, { get: () => { reads += 1; return reads === 1 ? 'b' : 1; }, enumerable: true });
  assert.deepEqual(counts(errorRates(tokens, 'a b').wer), [2, 0, 0, 0, 2, 2]);
  assert.equal(reads, 1);
  let optionReads = 0;
  const options = { get alignment() { optionReads += 1; return true; } };
  assert.equal(errorRates('a', 'a', options).alignment.length, 1);
  assert.equal(optionReads, 1);
  assert.throws(() => errorRates('a', 'b', { normalize: { transform: () => { throw new Error('caller'); } } }), { message: 'caller' });
});
