'use strict';

// Tokens as the integer ids the native scoring compares: strings interned in
// a Map, code points of a text, grapheme clusters. Each is one pass, linear
// in the text.

let graphemeSegmenter = null;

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

/** The extended grapheme clusters of a text. */
function graphemesOf(text) {
  if (graphemeSegmenter === null) graphemeSegmenter = new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  const clusters = [];
  for (const { segment } of graphemeSegmenter.segment(text)) clusters.push(segment);
  return clusters;
}

module.exports = { internAll, codePointsOf, graphemesOf };
