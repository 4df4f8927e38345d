'use strict';

// Confidence figures of word error rates over utterances: a seeded
// bootstrap (each resample draws as many utterances as there are, with
// replacement) giving an interval for each system's rate and, for two
// systems scored on the same utterances, the paired bootstrap of their
// difference with the share of resamples in which the second is better
// (Bisani and Ney, 2004); and the sign test over utterances. The draws come
// from mulberry32 seeded with a 32-bit integer, so a seed gives the same
// figures on every machine. Cost: resamples x utterances draws, one pass
// each, and a sort of the resampled rates.

/** The q-quantile of sorted values, interpolated between the two nearest ranks. */
function quantile(sorted, q) {
  if (sorted.length === 0) return NaN;
  const position = q * (sorted.length - 1);
  const below = Math.floor(position);
  const above = Math.min(sorted.length - 1, below + 1);
  const low = sorted[below];
  const high = sorted[above];
  return low === high ? low : low + (high - low) * (position - below);
}

function rateOf(errors, words) {
  if (words > 0) return errors / words;
  return errors === 0 ? 0 : Infinity;
}

function intervalOf(values, level) {
  values.sort();
  return { low: quantile(values, (1 - level) / 2), high: quantile(values, (1 + level) / 2) };
}

/**
 * The bootstrap over utterances of one or two systems.
 * @param {{ words: ArrayLike<number>, errors: ArrayLike<number>[] }} data reference words and
 *   word errors (S + D + I) of each utterance, one errors array per system
 * @param {{ resamples: number, seed: number, level?: number }} settings
 * @returns {{ systems: { low: number, high: number }[],
 *   difference?: { low: number, high: number, probabilityBetter: number } }}
 *   difference: the second system's rate minus the first's; probabilityBetter
 *   the share of resamples in which the second has the lower rate, ties counted half
 */
function bootstrap(data, { resamples, seed, level = 0.95 }) {
  const count = data.words.length;
  const systems = data.errors.length;
  if (systems < 1 || systems > 2) throw new RangeError('bootstrap: one or two systems');
  const words = Float64Array.from(data.words);
  const first = Float64Array.from(data.errors[0]);
  // one system: the second is the first again, so that the loop is the same
  const second = systems === 2 ? Float64Array.from(data.errors[1]) : first;
  const rates = [new Float64Array(resamples), new Float64Array(resamples)];
  const differences = new Float64Array(resamples);
  let better = 0;
  // mulberry32 (the draws of test/inputs/seeded-random.js), written out in the loop for speed
  let state = seed >>> 0;
  for (let r = 0; r < resamples; r += 1) {
    let sumWords = 0;
    let sumFirst = 0;
    let sumSecond = 0;
    for (let k = 0; k < count; k += 1) {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = Math.imul(state ^ (state >>> 15), state | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      // the high 32 bits of draw x count: an index below count
      const index = Math.floor((((t ^ (t >>> 14)) >>> 0) * count) / 4294967296);
      sumWords += words[index];
      sumFirst += first[index];
      sumSecond += second[index];
    }
    const rateFirst = rateOf(sumFirst, sumWords);
    const rateSecond = rateOf(sumSecond, sumWords);
    rates[0][r] = rateFirst;
    rates[1][r] = rateSecond;
    const difference = rateSecond - rateFirst;
    differences[r] = Number.isNaN(difference) ? 0 : difference;
    if (rateSecond < rateFirst) better += 1;
    else if (rateSecond === rateFirst) better += 0.5;
  }
  const result = { systems: rates.slice(0, systems).map((values) => intervalOf(values, level)) };
  if (systems === 2) result.difference = { ...intervalOf(differences, level), probabilityBetter: resamples > 0 ? better / resamples : NaN };
  return result;
}

// log(exp(a) + exp(b)) without overflow
function logAdd(a, b) {
  if (a === -Infinity) return b;
  const high = Math.max(a, b);
  return high + Math.log1p(Math.exp(Math.min(a, b) - high));
}

/**
 * The two-sided sign test over utterances: how many the first system scores
 * with fewer errors, how many the second, how many alike (left out), and the
 * exact binomial p-value of so uneven a split under equal chances,
 * 2 P(X <= min) for X ~ Binomial(first + second, 1/2), at most 1.
 * @param {ArrayLike<number>} errorsA
 * @param {ArrayLike<number>} errorsB
 */
function signTest(errorsA, errorsB) {
  let firstBetter = 0;
  let secondBetter = 0;
  let ties = 0;
  for (let k = 0; k < errorsA.length; k += 1) {
    if (errorsA[k] < errorsB[k]) firstBetter += 1;
    else if (errorsB[k] < errorsA[k]) secondBetter += 1;
    else ties += 1;
  }
  const trials = firstBetter + secondBetter;
  const fewest = Math.min(firstBetter, secondBetter);
  // log P(X = k), built up from P(X = 0) = 2^-n
  let term = -trials * Math.LN2;
  let tail = term;
  for (let k = 0; k < fewest; k += 1) {
    term += Math.log(trials - k) - Math.log(k + 1);
    tail = logAdd(tail, term);
  }
  const pValue = trials === 0 ? 1 : Math.min(1, 2 * Math.exp(tail));
  return { firstBetter, secondBetter, ties, pValue };
}

/**
 * erfc(x) for x >= 0, to a relative error under 1.2e-7 (the Chebyshev fit of
 * Numerical Recipes' erfcc).
 */
function erfc(x) {
  const t = 1 / (1 + 0.5 * x);
  const poly =
    -x * x - 1.26551223 +
    t * (1.00002368 + t * (0.37409196 + t * (0.09678418 + t * (-0.18628806 + t * (0.27886807 +
    t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
  return t * Math.exp(poly);
}

/**
 * The matched-pairs test over utterances: the mean of the utterances' error
 * differences (second minus first) over its standard error, and the
 * two-sided p-value of that z under the normal distribution. sclite's test
 * of the same name cuts utterances into finer segments; this one takes
 * each utterance as a segment.
 * @param {ArrayLike<number>} errorsA
 * @param {ArrayLike<number>} errorsB
 */
function matchedPairsTest(errorsA, errorsB) {
  const count = errorsA.length;
  let sum = 0;
  for (let k = 0; k < count; k += 1) sum += errorsB[k] - errorsA[k];
  const mean = count > 0 ? sum / count : 0;
  let squares = 0;
  for (let k = 0; k < count; k += 1) squares += (errorsB[k] - errorsA[k] - mean) ** 2;
  const standardError = count > 1 ? Math.sqrt(squares / (count - 1) / count) : 0;
  let z;
  if (standardError > 0) z = mean / standardError;
  else z = mean === 0 ? 0 : mean * Infinity;
  const pValue = Number.isFinite(z) ? Math.min(1, erfc(Math.abs(z) / Math.SQRT2)) : 0;
  return { meanDifference: mean, standardError, z, pValue };
}

module.exports = { bootstrap, signTest, matchedPairsTest, quantile };
