'use strict';

// A pool's corpusErrorRates on a corpus large enough to share: the pairs
// are cut into a few pieces per thread, which the workers score at once,
// and the pieces' answers are joined into the result the synchronous call
// gives: every pair in order, totals from the summed counts (whole numbers,
// so the sums and the rates are exactly those of one call), one
// normalization record shared by all. Errors name the pair by its index in
// the whole corpus and the first failing piece's error wins, which is the
// error of the synchronous call. Each piece's pairs are rebuilt as soon as
// the pieces before it are in, while the other workers go on.

const { OwnArray } = require('./own-array');
const { corpusResult } = require('./error-rates');
const { readPairs, readTotals } = require('./pool-results');
const { sharedMemoryAvailable, sharedJob } = require('./pool-shared-corpus');

// Pieces of fewer pairs cost more in messages than they save.
const MIN_PIECE_PAIRS = 64;
// More than one piece per thread, so that a worker slowed by other work on
// the machine holds the call up less.
const PIECES_PER_THREAD = 2;

function copyRange(values, start, end) {
  const copy = OwnArray.detached();
  for (let k = start; k < end; k += 1) copy.set(k - start, values[k]);
  return copy.done();
}

/**
 * How a corpusErrorRates call goes to the workers: null when it is to go
 * as it is (too few pairs, arrays the function rejects, more arguments than
 * it takes); { shared } (a job of pool-shared-corpus.js, in `spare` when
 * that memory is large enough) for a corpus of strings where the host has
 * shared memory; otherwise { pieces }, the
 * arguments of each piece and the index of its first pair ({ args, first }),
 * in order. Each element is read once, here. Options are copied once here,
 * so that their getters run once as for one call; a copy that fails throws
 * its DataCloneError. A call for alignments is one piece (those results are
 * cloned as they are).
 */
function splitCorpus(args, threads, spare) {
  const [refs, hyps, options] = args;
  if (args.length > 3 || !Array.isArray(refs) || !Array.isArray(hyps) || refs.length !== hyps.length) return null;
  const count = refs.length;
  const pieces = Math.min(threads * PIECES_PER_THREAD, Math.floor(count / MIN_PIECE_PAIRS));
  if (pieces < 2) return null;
  let copied;
  if (options !== undefined) {
    // older Node.js: no copy at hand, so the call goes whole
    if (typeof structuredClone !== 'function') return null;
    copied = structuredClone(options);
    if (copied !== null && typeof copied === 'object' && copied.alignment === true) {
      return { pieces: [{ args: [refs, hyps, copied], first: 0 }] };
    }
  }
  let refsCopy;
  let hypsCopy;
  const shared = sharedMemoryAvailable() ? sharedJob(refs, hyps, threads, copied, spare) : null;
  if (shared !== null && shared.job) return { shared: shared.job };
  if (shared !== null) {
    refsCopy = shared.refs;
    hypsCopy = shared.hyps;
  } else {
    refsCopy = copyRange(refs, 0, count);
    hypsCopy = copyRange(hyps, 0, count);
  }
  const split = new OwnArray();
  for (let p = 0; p < pieces; p += 1) {
    const start = Math.floor((count * p) / pieces);
    const end = Math.floor((count * (p + 1)) / pieces);
    const pieceRefs = copyRange(refsCopy, start, end);
    const pieceHyps = copyRange(hypsCopy, start, end);
    split.set(p, { args: options === undefined ? [pieceRefs, pieceHyps] : [pieceRefs, pieceHyps, copied], first: start });
  }
  return { pieces: split.done() };
}

/**
 * The corpusErrorRates result of the pieces' answers: `answers` are
 * Promises, in the pieces' order, of the workers' replies ({ packed } or,
 * should a piece not pack, { value }).
 */
function joinCorpus(answers) {
  const pairs = OwnArray.detached();
  const wers = new OwnArray();
  const cers = new OwnArray();
  const arrived = { __proto__: null };
  let next = 0;
  let size = 0;
  let normalization;
  let failure = null;
  const take = (index, reply) => {
    arrived[index] = reply;
    while (failure === null && arrived[next] !== undefined) {
      const { packed, value } = arrived[next];
      arrived[next] = null;
      if (packed) {
        if (next === 0) normalization = packed.rest;
        size += readPairs(packed.numbers, normalization, pairs, size);
        const totals = readTotals(packed.numbers);
        wers.set(next, totals.wer);
        cers.set(next, totals.cer);
      } else {
        if (next === 0) normalization = value.normalization;
        for (let k = 0; k < value.pairs.length; k += 1) pairs.set(size++, value.pairs[k]);
        wers.set(next, value.wer);
        cers.set(next, value.cer);
      }
      next += 1;
    }
  };
  const fail = (index, error) => {
    if (failure === null || index < failure.index) failure = { index, error };
  };
  const settled = answers.map((answer, index) =>
    answer.then(
      (reply) => take(index, reply),
      (error) => fail(index, error),
    ),
  );
  return Promise.all(settled).then(() => {
    if (failure !== null) throw failure.error;
    return corpusResult(wers.done(), cers.done(), normalization, pairs.done());
  });
}

module.exports = { splitCorpus, joinCorpus, MIN_PIECE_PAIRS };
