'use strict';

// Builders of sorvikBeamSearch argument objects shared by the tests and the
// benchmark: "<" and ">" are untyped and unmapped, every other character is
// typed and mapped unless the caller says otherwise.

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

// options: charType(c) and mapEntry(c) per character, backtraceNodeSet
// (default: every position), unambiguousMatches (default: none).
function makeInput(ref, hyp, options = {}) {
  const refChars = [...ref];
  const hypChars = [...hyp];
  const charType = options.charType || ((c) => (isDelimiter(c) ? 0 : 1));
  const mapEntry = options.mapEntry || ((c) => (isDelimiter(c) ? -1 : 0));
  return {
    ref,
    hyp,
    refMaxIndex: refChars.length - 1,
    hypMaxIndex: hypChars.length - 1,
    refCharTypes: refChars.map(charType),
    hypCharTypes: hypChars.map(charType),
    refIndexMap: refChars.map(mapEntry),
    hypIndexMap: hypChars.map(mapEntry),
    backtraceNodeSet: options.backtraceNodeSet || allPairs(refChars.length, hypChars.length),
    unambiguousMatches: options.unambiguousMatches || [],
  };
}

module.exports = { isDelimiter, allPairs, makeInput };
