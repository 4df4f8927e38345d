'use strict';

// Aligns and scores the pairs of sorvik-align and yields the results in
// input order: on this thread for one job, otherwise on a pool of worker
// threads that works up to AHEAD_PER_JOB pairs per thread ahead of the
// output. Both paths call the package's align and errorRates with the same
// arguments and build each result the same way, so the output does not
// depend on the number of jobs.

const { align } = require('../align');
const { errorRates } = require('../error-rates');
const { createPool } = require('../pool');
const { alignmentEvents } = require('./alignment-events');

const AHEAD_PER_JOB = 4;

function messageOf(error) {
  return error instanceof Error ? error.message : String(error);
}

function alignArguments(pair, beamSize) {
  return beamSize === undefined ? [pair.ref, pair.hyp] : [pair.ref, pair.hyp, { beamSize }];
}

// The record of one pair; `line` first, and only for pairs from files.
function resultOf(pair, segments, rates) {
  const result = pair.line === undefined ? {} : { line: pair.line };
  result.ref = pair.ref;
  result.hyp = pair.hyp;
  result.segments = segments;
  result.errorRates = rates;
  result.alignmentEvents = alignmentEvents(segments);
  return result;
}

function failureOf(pair, error) {
  return { line: pair.line, error: messageOf(error) };
}

function alignHere(pair, beamSize) {
  if (pair.error !== undefined) return pair;
  try {
    return resultOf(pair, align(...alignArguments(pair, beamSize)), errorRates(pair.ref, pair.hyp));
  } catch (error) {
    return failureOf(pair, error);
  }
}

async function alignThere(pool, pair, beamSize) {
  if (pair.error !== undefined) return pair;
  const [segments, rates] = await Promise.allSettled([
    pool.align(...alignArguments(pair, beamSize)),
    pool.errorRates(pair.ref, pair.hyp),
  ]);
  // the same failure as on this thread: align's, when both fail
  if (segments.status === 'rejected') return failureOf(pair, segments.reason);
  if (rates.status === 'rejected') return failureOf(pair, rates.reason);
  return resultOf(pair, segments.value, rates.value);
}

/**
 * @param {({ line?: number, ref: string, hyp: string } | { line: number, error: string })[]} pairs
 * @param {{ jobs: number, beamSize?: number }} settings
 */
async function* alignPairs(pairs, { jobs, beamSize }) {
  const threads = Math.min(jobs, pairs.length);
  if (threads <= 1) {
    for (const pair of pairs) yield alignHere(pair, beamSize);
    return;
  }
  const pool = createPool({ threads });
  const pending = [];
  let next = 0;
  const fill = () => {
    while (next < pairs.length && pending.length < threads * AHEAD_PER_JOB) {
      const promise = alignThere(pool, pairs[next], beamSize);
      // settled later in order; never an unhandled rejection meanwhile
      promise.catch(() => {});
      pending.push(promise);
      next += 1;
    }
  };
  try {
    fill();
    while (pending.length > 0) {
      const result = await pending.shift();
      fill();
      yield result;
    }
  } finally {
    await pool.close();
  }
}

module.exports = { alignPairs };
