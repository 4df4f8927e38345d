'use strict';

// Pairs that a word aligner finds hard, each { name, ref, hyp }: repetitive
// documents, lists of numbers and dates, a recogniser stuck in a loop, a
// dropped block, swapped paragraphs, unrelated texts, one-word texts, texts
// without spaces, very long words, mixed scripts and right-to-left text.
// `scale` 1 gives the sizes of the quality benchmark; the tests take smaller
// ones. Shared by bench/align-quality.js and the tests; seeded, O(size).

const { seededRandom } = require('./seeded-random');
const { errorfulPair } = require('./errorful-text');

/** `count` words cycling through `cycle` distinct words. */
function cycling(count, cycle, prefix = 'word') {
  return Array.from({ length: count }, (_, k) => `${prefix}${k % cycle}`);
}

/** A copy of `words` with a word changed every `every` words and a few dropped. */
function edited(random, words, every) {
  const out = words.slice();
  for (let k = out.length - 1; k >= 0; k -= 1) {
    if (random() * every >= 1) continue;
    const roll = random();
    if (roll < 0.4) out[k] = `x${Math.floor(random() * 100)}`;
    else if (roll < 0.7) out.splice(k, 1);
    else out.splice(k, 0, `y${Math.floor(random() * 100)}`);
  }
  return out;
}

function dates(count) {
  const out = [];
  for (let k = 0; k < count; k += 1) {
    const day = 1 + (k % 28);
    const month = 1 + (Math.floor(k / 28) % 12);
    out.push(`${2000 + Math.floor(k / 336)}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`, String(100 + ((k * 37) % 900)));
  }
  return out;
}

/** @param {number} [scale] 1 for the benchmark's sizes, smaller for tests */
function adversarialPairs(scale = 1) {
  const random = seededRandom(2222);
  const n = (count) => Math.max(8, Math.round(count * scale));
  const pairs = [];
  const add = (name, ref, hyp) => pairs.push({ name, ref: Array.isArray(ref) ? ref.join(' ') : ref, hyp: Array.isArray(hyp) ? hyp.join(' ') : hyp });

  // the repetitive text of the report: seven words over and over, one
  // substituted and three dropped
  for (const [count, cycle] of [[600, 7], [600, 37], [n(5000), 2], [n(2000), 7], [n(3000), 50]]) {
    const ref = cycling(count, cycle);
    const hyp = ref.slice();
    hyp[5] = 'x';
    hyp.splice(100, 3);
    add(`cycle ${cycle} x ${count}, 4 edits`, ref, hyp);
    add(`cycle ${cycle} x ${count}, edits throughout`, ref, edited(random, ref, 30));
  }
  const numbers = Array.from({ length: n(1500) }, (_, k) => String((k * 7919) % 1000));
  add('numbers', numbers, edited(random, numbers, 25));
  const dateList = dates(n(800));
  add('dates', dateList, edited(random, dateList, 25));

  const [text, noisy] = errorfulPair(77, n(2000), 0.1);
  const refWords = text.split(' ');
  const hypWords = noisy.split(' ');
  // a recogniser loop: a phrase of the hypothesis repeated 5 and 50 times
  for (const times of [5, 50]) {
    const at = Math.floor(hypWords.length / 2);
    const phrase = hypWords.slice(at, at + 4);
    add(`loop x${times}`, refWords, [...hypWords.slice(0, at), ...Array(times).fill(phrase).flat(), ...hypWords.slice(at)]);
  }
  // a dropped block of 40 to 180 words (as OCR drops a paragraph), one and
  // three of them
  for (const size of [40, 180]) {
    const at = Math.floor(hypWords.length / 3);
    add(`dropped ${size}`, refWords, [...hypWords.slice(0, at), ...hypWords.slice(at + size)]);
  }
  {
    const cut = hypWords.slice();
    for (const [at, size] of [[0.2, 60], [0.5, 120], [0.8, 90]]) cut.splice(Math.floor(at * cut.length), size);
    add('dropped 60, 120, 90', refWords, cut);
  }
  {
    const a = Math.floor(hypWords.length / 4);
    const b = Math.floor(hypWords.length / 2);
    const c = Math.floor((3 * hypWords.length) / 4);
    add('swapped paragraphs', refWords, [...hypWords.slice(0, a), ...hypWords.slice(b, c), ...hypWords.slice(a, b), ...hypWords.slice(c)]);
  }
  {
    const [other] = errorfulPair(78, n(2000), 0);
    add('unrelated', refWords, other.split(' '));
  }
  add('one word, the same', 'word', 'word');
  add('one word, another', 'word', 'ward');
  add('one word against many', 'word', refWords.slice(0, 50));
  add('no spaces', refWords.slice(0, n(300)).join(''), hypWords.slice(0, n(300)).join(''));
  add('no spaces against words', refWords.slice(0, n(100)).join(''), hypWords.slice(0, n(100)));
  add('long words', refWords.map((w, k) => (k % 50 === 7 ? w.repeat(60) : w)), hypWords.map((w, k) => (k % 50 === 7 ? w.repeat(59) : w)));
  add('a long word', 'a'.repeat(n(40000)), 'a'.repeat(n(39600)) + 'b'.repeat(n(200)));
  add('"the" repeated', Array(n(30000)).fill('the'), Array(n(29000)).fill('the'));
  {
    const punctuation = '.,;:!?-()[]{}"\'';
    const chars = Array.from({ length: n(100000) }, () => punctuation[Math.floor(random() * punctuation.length)]);
    const ref = chars.join('');
    add('punctuation without spaces', ref, ref.slice(0, chars.length / 3) + ref.slice(chars.length / 3 + 50));
  }
  {
    const scripts = ['кошка', 'собака', '猫', '犬', 'γάτα', 'σκύλος', 'القطة', 'الكلب', 'חתול', 'כלב', 'cat', 'dog', '😀', 'é', 'é'];
    const ref = Array.from({ length: n(600) }, () => scripts[Math.floor(random() * scripts.length)]);
    add('mixed scripts', ref, edited(random, ref, 12));
  }
  {
    const arabic = ['في', 'البداية', 'كان', 'الكلمة', 'والكلمة', 'كانت', 'عند', 'الله', 'وكان', 'هذا'];
    const hebrew = ['בראשית', 'ברא', 'אלהים', 'את', 'השמים', 'ואת', 'הארץ', 'והארץ', 'היתה', 'תהו'];
    const ref = Array.from({ length: n(800) }, (_, k) => (k % 2 ? arabic : hebrew)[Math.floor(random() * 10)]);
    add('right to left', ref, edited(random, ref, 10));
  }
  return pairs;
}

module.exports = { adversarialPairs };
