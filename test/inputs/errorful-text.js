'use strict';

// Seeded pairs of a reference text and an errorful hypothesis, as a
// recogniser or OCR would make them: words drawn from a Zipf-distributed
// vocabulary of pseudo-words, then per word, at the given rate, a misspelling,
// another word, a deletion, an insertion, a split or a merge. Shared by the
// benchmarks and the tests; O(words).

const { seededRandom } = require('./seeded-random');

const CONSONANTS = 'bcdfghjklmnprstvwz';
const VOWELS = 'aeiouy';

function vocabulary(random, size) {
  const words = new Set(['a', 'i', 'the', 'and', 'of', 'to', 'in', 'it\'s', '7', '30']);
  while (words.size < size) {
    let word = '';
    for (let syllables = 1 + Math.floor(random() * random() * 4); syllables > 0; syllables -= 1) {
      if (random() < 0.8) word += CONSONANTS[Math.floor(random() * CONSONANTS.length)];
      word += VOWELS[Math.floor(random() * VOWELS.length)];
      if (random() < 0.4) word += CONSONANTS[Math.floor(random() * CONSONANTS.length)];
    }
    words.add(word);
  }
  return [...words];
}

function misspell(random, word) {
  const chars = [...word];
  const at = Math.floor(random() * chars.length);
  const letters = CONSONANTS + VOWELS;
  const roll = random();
  if (roll < 0.5) chars[at] = letters[Math.floor(random() * letters.length)];
  else if (roll < 0.75 && chars.length > 1) chars.splice(at, 1);
  else chars.splice(at, 0, letters[Math.floor(random() * letters.length)]);
  return chars.join('');
}

/**
 * @param {number} seed
 * @param {number} words reference length in words
 * @param {number} errorRate share of reference words given an error
 * @returns {[string, string]} reference and hypothesis
 */
function errorfulPair(seed, words, errorRate) {
  const random = seededRandom(seed);
  const vocab = vocabulary(random, 2000);
  // Zipf-like: rank about vocab.length ^ u, so common words recur often.
  const draw = () => vocab[Math.min(vocab.length - 1, Math.floor(Math.pow(vocab.length, random())) - 1)];
  const ref = [];
  for (let k = 0; k < words; k += 1) ref.push(draw());
  const hyp = [];
  for (let k = 0; k < ref.length; k += 1) {
    const word = ref[k];
    if (random() >= errorRate) {
      hyp.push(word);
      continue;
    }
    const roll = random();
    if (roll < 0.3) hyp.push(misspell(random, word));
    else if (roll < 0.5) hyp.push(draw());
    else if (roll < 0.65) continue;
    else if (roll < 0.8) hyp.push(word, draw());
    else if (roll < 0.9 && word.length > 1) {
      const cut = 1 + Math.floor(random() * (word.length - 1));
      hyp.push(word.slice(0, cut), word.slice(cut));
    } else if (k + 1 < ref.length) {
      hyp.push(word + ref[k + 1]);
      k += 1;
    } else hyp.push(misspell(random, word));
  }
  return [ref.join(' '), hyp.join(' ')];
}

module.exports = { errorfulPair };
