'use strict';

// Text output of sorvik-align: the alignment as three lines of columns (the
// reference, the hypothesis, a marker per segment), wrapped to the output
// width, and the error rates. Colour is optional: without it the markers S, I
// and D and the "*" fill of an empty side carry the whole information, and a
// fourth line of carets, under the blocks that need it, points at what
// differs inside a substituted pair (which colour underlines).
// Control characters of the texts are shown as visible stand-ins, never
// written raw to the terminal.

const { visible } = require('./visible-text');
const { eventsDiffer, eventCounts } = require('./alignment-events');
const { displayType, MARKS } = require('./display-marks');
const { charDiff } = require('./char-diff');

// merges and splits in cyan, apart from the substitutions' yellow
const COLOURS = { match: null, substitution: '33', insertion: '32', deletion: '31', merge: '36', split: '36' };
const LABEL_WIDTH = 5;

const ZERO_WIDTH = /[\p{M}\p{Cf}]/u;
// East Asian wide and full-width ranges, and the emoji planes: two columns
// on a terminal.
const WIDE = /[\u1100-\u115F\u2E80-\u303E\u3041-\u33FF\u3400-\u4DBF\u4E00-\u9FFF\uA000-\uA4CF\uAC00-\uD7A3\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6\u{1F300}-\u{1F64F}\u{1F900}-\u{1F9FF}\u{20000}-\u{3FFFD}]/u;

/** Columns that a text takes on a terminal (an estimate: no font is known). */
function displayWidth(text) {
  let width = 0;
  for (const char of text) {
    if (ZERO_WIDTH.test(char)) continue;
    width += WIDE.test(char) ? 2 : 1;
  }
  return width;
}

function paint(text, code, color) {
  return color && code && text !== '' ? `\u001b[${code}m${text}\u001b[0m` : text;
}

// The rest of a word that an earlier segment began starts with "+", so that
// "thankyou" met by "thank you" reads "thank +you" and not as two words.
const CONTINUATION = '+';

function continues(words, previousWords) {
  return words.length > 0 && previousWords.length > 0 && words[0].index === previousWords[previousWords.length - 1].index;
}

function column(segment, previous) {
  // white space inside a span (a merged pair of words) shows as one space
  const show = (span, words, previousWords) => {
    if (!span) return '';
    const text = visible(span.text.replace(/\s+/gu, ' '));
    return continues(words, previousWords) ? CONTINUATION + text : text;
  };
  let ref = show(segment.refSpan, segment.refWords, previous ? previous.refWords : []);
  let hyp = show(segment.hypSpan, segment.hypWords, previous ? previous.hypWords : []);
  const type = displayType(segment);
  let diff = null;
  if (type === 'substitution' && ref !== '' && hyp !== '') {
    // what differs inside the pair, hidden and look-alike characters by their codes
    const parts = charDiff(ref, hyp);
    diff = { ref: [parts.prefix, parts.a, parts.suffix], hyp: [parts.prefix, parts.b, parts.suffix], codes: parts.codes };
    ref = diff.ref.join('');
    hyp = diff.hyp.join('');
  }
  const width = Math.max(displayWidth(ref), displayWidth(hyp), 1);
  return { type, ref, hyp, width, diff };
}

/**
 * One column per segment: its type as shown (display-marks.js) and the text shown for each side (white
 * space as one space, control characters visible, "+" before the rest of a
 * word that an earlier segment began; "" for an empty side); for a
 * substitution, `diff` holds each side as [common start, differing middle,
 * common end] (char-diff.js) and the codes of the middles.
 */
function segmentColumns(segments) {
  return segments.map((segment, index) => column(segment, segments[index - 1]));
}

// Whether a substituted pair differs in part only: the middle is picked out
// only then (a pair differing throughout is the substitution mark alone).
function differsInPart(diff) {
  return diff !== null && (diff.ref[0] !== '' || diff.ref[2] !== '');
}

// With colour, the differing middle of a substituted pair is underlined.
function cell(text, width, code, color, parts) {
  const shown = text === '' ? '*'.repeat(width) : text;
  const underlined = parts && color && parts[1] !== '' && (parts[0] !== '' || parts[2] !== '');
  const painted = underlined
    ? [paint(parts[0], code, color), paint(parts[1], `4;${code}`, color), paint(parts[2], code, color)].join('')
    : paint(shown, code, color);
  return painted + ' '.repeat(width - displayWidth(shown));
}

// Without colour, carets under the differing middle of a pair that differs
// in part: from the end of the common beginning, as wide as the wider of the
// two middles (both start at the same column, the beginning being common to
// both sides).
function carets(col) {
  if (!differsInPart(col.diff)) return ' ';
  const [prefix, middleRef] = col.diff.ref;
  return ' '.repeat(displayWidth(prefix)) + '^'.repeat(Math.max(displayWidth(middleRef), displayWidth(col.diff.hyp[1]), 1));
}

function renderBlock(columns, color) {
  const line = (label, pick, side) =>
    (label + columns.map((col) => cell(pick(col), col.width, COLOURS[col.type], color, col.diff && col.diff[side])).join(' ')).trimEnd();
  const lines = [
    line('REF: ', (col) => col.ref, 'ref'),
    line('HYP: ', (col) => col.hyp, 'hyp'),
    line(' '.repeat(LABEL_WIDTH), (col) => (col.type === 'match' ? ' ' : MARKS[col.type])),
  ];
  if (!color && columns.some((col) => differsInPart(col.diff))) lines.push(line(' '.repeat(LABEL_WIDTH), carets));
  return lines.join('\n');
}

/**
 * @param {import('../segments').Segment[]} segments
 * @param {{ color: boolean, width: number }} options width: the line length to wrap at
 */
function formatAlignment(segments, { color, width }) {
  if (segments.length === 0) return 'REF:\nHYP:';
  const blocks = [];
  let block = [];
  let used = LABEL_WIDTH;
  for (const col of segmentColumns(segments)) {
    if (block.length > 0 && used + col.width > width) {
      blocks.push(block);
      block = [];
      used = LABEL_WIDTH;
    }
    block.push(col);
    used += col.width + 1;
  }
  blocks.push(block);
  return blocks.map((columns) => renderBlock(columns, color)).join('\n\n');
}

/**
 * Breaks a line longer than `width` columns at spaces; continuation lines
 * are indented by two spaces. A word longer than the width stays whole.
 */
function wrapLine(text, width) {
  if (displayWidth(text) <= width) return text;
  const lines = [];
  let current = '';
  for (const word of text.split(' ')) {
    const candidate = current === '' ? word : `${current} ${word}`;
    if (current !== '' && current.trim() !== '' && displayWidth(candidate) > width) {
      lines.push(current);
      current = `  ${word}`;
    } else {
      current = candidate;
    }
  }
  lines.push(current);
  return lines.join('\n');
}

function percent(rate) {
  return rate === Infinity ? 'n/a (empty reference)' : `${(rate * 100).toFixed(2)}%`;
}

function counts(rates, unit) {
  return `S ${rates.substitutions}, D ${rates.deletions}, I ${rates.insertions}, N ${rates.referenceLength} ${unit}`;
}

/**
 * The error rates, labelled as the standard rates (word-level and
 * character-level edit distance, comparable with other scoring tools), and,
 * when the displayed alignment's own segments count otherwise, those too,
 * named as the alignment's.
 * @param {{ wer, cer }} rates as errorRates gives them
 * @param {{ substitutions: number, deletions: number, insertions: number, merges: number, splits: number }} [events] of the alignment shown
 * @param {number} [width] columns to wrap at
 */
function formatRates(rates, events, width = Infinity) {
  const lines = [
    `WER ${percent(rates.wer.rate)} word-level edit distance (${counts(rates.wer, 'words')})`,
    `CER ${percent(rates.cer.rate)} character-level edit distance (${counts(rates.cer, 'characters')})`,
  ];
  if (events && eventsDiffer(events, rates.wer)) {
    lines.push(
      `alignment shown: ${eventCounts(events)} segments ` +
        '(the marks above, M merged and P split words; not the edit distance)',
    );
  }
  return lines.map((line) => wrapLine(line, width)).join('\n');
}

module.exports = { formatAlignment, formatRates, segmentColumns, percent, displayWidth, wrapLine };
