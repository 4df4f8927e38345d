// Typed usage of the test-set scoring's declarations; the wrong usages must fail.

import sorvik = require('../../index.js');

const records: sorvik.TranscriptRecord[] = sorvik.readTranscripts('a b (s-1)\n', 'trn');
const hyps = sorvik.readTranscripts('{"id": 1, "ref": "a", "hyp": "b"}\n', 'jsonl', { side: 'hyp' });
const paired = sorvik.pairTranscripts(records, hyps, { missing: 'delete' });
const firstId: string = paired.pairs[0].id;
const problemLine: number = paired.problems.length > 0 ? paired.problems[0].line : 0;
const compared = sorvik.compareSystems(['a b'], ['a'], ['a b'], { bootstrap: 100, seed: 3, normalize: { lowercase: true }, tokenizer: 'segmenter', locale: 'ja' });
const p: number = compared.signTest.pValue + compared.matchedPairs.pValue;
const s: number = compared.systems[1].sentenceErrorRate;
const words = sorvik.errorRates('私は東京', '私は京都', { tokenizer: 'segmenter', locale: 'ja' }).wer.referenceLength;

// @ts-expect-error the formats are lines, trn, kaldi and jsonl
sorvik.readTranscripts('a', 'ctm');
// @ts-expect-error missing is report or delete
sorvik.pairTranscripts(records, hyps, { missing: 'ignore' });
// @ts-expect-error the tokenizer is whitespace or segmenter
sorvik.errorRates('a', 'b', { tokenizer: 'icu' });
// @ts-expect-error the texts are strings
sorvik.compareSystems([1], ['a'], ['b']);

export { firstId, problemLine, p, s, words };
