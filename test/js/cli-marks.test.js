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

test('without colour a line of carets points at what differs inside a substituted pair, in display columns', () => {
  const cases = [
    // ref, hyp, the lines shown
    ["the developers' guide", 'the developers\u2019 guide', ["REF: the developers'⟨U+0027⟩ guide", 'HYP: the developers\u2019⟨U+2019⟩ guide', '         S', '                   ^^^^^^^^^']],
    // a non-breaking space separates words as a space does: nothing differs
    ['10\u00a0kg', '10 kg', ['REF: 10 kg', 'HYP: 10 kg', '']],
    ['New York', 'new York', ['REF: New York', 'HYP: new York', '     S', '     ^']],
    // precomposed against a combining accent: both by their codes
    ['caf\u00e9 au lait', 'cafe\u0301 au lait', ['REF: café⟨U+00E9⟩         au lait', 'HYP: cafe⟨U+0065⟩⟨U+0301⟩ au lait', '     S', '        ^^^^^^^^^^^^^^^^^']],
    // a combining mark in the common beginning takes no column
    ['cafe\u0301s', 'cafe\u0301x', ['REF: cafe\u0301s', 'HYP: cafe\u0301x', '     S', '         ^']],
    ['a\u200bb c', 'ab c', ['REF: a⟨U+200B⟩b c', 'HYP: ab         c', '     S', '      ^^^^^^^^']],
    // wide characters take two columns, and the columns after them stay aligned
    ['東京 is big', '東都 is bog', ['REF: 東京 is big', 'HYP: 東都 is bog', '     S       S', '       ^^     ^']],
    ['東京タワー', '東京都タワー', ['REF: 東京タワー', 'HYP: 東京都タワー', '     S', '         ^^']],
    // a pair that differs throughout has its mark alone
    ['the cat', 'the dog', ['REF: the cat', 'HYP: the dog', '         S']],
  ];
  for (const [ref, hyp, lines] of cases) {
    const segments = align(ref, hyp);
    assert.deepEqual(formatAlignment(segments, { color: false, width: 80 }).split('\n'), lines, `${ref} / ${hyp}`);
    // with colour the middle is underlined instead, and no caret line is added
    const coloured = formatAlignment(segments, { color: true, width: 80 }).replace(/\u001b\[[0-9;]*m/gu, '');
    assert.deepEqual(coloured.split('\n'), lines.slice(0, 3), `${ref} / ${hyp}`);
  }
  // each block of a wrapped alignment has its own caret line, only where needed
  const wrapped = formatAlignment(align('one two cat three cut', 'one two cut three cut'), { color: false, width: 20 });
  assert.deepEqual(wrapped.split('\n'), ['REF: one two cat', 'HYP: one two cut', '             S', '              ^', '', 'REF: three cut', 'HYP: three cut', '']);
});
