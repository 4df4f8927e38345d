'use strict';

// Seeded utterance-sized pairs in the manner of a speech recogniser's
// errors on English: numbers written as digits in the reference and spelled
// out in the hypothesis (or the reverse), contractions and homophones
// confused, articles swapped, words split, merged, dropped and added. A
// stand-in for a recorded corpus; O(words).

const { seededRandom } = require('../../test/inputs/seeded-random');

const WORDS = (
  'the a and of to in is it that was for on are with as at be this have from or one had by but not what all ' +
  'were when we there can an your which their said if do will each about how up out them then she many some so ' +
  'these would other into has more her two like him see time could no make than first been its who now people my ' +
  'made over did down only way find use may water long little very after words called just where most know get ' +
  'through back much before go good new write our used me man too any day same right look think also around another ' +
  'came come work three word must because does part even place well such here take why things help put years ' +
  'different away again off went old number great tell men say small every found still between name should home big ' +
  'give air line set own under read last never us left end along while might next sound below saw something thought ' +
  'both few those always looked show large often together asked house world going want school important until form ' +
  'food keep children feet land side without boy once animals life enough took sometimes four head above kind began ' +
  'almost live page got earth need far hand high year mother light parts country father let night following picture ' +
  'being study second eyes soon times story boys since white days ever paper hard near sentence better best across ' +
  'during today others however sure means knew try told young miles sun ways thing whole hear example heard several ' +
  'change answer room sea against top turned learn point city play toward five using himself usually train station ' +
  'morning ticket platform minutes late early weather rain tomorrow meeting office'
).split(' ');

const NUMBERS = [
  ['7', 'seven'], ['30', 'thirty'], ['8', 'eight'], ['2', 'two'], ['4', 'four'], ['15', 'fifteen'],
  ['10', 'ten'], ['45', 'forty five'], ['12', 'twelve'], ['100', 'a hundred'], ['3', 'three'], ['9', 'nine'],
];
const CONFUSIONS = [
  ["it's", 'its'], ["hasn't", "haven't"], ['there', 'their'], ['to', 'two'], ['the', 'a'], ['a', 'the'],
  ['and', 'an'], ["don't", 'do not'], ['into', 'in to'], ['cannot', "can't"], ['going to', 'gonna'],
  ['your', "you're"], ['then', 'than'], ['for', 'four'], ['its', "it's"], ['one', 'won'], ['right', 'write'],
  ["we're", 'were'], ['some', 'sum'], ['whole', 'hole'], ['new', 'knew'], ['hear', 'here'],
];

/**
 * @param {number} seed
 * @param {number} words reference length in words (before numbers expand)
 * @param {number} errorRate share of reference words given an error
 * @returns {[string, string]} reference and hypothesis
 */
function utterancePair(seed, words, errorRate) {
  const random = seededRandom(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const ref = [];
  const hyp = [];
  for (let k = 0; k < words; k += 1) {
    const roll = random();
    if (roll < 0.08) {
      // a number: digits on one side, words on the other, sometimes misheard
      const [digits, spelled] = pick(NUMBERS);
      const heard = random() < errorRate ? pick(NUMBERS)[1] : spelled;
      if (random() < 0.7) {
        ref.push(digits);
        hyp.push(heard);
      } else {
        ref.push(spelled);
        hyp.push(random() < errorRate ? pick(NUMBERS)[0] : digits);
      }
      continue;
    }
    if (roll < 0.14) {
      const [said, heard] = pick(CONFUSIONS);
      ref.push(said);
      hyp.push(random() < errorRate * 3 ? heard : said);
      continue;
    }
    const word = pick(WORDS);
    ref.push(word);
    if (random() >= errorRate) {
      hyp.push(word);
      continue;
    }
    const error = random();
    if (error < 0.35) hyp.push(pick(WORDS));
    else if (error < 0.5) continue;
    else if (error < 0.65) hyp.push(word, pick(WORDS.slice(0, 40)));
    else if (error < 0.8 && word.length > 3) {
      const cut = 1 + Math.floor(random() * (word.length - 1));
      hyp.push(word.slice(0, cut), word.slice(cut));
    } else if (error < 0.9 && hyp.length > 0) hyp[hyp.length - 1] += word;
    else hyp.push(word.slice(0, -1) || word);
  }
  return [ref.join(' '), hyp.join(' ')];
}

module.exports = { utterancePair };
