'use strict';

// Turns the rows of sorvikBeamSearch ([hypothesis index, reference index,
// cost], positions in the delimited texts) into aligned segments of words.
// Row k closes segment k: it spans the hypothesis positions after row k-1's
// hypothesis index up to its own, and likewise for the reference (before the
// first row, -1 on both sides).

/**
 * @typedef {{ index: number, text: string, start: number, end: number }} Word
 * @typedef {{ start: number, end: number, text: string }} Span
 * @typedef {{ type: 'match'|'substitution'|'insertion'|'deletion', cost: number,
 *   refWords: Word[], hypWords: Word[], refSpan: Span|null, hypSpan: Span|null }} Segment
 */

const { OwnArray } = require('./own-array');

/** What one side of a segment covers: the words it touches and its span. */
function coverage(split, delimited, after, upto) {
  // Arrays of their own (own-array.js): an index setter on the program's
  // prototypes cannot take an entry.
  const words = new OwnArray();
  let count = 0;
  let lastWord;
  let first = -1;
  let last = -1;
  for (let position = after + 1; position <= upto; position += 1) {
    const offset = delimited.indexMap[position];
    if (offset < 0) continue;
    if (first < 0) first = offset;
    last = offset;
    const word = split.words[delimited.wordOfPosition[position]];
    if (count === 0 || lastWord !== word) {
      words.set(count, { ...word });
      count += 1;
      lastWord = word;
    }
  }
  if (first < 0) return { words: words.done(), span: null };
  const span = { start: first, end: last + 1, text: split.codePoints.slice(first, last + 1).join('') };
  return { words: words.done(), span };
}

function segmentType(refSpan, hypSpan, cost) {
  if (refSpan === null) return 'insertion';
  if (hypSpan === null) return 'deletion';
  return cost === 0 ? 'match' : 'substitution';
}

function checkRow(row, number, previousHyp, previousRef, hypMax, refMax) {
  const valid =
    Array.isArray(row) &&
    row.length === 3 &&
    Number.isInteger(row[0]) &&
    Number.isInteger(row[1]) &&
    typeof row[2] === 'number' &&
    row[0] >= previousHyp &&
    row[1] >= previousRef &&
    row[0] <= hypMax &&
    row[1] <= refMax;
  if (!valid) {
    throw new Error(`segment row ${number} is not a valid segment end: ${JSON.stringify(row)}`);
  }
}

/**
 * @param {number[][]} rows the result of sorvikBeamSearch
 * @param {{ refSplit, hypSplit, refDelimited, hypDelimited }} prepared from prepareAlignment
 * @returns {Segment[]}
 */
function readSegments(rows, prepared) {
  const { refSplit, hypSplit, refDelimited, hypDelimited } = prepared;
  const hypMax = hypDelimited.length - 1;
  const refMax = refDelimited.length - 1;
  const segments = new OwnArray();
  let previousHyp = -1;
  let previousRef = -1;
  for (let number = 0; number < rows.length; number += 1) {
    const row = rows[number];
    checkRow(row, number, previousHyp, previousRef, hypMax, refMax);
    const [hypIndex, refIndex, cost] = row;
    const ref = coverage(refSplit, refDelimited, previousRef, refIndex);
    const hyp = coverage(hypSplit, hypDelimited, previousHyp, hypIndex);
    if (ref.span === null && hyp.span === null) {
      throw new Error(`segment row ${number} covers no character of either text: ${JSON.stringify(row)}`);
    }
    segments.set(number, {
      type: segmentType(ref.span, hyp.span, cost),
      cost,
      refWords: ref.words,
      hypWords: hyp.words,
      refSpan: ref.span,
      hypSpan: hyp.span,
    });
    previousHyp = hypIndex;
    previousRef = refIndex;
  }
  const uncovered =
    coverage(refSplit, refDelimited, previousRef, refMax).span || coverage(hypSplit, hypDelimited, previousHyp, hypMax).span;
  if (uncovered) {
    throw new Error(
      rows.length === 0
        ? 'the beam search found no alignment; try a larger beamSize'
        : `the segment rows end before the end of the texts (last row ${JSON.stringify(rows[rows.length - 1])})`,
    );
  }
  return segments.done();
}

module.exports = { readSegments };
