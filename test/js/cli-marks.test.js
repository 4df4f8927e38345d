'use strict';

// The marks of sorvik-align's display: merged and split words apart from
// substitutions, and what differs inside a substituted pair.

const test = require('node:test');
const assert = require('node:assert/strict');

const { align, errorRates } = require('../../index');
const { displayType } = require('../../lib/cli/display-marks');
const { alignmentEvents } = require('../../lib/cli/alignment-events');
const { charDiff } = require('../../lib/cli/char-diff');
const { formatAlignment } = require('../../lib/cli/format-text');

test('split, merged and split-and-substituted words have marks of their own', () => {
  const cases = [
    // ref, hyp, the marks of the segments, then the word error counts
    ['thank you', 'thankyou', ['merge', 'merge'], [1, 1, 0]],
    ['thankyou', 'thank you', ['split'], [1, 0, 1]],
    ['she sells sea shells', 'she sells seashells', ['match', 'match', 'merge', 'merge'], [1, 1, 0]],
    ['sea shells', 'seashelss', ['merge', 'substitution'], [1, 1, 0]],
    ['thankyou very much', 'thank yuo very much', ['substitution', 'match', 'match'], [1, 0, 1]],
    ['the cat', 'the bat', ['match', 'substitution'], [1, 0, 0]],
  ];
  for (const [ref, hyp, marks, [s, d, i]] of cases) {
    const segments = align(ref, hyp);
    assert.deepEqual(segments.map(displayType), marks, `${ref} / ${hyp}`);
    // a side equal to the other is never a substitution
    for (const segment of segments) {
      if (segment.refSpan && segment.hypSpan && segment.refSpan.text.replace(/\s/gu, '') === segment.hypSpan.text.replace(/\s/gu, '')) {
        assert.notEqual(displayType(segment), 'substitution', `${ref} / ${hyp}`);
      }
    }
    const events = alignmentEvents(segments);
    assert.equal(events.merges, marks.filter((mark) => mark === 'merge').length);
    assert.equal(events.splits, marks.filter((mark) => mark === 'split').length);
    // the word error rate counts a merge as a substitution and a deletion,
    // a split as a substitution and an insertion
    const { wer } = errorRates(ref, hyp);
    assert.deepEqual([wer.substitutions, wer.deletions, wer.insertions], [s, d, i], `${ref} / ${hyp}`);
  }
  const text = formatAlignment(align('thank you', 'thankyou'), { color: false, width: 80 });
  assert.equal(text, 'REF: thank you\nHYP: thank +you\n     M     M');
});

test('what differs inside a substituted pair is picked out, hidden and look-alike characters by their codes', () => {
  const cases = [
    ["developers'", 'developers\u2019', ["developers", "'⟨U+0027⟩", ''], ['developers', '\u2019⟨U+2019⟩', '']],
    ['New', 'new', ['', 'N', 'ew'], ['', 'n', 'ew']],
    ['caf\u00e9', 'cafe\u0301', ['caf', '\u00e9⟨U+00E9⟩', ''], ['caf', 'e⟨U+0065⟩⟨U+0301⟩', '']],
    ['a\u200bb', 'ab', ['a', '⟨U+200B⟩', 'b'], ['a', '', 'b']],
    ['cat', 'dog', ['', 'cat', ''], ['', 'dog', '']],
    ['abcabc', 'abc', ['abc', 'abc', ''], ['abc', '', '']],
  ];
  for (const [a, b, wantA, wantB] of cases) {
    const diff = charDiff(a, b);
    assert.deepEqual([diff.prefix, diff.a, diff.suffix], wantA, `${a} / ${b}`);
    assert.deepEqual([diff.prefix, diff.b, diff.suffix], wantB, `${a} / ${b}`);
  }
  assert.equal(charDiff("it's", 'it\u2019s').codes, 'U+0027 / U+2019');
  // the terminal underlines the middle, with colour only
  const coloured = formatAlignment(align('the cat', 'the cut'), { color: true, width: 80 });
  assert.ok(coloured.includes('\u001b[4;33ma\u001b[0m'), JSON.stringify(coloured));
});
