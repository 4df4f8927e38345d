'use strict';

// Text output of sorvik-align: the alignment as three lines of columns (the
// reference, the hypothesis, a marker per segment), wrapped to the output
// width, and the error rates. Colour is optional: without it the markers S, I
// and D and the "*" fill of an empty side carry the whole information.

const MARKERS = { match: ' ', substitution: 'S', insertion: 'I', deletion: 'D' };
const COLOURS = { match: null, substitution: '33', insertion: '32', deletion: '31' };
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
  return color && code ? `\u001b[${code}m${text}\u001b[0m` : text;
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
    const text = span.text.replace(/\s+/gu, ' ');
    return continues(words, previousWords) ? CONTINUATION + text : text;
  };
  const ref = show(segment.refSpan, segment.refWords, previous ? previous.refWords : []);
  const hyp = show(segment.hypSpan, segment.hypWords, previous ? previous.hypWords : []);
  const width = Math.max(displayWidth(ref), displayWidth(hyp), 1);
  return { type: segment.type, ref, hyp, width };
}

function cell(text, width, code, color) {
  const shown = text === '' ? '*'.repeat(width) : text;
  return paint(shown, code, color) + ' '.repeat(width - displayWidth(shown));
}

function renderBlock(columns, color) {
  const line = (label, pick) =>
    (label + columns.map((col) => cell(pick(col), col.width, COLOURS[col.type], color)).join(' ')).trimEnd();
  return [
    line('REF: ', (col) => col.ref),
    line('HYP: ', (col) => col.hyp),
    line(' '.repeat(LABEL_WIDTH), (col) => (col.type === 'match' ? ' ' : MARKERS[col.type])),
  ].join('\n');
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
  for (const col of segments.map((segment, index) => column(segment, segments[index - 1]))) {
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

function formatRate(name, unit, rates) {
  const counts = `S ${rates.substitutions}, D ${rates.deletions}, I ${rates.insertions}, N ${rates.referenceLength} ${unit}`;
  const rate = rates.rate === Infinity ? 'n/a (empty reference)' : `${(rates.rate * 100).toFixed(2)}%`;
  return `${name} ${rate} (${counts})`;
}

/** @param {{ wer, cer }} rates as errorRates gives them */
function formatRates(rates) {
  return `${formatRate('WER', 'words', rates.wer)}  ${formatRate('CER', 'characters', rates.cer)}`;
}

module.exports = { formatAlignment, formatRates, displayWidth };
