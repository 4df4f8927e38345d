'use strict';

const { seededRandom } = require('./seeded-random');

// The one builder of sorvikBeamSearch argument objects, shared by the tests
// and the benchmarks: "<" and ">" are untyped and unmapped, every other
// character is typed and mapped unless the caller says otherwise. Linear in
// the texts, plus the pair list (every position pair by default).

function isDelimiter(c) {
  return c === '<' || c === '>';
}

// Every (hyp, ref) position from (-1, -1) to the last characters.
function allPairs(refLength, hypLength) {
  const pairs = [];
  for (let h = -1; h < hypLength; h++) {
    for (let r = -1; r < refLength; r++) pairs.push([h, r]);
  }
  return pairs;
}

// An index map numbering the characters that are no delimiter 0, 1, 2, ...
// and mapping the delimiters to -1.
function numberedIndexMap(chars) {
  let next = 0;
  return chars.map((c) => (isDelimiter(c) ? -1 : next++));
}

// options: charType(c) and mapEntry(c) per character (ref's characters first,
// then hyp's), or indexMap(chars) for a whole side at once, backtraceNodeSet
// (default: every position), unambiguousMatches (default: none).
function makeInput(ref, hyp, options = {}) {
  const refChars = [...ref];
  const hypChars = [...hyp];
  const charType = options.charType || ((c) => (isDelimiter(c) ? 0 : 1));
  const mapEntry = options.mapEntry || ((c) => (isDelimiter(c) ? -1 : 0));
  const indexMap = options.indexMap || ((chars) => chars.map(mapEntry));
  return {
    ref,
    hyp,
    refMaxIndex: refChars.length - 1,
    hypMaxIndex: hypChars.length - 1,
    refCharTypes: refChars.map(charType),
    hypCharTypes: hypChars.map(charType),
    refIndexMap: indexMap(refChars),
    hypIndexMap: indexMap(hypChars),
    backtraceNodeSet: options.backtraceNodeSet || allPairs(refChars.length, hypChars.length),
    unambiguousMatches: options.unambiguousMatches || [],
  };
}

// A reference of about `length` code points made of "<word>" segments, and a
// hypothesis made from it with letter substitutions and word deletions and
// insertions, as a recogniser's output would differ from a transcript. The
// caller's preparation is imitated: types 0 for "<" and ">", 1 for
// consonants and 2 for vowels; letters mapped, delimiters not; backtrace nodes
// in a band of 5 around the true correspondence of the two texts; an
// unambiguous match at the end of every 40th unchanged word.
function makeDocument(length, seed) {
  const random = seededRandom(seed);
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  const word = () => {
    let w = '';
    for (let n = 2 + Math.floor(random() * 6); n > 0; n--) w += letters[Math.floor(random() * 26)];
    return w;
  };
  const ref = [];
  const hyp = [];
  const correspondence = []; // per hypothesis position, the matching reference position
  const unambiguousMatches = [];
  let unchangedWords = 0;
  while (ref.length < length) {
    const w = `<${word()}>`;
    const start = ref.length;
    ref.push(...w);
    const roll = random();
    if (roll < 0.04) continue; // deleted word
    if (roll < 0.08) {
      for (const c of `<${word()}>`) {
        hyp.push(c);
        correspondence.push(start - 1);
      }
    }
    let changed = false;
    for (let i = 0; i < w.length; i++) {
      let c = w[i];
      if (c !== '<' && c !== '>' && random() < 0.05) {
        c = letters[Math.floor(random() * 26)];
        changed = true;
      }
      hyp.push(c);
      correspondence.push(start + i);
    }
    if (!changed && ++unchangedWords % 40 === 0) unambiguousMatches.push([hyp.length - 1, ref.length - 1]);
  }
  const type = (c) => (c === '<' || c === '>' ? 0 : 'aeiou'.includes(c) ? 2 : 1);
  const backtraceNodeSet = new Set();
  backtraceNodeSet.add([-1, -1]);
  for (let h = -1; h < hyp.length; h++) {
    const r = h < 0 ? -1 : correspondence[h];
    for (let d = -2; d <= 2; d++) {
      if (r + d >= -1 && r + d < ref.length) backtraceNodeSet.add([h, r + d]);
    }
  }
  return makeInput(ref.join(''), hyp.join(''), {
    charType: type,
    indexMap: numberedIndexMap,
    backtraceNodeSet,
    unambiguousMatches,
  });
}

module.exports = { isDelimiter, allPairs, numberedIndexMap, makeInput, makeDocument };
