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
const { pairWordRuns } = require('./paired-word-runs');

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
 * The rows with every hypothesis word that the search split around a
 * segment that does not touch it joined into one segment: "docious" against
 * "supercalifragilisticexpialidocious" can come back as an insertion of
 * "docio", the deletion of the reference word and an insertion of "us"
 * (the search weighs a segment of one text once and one of both texts
 * twice); here it becomes one substitution. A row whose segment ends inside
 * a hypothesis word, followed by rows that consume no hypothesis character
 * (deletions), is joined with them and with the rows after them up to the
 * row that completes the word; the joined segment's cost is the sum of
 * theirs. Other rows are kept as they are (a word split between two
 * segments that both hold a part of it, as "thankyou" against "thank you",
 * stays split). The reference never stands inside a word at a segment end.
 * @param {number[][]} rows [hypothesis index, reference index, cost]
 * @param {{ indexMap: number[], wordOfPosition: number[] }} hypDelimited
 * @returns {number[][]}
 */
function joinWordsSplitAroundDeletions(rows, hypDelimited) {
  const { indexMap, wordOfPosition } = hypDelimited;
  // The word a segment ending at hypothesis position p stands inside, or -1
  // between words (before the first, or just after a ">").
  const wordInside = (p) => {
    if (p < 0) return -1;
    if (indexMap[p] >= 0) return wordOfPosition[p];
    return p + 1 < indexMap.length && indexMap[p + 1] >= 0 ? wordOfPosition[p + 1] : -1;
  };
  const joined = new OwnArray();
  let count = 0;
  let last;
  let open = -1; // the word split around a deletion that the last row is joining
  for (const row of rows) {
    const inside = last === undefined ? -1 : wordInside(last[0]);
    if (inside >= 0 && (row[0] === last[0] || open === inside)) {
      if (row[0] === last[0]) open = inside;
      last[0] = row[0];
      last[1] = row[1];
      last[2] += row[2];
      if (wordInside(last[0]) !== open) open = -1;
      continue;
    }
    open = -1;
    last = [row[0], row[1], row[2]];
    joined.set(count, last);
    count += 1;
  }
  return joined.done();
}

/** The code points of positions (after, upto] of a delimited text, its delimiters left out. */
function mappedText(split, delimited, after, upto) {
  let text = '';
  for (let position = after + 1; position <= upto; position += 1) {
    const offset = delimited.indexMap[position];
    if (offset >= 0) text += split.codePoints[offset];
  }
  return text;
}

/**
 * The rows with every hypothesis word that the search cut between segments,
 * none of whose pieces equals what it is aligned with, joined into one
 * segment: "hill is" against "phillies" can come back as hill|phill and
 * is|ies (the search pairs characters, not words), "you" against "you're" as
 * you|you' and an insertion of "re"; here they become the substitutions hill
 * is|phillies and you|you're. A run of rows, each consuming the hypothesis
 * (and the reference or not), every boundary between them inside one
 * hypothesis word (a word character on each side), is joined when each of
 * its segments holds other characters on its two sides; its cost is the sum
 * of theirs. Where every row of the run consumes both texts (or every one
 * the hypothesis alone) the walk's cost is unchanged, since a segment of
 * both texts weighs twice joined or not; a piece read alone weighs twice
 * once joined. A piece that equals what it is aligned with is a merged word
 * the display marks as such ("sea shells" against "seashelss": sea|sea,
 * then shells|shelss), so such runs stay split.
 * @param {number[][]} rows [hypothesis index, reference index, cost]
 * @param {{ refSplit, hypSplit, refDelimited, hypDelimited }} prepared
 * @returns {number[][]}
 */
function joinSubstitutedWordPieces(rows, prepared) {
  const { refSplit, hypSplit, refDelimited, hypDelimited } = prepared;
  const { indexMap, wordOfPosition } = hypDelimited;
  const cutInsideWord = (p) =>
    p >= 0 && p + 1 < indexMap.length && indexMap[p] >= 0 && indexMap[p + 1] >= 0 && wordOfPosition[p] === wordOfPosition[p + 1];
  const joined = new OwnArray();
  let count = 0;
  let before = [-1, -1];
  const readsHyp = (row, previous) => row[0] !== previous[0];
  const differs = (row, previous) =>
    mappedText(refSplit, refDelimited, previous[1], row[1]) !== mappedText(hypSplit, hypDelimited, previous[0], row[0]);
  for (let first = 0; first < rows.length; ) {
    let last = first;
    let allDiffer = differs(rows[first], before);
    if (readsHyp(rows[first], before)) {
      while (last + 1 < rows.length && cutInsideWord(rows[last][0]) && readsHyp(rows[last + 1], rows[last])) {
        allDiffer = allDiffer && differs(rows[last + 1], rows[last]);
        last += 1;
      }
    }
    if (last > first && allDiffer) {
      let cost = 0;
      for (let k = first; k <= last; k += 1) cost += rows[k][2];
      joined.set(count, [rows[last][0], rows[last][1], cost]);
      count += 1;
    } else {
      for (let k = first; k <= last; k += 1) {
        joined.set(count, [rows[k][0], rows[k][1], rows[k][2]]);
        count += 1;
      }
    }
    before = rows[last];
    first = last + 1;
  }
  return joined.done();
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

/**
 * Both joins above, as align applies them to the search's rows, then runs
 * that shift whole words against each other paired word for word where that
 * costs no more (paired-word-runs.js).
 */
function joinSplitWords(rows, prepared) {
  return pairWordRuns(joinSubstitutedWordPieces(joinWordsSplitAroundDeletions(rows, prepared.hypDelimited), prepared), prepared);
}

module.exports = { readSegments, joinWordsSplitAroundDeletions, joinSubstitutedWordPieces, joinSplitWords };
