'use strict';

// Runs the pairs of sorvik-align and yields their outcomes in input order:
// on this thread for one job, otherwise on a pool of worker threads, in
// batches of up to MAX_BATCH pairs per message and up to AHEAD_PER_JOB
// batches per thread ahead of the output. Both paths run the same
// formatPairs, so the output does not depend on the number of jobs.

const path = require('node:path');
const { Pool } = require('../pool');
const { formatPairs } = require('./pair-work');
const { createFormatter } = require('./formats');
const { pairHtml } = require('./html-report');

const AHEAD_PER_JOB = 4;
const MAX_BATCH = 16;
// scoring without the alignment search costs about a tenth as much a pair
const MAX_SCORING_BATCH = 256;
const PAIR_WORK = path.join(__dirname, 'pair-work.js');

/**
 * @param {object[]} pairs as readPairs gives them
 * @param {number} jobs threads to use
 * @param {object} settings of formatPairs
 */
async function* alignPairs(pairs, jobs, settings) {
  const threads = Math.min(jobs, pairs.length);
  if (threads <= 1) {
    for (const pair of pairs) yield* formatPairs([pair], settings);
    return;
  }
  const pool = new Pool(threads, PAIR_WORK);
  const formatter = createFormatter(settings.format, settings);
  const lost = (pair, error) => {
    const result = { line: pair.line, error: `the worker thread was lost: ${error.message}` };
    return { ...result, text: formatter.pair(result), html: settings.html ? pairHtml(result) : undefined };
  };
  // The first batch of each thread holds one pair, for a quick first
  // output; later ones grow to what spreads the rest evenly, up to
  // MAX_BATCH, so that messages cost little next to the work.
  const maxBatch = settings.segments === false ? MAX_SCORING_BATCH : MAX_BATCH;
  const size = Math.max(1, Math.min(maxBatch, Math.ceil(pairs.length / (threads * AHEAD_PER_JOB))));
  const pending = [];
  // the first pair is done and written here before any worker starts, for a
  // quick first output
  let next = 1;
  let batches = 0;
  const fill = () => {
    while (next < pairs.length && pending.length < threads * AHEAD_PER_JOB) {
      const batch = pairs.slice(next, next + (batches < threads ? 1 : size));
      batches += 1;
      // a worker lost in the middle (terminated, out of memory): its pairs are skipped
      const promise = pool.call('formatPairs', [batch, settings]).catch((error) => batch.map((pair) => lost(pair, error)));
      pending.push(promise);
      next += batch.length;
    }
  };
  try {
    yield* formatPairs([pairs[0]], settings);
    fill();
    while (pending.length > 0) {
      const outcomes = await pending.shift();
      fill();
      yield* outcomes;
    }
  } finally {
    await pool.close();
  }
}

module.exports = { alignPairs };
