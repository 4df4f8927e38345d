// Typed usage of the error rates' declarations; the wrong usages must fail.

import sorvik = require('../../index.js');

const rates: sorvik.ErrorRates = sorvik.errorRates('a b', ['a', 'c']);
const counts: number = rates.wer.hits + rates.cer.hypothesisLength + rates.mer + rates.wil + rates.wip;
const applied: 'NFC' | 'NFKC' | null = rates.normalization.unicode;
const aligned = sorvik.errorRates('a b', 'a c', {
  alignment: true,
  characters: 'graphemes',
  normalize: { unicode: 'NFKC', lowercase: true, removePunctuation: true, transform: (text) => text.trim() },
});
const chunk: sorvik.AlignmentChunk = aligned.alignment[0];
const kind: 'equal' | 'substitute' | 'delete' | 'insert' = chunk.type;
const corpus = sorvik.corpusErrorRates(['a', ['b']], ['a', 'c'], { alignment: true });
const pairChunks: sorvik.AlignmentChunk[] = corpus.pairs[0].alignment;
const total: number = corpus.wer.rate;

// @ts-expect-error without alignment: true there are no chunks
sorvik.errorRates('a', 'b').alignment;
// @ts-expect-error the character units are code points or graphemes
sorvik.errorRates('a', 'b', { characters: 'bytes' });
// @ts-expect-error only NFC and NFKC
sorvik.errorRates('a', 'b', { normalize: { unicode: 'NFD' } });
// @ts-expect-error tokens are strings
sorvik.errorRates([1], 'b');
// @ts-expect-error a corpus is two arrays of texts
sorvik.corpusErrorRates('a', 'b');

export { counts, applied, kind, pairChunks, total };
