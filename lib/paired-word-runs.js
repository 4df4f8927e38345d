'use strict';

// Rewrites runs of the search's rows that shift the pairing of whole words
// into word-for-word substitutions. Between unrelated words the character
// search can delete a reference word, pair each of the next words with the
// hypothesis word before its partner, and insert the last hypothesis word
// (or insert first and delete last): k + 2 word errors where k + 1
// substitutions cover the same words. Such a run is rewritten when the
// substitutions' walk costs no more than the run's (a segment of both texts
// weighing twice, one of a single text once, as the search counts them), so
// that the walk never gets dearer and the words it implies wrong get fewer.

const tools = require('./load-tools');
const { OwnArray } = require('./own-array');

// The largest matrix of one word pair whose cost is computed; a run with a
// larger pair is left as it is, so that long words cost linear time.
const MAX_PAIR_CELLS = 1 << 16;
// The largest matrix of a whole run, whose words are aligned alone to find
// the backtrace nodes that the pairs' costs depend on.
const MAX_RUN_CELLS = 1 << 20;

/**
 * What a row covers: the words of each text it holds (counted by their "<"),
 * whether both its ends stand between words, and whether it is a match.
 */
function classify(row, previous, texts) {
  const [h, r, cost] = row;
  const [ph, pr] = previous;
  const between = (codePoints, after, upto) => after === upto || (codePoints[upto] === '>' && (after < 0 || codePoints[after] === '>'));
  return {
    refWords: countOpen(texts.ref, pr, r),
    hypWords: countOpen(texts.hyp, ph, h),
    whole: between(texts.ref, pr, r) && between(texts.hyp, ph, h),
    match: cost === 0 && h !== ph && r !== pr,
  };
}

/** The number of "<" at positions (after, upto] of a delimited text's code points. */
function countOpen(codePoints, after, upto) {
  let count = 0;
  for (let p = after + 1; p <= upto; p += 1) if (codePoints[p] === '<') count += 1;
  return count;
}

/**
 * The lowest cost of one segment from (h0, r0), just after the last close,
 * to (h1, r1), r1 a reference ">" and both texts read, under the search's
 * steps: a step onto a hypothesis ">" before the reference moved, or onto the
 * reference "<" after a word character of the hypothesis was read, would
 * close a segment of its own and is not taken; the reference ">" is reached
 * only by the step that ends at (h1, r1). Infinity when no walk gets there.
 */
function segmentCost(texts, isNode, h0, r0, h1, r1) {
  const { ref, hyp, refTypes, hypTypes, hypMap } = texts;
  const width = r1 - r0 + 1;
  const cost = new Float64Array((h1 - h0 + 1) * width).fill(Infinity);
  cost[0] = 0;
  let firstMapped = h0 + 1;
  while (firstMapped <= h1 && hypMap[firstMapped] < 0) firstMapped += 1;
  const hypWordRead = (h) => h >= firstMapped;
  const relax = (h, r, value) => {
    const k = (h - h0) * width + (r - r0);
    if (value < cost[k]) cost[k] = value;
  };
  for (let h = h0; h <= h1; h += 1) {
    for (let r = r0; r < r1; r += 1) {
      const here = cost[(h - h0) * width + (r - r0)];
      if (here === Infinity) continue;
      const surcharge = isNode(h, r) ? 0 : 1;
      if (h < h1 && !(hyp[h + 1] === '>' && r === r0)) {
        relax(h + 1, r, here + (hypTypes[h + 1] === 0 ? 1 : 2 + surcharge));
      }
      const opensAfterHyp = ref[r + 1] === '<' && hypWordRead(h);
      if (opensAfterHyp) continue;
      if (r + 1 < r1 || h === h1) {
        relax(h, r + 1, here + (refTypes[r + 1] === 0 ? 1 : 2 + surcharge));
      }
      if (h < h1 && (r + 1 < r1 || h + 1 === h1)) {
        if (ref[r + 1] === hyp[h + 1]) relax(h + 1, r + 1, here);
        else if (refTypes[r + 1] !== 0 && hypTypes[h + 1] !== 0) {
          relax(h + 1, r + 1, here + (refTypes[r + 1] === hypTypes[h + 1] ? 2 : 3) + surcharge);
        }
      }
    }
  }
  return cost[cost.length - 1];
}

/** The code points and character tables of both delimited texts, as segmentCost reads them. */
function costTables(prepared) {
  const { refDelimited, hypDelimited } = prepared;
  return {
    ref: Array.from(refDelimited.text),
    hyp: Array.from(hypDelimited.text),
    refTypes: refDelimited.charTypes,
    hypTypes: hypDelimited.charTypes,
    hypMap: hypDelimited.indexMap,
  };
}

/**
 * Whether a cell is a backtrace node of the words at positions (h0, h1] and
 * (r0, r1] aligned alone (prepare/word_aligned_nodes.hpp), as a search over
 * just these words would find them; (h0, r0) stands for the cell before
 * their first characters. Over the whole texts these are the search's nodes.
 */
function wordAlignedNodes(texts, h0, r0, h1, r1) {
  const flat = tools.findWordAlignedNodes(texts.ref.slice(r0 + 1, r1 + 1).join(''), texts.hyp.slice(h0 + 1, h1 + 1).join(''));
  const stride = r1 - r0 + 1;
  const nodes = new Set();
  for (let k = 0; 2 * k + 1 < flat.length; k += 1) nodes.add((flat[2 * k] + 1) * stride + flat[2 * k + 1] + 1);
  return (h, r) => nodes.has((h - h0) * stride + (r - r0));
}

/** The positions of the ">" at (after, upto] of a delimited text's code points. */
function closePositions(codePoints, after, upto) {
  const positions = new OwnArray();
  let count = 0;
  for (let p = after + 1; p <= upto; p += 1) {
    if (codePoints[p] === '>') {
      positions.set(count, p);
      count += 1;
    }
  }
  return positions.done();
}

/**
 * The rows that would replace rows first..last, the k-th reference word
 * substituted by the k-th hypothesis word, or null when that walk would
 * cost more or a pair is too long to weigh.
 */
function pairedRows(rows, first, last, before, texts) {
  let weighted = 0;
  let previous = before;
  for (let k = first; k <= last; k += 1) {
    const row = rows[k];
    weighted += row[0] !== previous[0] && row[1] !== previous[1] ? 2 * row[2] : row[2];
    previous = row;
  }
  const [hypLast, refLast] = rows[last];
  if ((hypLast - before[0] + 1) * (refLast - before[1] + 1) > MAX_RUN_CELLS) return null;
  const refEnds = closePositions(texts.ref, before[1], refLast);
  const hypEnds = closePositions(texts.hyp, before[0], hypLast);
  const isNode = wordAlignedNodes(texts, before[0], before[1], hypLast, refLast);
  const paired = new OwnArray();
  let [h0, r0] = before;
  for (let k = 0; k < refEnds.length && weighted >= 0; k += 1) {
    const [h1, r1] = [hypEnds[k], refEnds[k]];
    if ((h1 - h0 + 1) * (r1 - r0 + 1) > MAX_PAIR_CELLS) return null;
    const cost = segmentCost(texts, isNode, h0, r0, h1, r1);
    weighted -= 2 * cost;
    paired.set(k, [h1, r1, cost]);
    [h0, r0] = [h1, r1];
  }
  return weighted >= 0 ? paired.done() : null;
}

// How many rows a run may span: enough for the shifts the search makes
// between unrelated words, few enough that finding runs stays linear.
const MAX_RUN_ROWS = 16;

/**
 * The rows with every run of non-matching rows of whole words that holds as
 * many reference words as hypothesis words, while some of its rows hold
 * more of one text than of the other ("deletion, substitutions, insertion",
 * a deletion then one reference word against two hypothesis words, …),
 * rewritten as substitutions of the k-th reference word by the k-th
 * hypothesis word when that walk costs no more. Runs are taken from the
 * left, each from a row that holds unequal numbers of words up to the first
 * row where the numbers even out, of at most MAX_RUN_ROWS rows.
 * @param {number[][]} rows [hypothesis index, reference index, cost]
 * @param {{ refDelimited, hypDelimited }} prepared
 * @returns {number[][]}
 */
function pairWordRuns(rows, prepared) {
  const result = new OwnArray();
  let count = 0;
  const push = (row) => {
    result.set(count, [row[0], row[1], row[2]]);
    count += 1;
  };
  const before = (k) => (k > 0 ? rows[k - 1] : [-1, -1]);
  const hasOneSided = rows.some((row, k) => row[0] === before(k)[0] || row[1] === before(k)[1]);
  if (!hasOneSided) {
    for (const row of rows) push(row);
    return result.done();
  }
  const texts = costTables(prepared);
  const classified = new OwnArray();
  for (let k = 0; k < rows.length; k += 1) classified.set(k, classify(rows[k], before(k), texts));
  const kinds = classified.done();
  const usable = (kind) => kind.whole && !kind.match;
  let k = 0;
  while (k < rows.length) {
    let end = -1;
    if (usable(kinds[k]) && kinds[k].refWords !== kinds[k].hypWords) {
      let balance = 0;
      for (let j = k; j < rows.length && j < k + MAX_RUN_ROWS && usable(kinds[j]); j += 1) {
        balance += kinds[j].refWords - kinds[j].hypWords;
        if (balance === 0) {
          end = j;
          break;
        }
      }
    }
    const paired = end < 0 ? null : pairedRows(rows, k, end, before(k), texts);
    if (paired === null) {
      push(rows[k]);
      k += 1;
      continue;
    }
    for (const row of paired) push(row);
    k = end + 1;
  }
  return result.done();
}

module.exports = { pairWordRuns, segmentCost, costTables, wordAlignedNodes };
