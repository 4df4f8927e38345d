'use strict';

// Tokens as the integer ids the native scoring compares: strings interned in
// a Map, code points of a text, grapheme clusters. Each is one pass, linear
// in the text.

let graphemeSegmenter = null;
// Grapheme clusters are found piece by piece, each piece ending at a space
// past this many UTF-16 units: the segmenter over one long string costs far
// more than linear time.
const PIECE_UNITS = 512;

/** The ids of the items in `ids` (a Map, extended with new items), as an Int32Array. */
function internAll(items, ids) {
  const out = new Int32Array(items.length);
  for (let k = 0; k < items.length; k += 1) {
    const item = items[k];
    let id = ids.get(item);
    if (id === undefined) {
      id = ids.size;
      ids.set(item, id);
    }
    out[k] = id;
  }
  return out;
}

/** The code points of a well-formed text as an Int32Array. */
function codePointsOf(text) {
  const out = new Int32Array(text.length);
  let count = 0;
  for (let k = 0; k < text.length; k += 1) {
    const unit = text.charCodeAt(k);
    if (unit >= 0xd800 && unit <= 0xdbff && k + 1 < text.length) {
      const next = text.charCodeAt(k + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        out[count++] = ((unit - 0xd800) << 10) + (next - 0xdc00) + 0x10000;
        k += 1;
        continue;
      }
    }
    out[count++] = unit;
  }
  return out.subarray(0, count);
}

// Whether a cluster boundary lies at `index`, one side of a space: only the
// code points beside it decide (a Prepend before it, a mark or joiner after
// it join the space to them), so a few units around it are segmented.
function isBoundary(text, index) {
  const start = Math.max(0, index - 2);
  for (const { index: at } of graphemeSegmenter.segment(text.slice(start, index + 3))) {
    if (start + at === index) return true;
    if (start + at > index) return false;
  }
  return false;
}

/** The extended grapheme clusters of a text, in time linear in its length. */
function graphemesOf(text) {
  if (graphemeSegmenter === null) graphemeSegmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const clusters = [];
  let start = 0;
  while (start < text.length) {
    let end = text.length;
    for (let space = text.indexOf(' ', start + PIECE_UNITS); space >= 0; space = text.indexOf(' ', space + 1)) {
      if (isBoundary(text, space)) {
        end = space;
        break;
      }
      if (space + 1 < text.length && isBoundary(text, space + 1)) {
        end = space + 1;
        break;
      }
    }
    for (const { segment } of graphemeSegmenter.segment(text.slice(start, end))) clusters.push(segment);
    start = end;
  }
  return clusters;
}

module.exports = { internAll, codePointsOf, graphemesOf };
