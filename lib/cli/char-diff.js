'use strict';

// What differs inside a substituted word, for the display: the common
// beginning and end of the two texts (by code points) and the differing
// middles, with the characters that a reader cannot see or tell apart made
// visible: white space other than the plain space, format characters (zero
// width spaces and joiners, direction marks) and combining marks are shown
// as their code, "⟨U+00A0⟩", and where the two middles look alike (curly
// and straight quotes, "é" against "e" and a combining accent) every
// character is followed by its code.
// Linear in the lengths of the texts.

const HIDDEN = /[\p{Cf}\p{Zs}\p{M}\u{2028}\u{2029}]/u;

function codeOf(char) {
  return `U+${char.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
}

// Two texts that a reader would take for the same: equal once decomposed,
// their marks dropped and quotes, dashes and spaces folded to one of each.
function fold(text) {
  return text
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .replace(/[\u2018\u2019\u201A\u201B\u2032\u0060\u00B4]/gu, "'")
    .replace(/[\u201C\u201D\u201E\u201F\u2033]/gu, '"')
    .replace(/[\u2010-\u2015\u2212]/gu, '-')
    .replace(/\p{Zs}/gu, ' ');
}

/**
 * The middle as shown: hidden characters (format characters, spaces other
 * than the plain one, combining marks) as their codes, and, where the two
 * middles look alike, every character followed by its code.
 */
function revealed(chars, lookAlike) {
  return chars
    .map((char) => {
      if (char !== ' ' && HIDDEN.test(char)) return `⟨${codeOf(char)}⟩`;
      return lookAlike ? `${char}⟨${codeOf(char)}⟩` : char;
    })
    .join('');
}

/**
 * @param {string} a
 * @param {string} b
 * @returns {{ prefix: string, a: string, b: string, suffix: string, codes: string }} `a` and `b` the
 *   differing middles as shown, `codes` the code points of both middles ("U+2019 / U+0027")
 */
function charDiff(a, b) {
  const x = Array.from(a);
  const y = Array.from(b);
  let start = 0;
  while (start < x.length && start < y.length && x[start] === y[start]) start += 1;
  let end = 0;
  while (end < x.length - start && end < y.length - start && x[x.length - 1 - end] === y[y.length - 1 - end]) end += 1;
  const middleA = x.slice(start, x.length - end);
  const middleB = y.slice(start, y.length - end);
  const lookAlike = fold(middleA.join('')) === fold(middleB.join(''));
  return {
    prefix: x.slice(0, start).join(''),
    a: revealed(middleA, lookAlike),
    b: revealed(middleB, lookAlike),
    suffix: x.slice(x.length - end).join(''),
    codes: `${middleA.map(codeOf).join(' ') || 'nothing'} / ${middleB.map(codeOf).join(' ') || 'nothing'}`,
  };
}

module.exports = { charDiff };
