'use strict';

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

module.exports = { isDelimiter, allPairs, numberedIndexMap, makeInput };
