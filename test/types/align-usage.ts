// Typed usage of the word aligner's declarations; the wrong usages must fail.

import sorvik = require('../../index.js');

const segments: sorvik.AlignmentSegment[] = sorvik.align('the cat', 'the bat', { beamSize: 10 });
const first = segments[0];
const kind: 'match' | 'substitution' | 'insertion' | 'deletion' = first.type;
const refStart: number | undefined = first.refSpan?.start;
const words: string[] = first.hypWords.map((word) => word.text);
sorvik.align('a', 'b', { charType: (char) => (char === 'a' ? 1 : 2) });

const input = sorvik.prepareAlignmentInput('a', 'b');
const rows: sorvik.SegmentEndRow[] = sorvik.sorvikBeamSearch(input, 100);
const node: number = input.backtraceNodeSet[0][1];

const rates = sorvik.errorRates('a b', 'a c');
const wer: number = rates.wer.rate + rates.cer.substitutions;

// @ts-expect-error a segment has no score field
first.score;
// @ts-expect-error the beam size is a number
sorvik.align('a', 'b', { beamSize: '10' });
// @ts-expect-error the classifier returns a number
sorvik.prepareAlignmentInput('a', 'b', { charType: (char: string) => char });

export { kind, refStart, words, rows, node, wer };
