'use strict';

// A pool's corpusErrorRates through shared memory: the texts of every pair
// are written once into one SharedArrayBuffer (UTF-16, so that lone
// surrogates reach the workers as they are and are reported as the
// synchronous call reports them), cut into many small chunks of pairs.
// Every free worker takes the next chunk from a shared counter until none
// is left, so that a worker that starts late or runs slowly (a busy
// machine) takes fewer chunks instead of holding the call up; each writes
// its chunks' numbers into the same buffer and answers once. The calling
// thread writes the texts (reading each element once), hands the call to
// its free workers, and rebuilds the result objects from the numbers of
// the chunks scored so far whenever the workers wake it, the rest once all
// have answered. Messages: one each way per worker, whatever the size of
// the corpus. The texts are written before any worker starts: written
// while the workers run, the calling thread waits for a core as they do
// and they wait for it.
//
// Layout of the buffer: the pairs' numbers (RESULT_NUMBERS each), the
// chunks' totals (both levels), the control words, a word per chunk set
// once its numbers are written, the end offset of every text, then the
// texts. Chunk c holds pairs [c * size, (c + 1) * size) and
// its texts are its references followed by its hypotheses.

const { Buffer } = require('node:buffer');
const { OwnArray } = require('./own-array');
const { corpusResult } = require('./error-rates');
const { RESULT_NUMBERS, LEVEL_NUMBERS, writeResult, writeLevel, readResult, readLevel } = require('./pool-results');

// Taken now, so that a program that later replaces built-ins changes nothing.
const SharedMemory = typeof SharedArrayBuffer === 'function' ? SharedArrayBuffer : null;
const atomics =
  typeof Atomics === 'object' && Atomics !== null
    ? {
        add: Atomics.add,
        load: Atomics.load,
        store: Atomics.store,
        compareExchange: Atomics.compareExchange,
        notify: Atomics.notify,
        waitAsync: typeof Atomics.waitAsync === 'function' ? Atomics.waitAsync : undefined,
      }
    : null;
const apply = Reflect.apply;
const slice = String.prototype.slice;
const bufferWrite = Buffer.prototype.write;
const bufferText = Buffer.prototype.toString;
const bufferFrom = Buffer.from;

// Chunks per thread of the pool: enough that the workers that run share
// the work of those that do not get a core at once.
const CHUNKS_PER_THREAD = 16;
// Fewer pairs than this per chunk cost more in taking the chunk than they
// save.
const MIN_CHUNK_PAIRS = 16;
// Control words: the next chunk to take, and the first chunk that failed
// (the number of chunks while none has, -1 once the call failed otherwise).
const NEXT = 0;
const FAILED = 1;
// and the number of chunks scored
const DONE = 2;
const CONTROL_WORDS = 3;
// The calling thread is woken to rebuild the chunks scored so far this many
// times per call at most: the rebuilding is spread over the call instead of
// following it, for a few wake-ups.
const WAKE_UPS = 8;
// Offsets are 32-bit; a corpus longer than this goes the other way.
const MAX_TEXT_UNITS = 2 ** 30;
// UTF-16 units per text that a new buffer has room for at first: one that
// runs short is replaced by a larger one while the texts are written.
const GUESSED_UNITS = 64;

// Shared memory of at most this many bytes is kept for the next call (by
// the pool and by the workers it was sent to); a larger one, of a rare huge
// corpus, is let go once its call is done, so that it does not stay with
// the pool for its life.
const MAX_REUSED_BYTES = 64 * 1024 * 1024;

/** Whether shared memory is small enough to keep for the next call. */
function reusable(memory) {
  return memory.byteLength <= MAX_REUSED_BYTES;
}

/** Whether this host offers what the shared path needs. */
function sharedMemoryAvailable() {
  return SharedMemory !== null && atomics !== null && typeof atomics.add === 'function';
}

// Where the texts start in a job's buffer.
function textsOffset(count, chunks) {
  return 8 * (RESULT_NUMBERS * count + 2 * LEVEL_NUMBERS * chunks) + 4 * (CONTROL_WORDS + chunks + 2 * count);
}

/** The views of a job's buffer, alike on both sides. */
function viewsOf({ memory, count, chunks }) {
  const resultBytes = 8 * RESULT_NUMBERS * count;
  const totalBytes = 8 * 2 * LEVEL_NUMBERS * chunks;
  const controlAt = resultBytes + totalBytes;
  const scoredAt = controlAt + 4 * CONTROL_WORDS;
  const endsAt = scoredAt + 4 * chunks;
  const textsAt = textsOffset(count, chunks);
  return {
    results: new Float64Array(memory, 0, RESULT_NUMBERS * count),
    totals: new Float64Array(memory, resultBytes, 2 * LEVEL_NUMBERS * chunks),
    control: new Int32Array(memory, controlAt, CONTROL_WORDS),
    // 1 for each chunk whose numbers are written
    scored: new Int32Array(memory, scoredAt, chunks),
    ends: new Int32Array(memory, endsAt, 2 * count),
    texts: bufferFrom(memory, textsAt, memory.byteLength - textsAt),
  };
}

// The first pair of chunk c and its number of pairs. Its texts are, in
// order, the references then the hypotheses of those pairs: text j of the
// chunk is the reference of pair start + j for j below size, then the
// hypothesis of pair start + j - size.
function chunkBounds(count, chunks, c) {
  const start = Math.floor((count * c) / chunks);
  return { start, size: Math.floor((count * (c + 1)) / chunks) - start };
}

/**
 * A job for the corpus `refs`, `hyps`, each element read once, here, in
 * the order of the chunks (a chunk's references, then its hypotheses):
 * { job } for a corpus of strings, or { refs, hyps }, copies of the two
 * arrays, when an element is not a string (token arrays and wrong values go
 * the way that copies them as they are) or the corpus is too long for the
 * offsets; null, before any element is read, when no shared memory of the
 * size needed can be had. `job.message` is what each worker gets. A chunk's texts are
 * joined as they are read and written into the buffer at once (a joined
 * text kept until the end costs twice as much to write). `spare` is shared
 * memory of an earlier job that no worker holds any more, used again when
 * large enough: writing to pages that were never touched costs far more
 * than writing the texts.
 */
function sharedJob(refs, hyps, threads, options, spare) {
  const count = refs.length;
  const chunks = Math.max(1, Math.min(threads * CHUNKS_PER_THREAD, Math.floor(count / MIN_CHUNK_PAIRS)));
  const textsAt = textsOffset(count, chunks);
  let memory = spare !== null && spare !== undefined && spare.byteLength > textsAt ? spare : null;
  try {
    if (memory === null) memory = new SharedMemory(textsAt + 4 * GUESSED_UNITS * count);
  } catch (error) {
    // no shared memory of that size to be had (an address-space limit):
    // the other way copies the arrays as they are
    if (error instanceof RangeError) return null;
    throw error;
  }
  let texts = bufferFrom(memory, textsAt, memory.byteLength - textsAt);
  const ends = new Int32Array(2 * count);
  let units = 0;
  let text = '';
  let stop = -1;
  let stopValue;
  // values[start..end) joined to the chunk's text, the end of each stored at
  // base + k; false at the first one that cannot go this way
  const read = (values, start, end, base) => {
    for (let k = start; k < end; k += 1) {
      const value = values[k];
      if (typeof value !== 'string' || units + value.length > MAX_TEXT_UNITS) {
        stop = base + k;
        stopValue = value;
        return false;
      }
      text += value;
      units += value.length;
      ends[base + k] = units;
    }
    return true;
  };
  for (let c = 0; c < chunks; c += 1) {
    const { start, size } = chunkBounds(count, chunks, c);
    const end = start + size;
    const at = units;
    text = '';
    // the references, then the hypotheses
    if (!read(refs, start, end, start) || !read(hyps, start, end, end)) {
      return copiesOf(refs, hyps, { count, chunks, ends, texts, text }, stop, stopValue);
    }
    if (2 * units > texts.length) {
      // more text than guessed: a larger buffer, guessed from the chunks so
      // far, with the texts written until now
      const larger = new SharedMemory(textsAt + 2 * Math.max(2 * units, Math.ceil((units * chunks) / (c + 1))));
      new Uint8Array(larger, textsAt, 2 * at).set(new Uint8Array(memory, textsAt, 2 * at));
      memory = larger;
      texts = bufferFrom(memory, textsAt, memory.byteLength - textsAt);
    }
    // written at once, while the chunk's joined texts are young
    if (units > at) apply(bufferWrite, texts, [text, 2 * at, 'utf16le']);
  }
  const message = { memory, count, chunks, options };
  const views = viewsOf(message);
  atomics.store(views.control, NEXT, 0);
  atomics.store(views.control, FAILED, chunks);
  atomics.store(views.control, DONE, 0);
  views.scored.fill(0);
  views.ends.set(ends);
  // the pairs rebuilt so far, those of chunks [0, rebuilt)
  return { job: { message, views, count, chunks, pairs: OwnArray.detached(), rebuilt: 0, watching: false } };
}

/**
 * Copies of `refs` and `hyps` when reading them into chunks stopped at
 * element `stop` of the reading order (whose value is `value`): the strings
 * read before it come back out of the chunks' joined texts, the elements
 * after it are read now.
 */
function copiesOf(refs, hyps, read, stop, value) {
  const { count, chunks, ends, texts, text } = read;
  const copies = [OwnArray.detached(), OwnArray.detached()];
  let unit = 0;
  for (let c = 0; c < chunks; c += 1) {
    const { start, size } = chunkBounds(count, chunks, c);
    const chunkStart = unit;
    for (let j = 0; j < 2 * size; j += 1) {
      const at = 2 * start + j;
      let element;
      if (at < stop && 2 * start + 2 * size <= stop) {
        // a chunk written into the buffer
        element = apply(bufferText, texts, ['utf16le', 2 * unit, 2 * ends[at]]);
        unit = ends[at];
      } else if (at < stop) {
        // the chunk being read: its joined text so far
        element = apply(slice, text, [unit - chunkStart, ends[at] - chunkStart]);
        unit = ends[at];
      } else if (at === stop) {
        element = value;
      } else {
        element = j < size ? refs[start + j] : hyps[start + j - size];
      }
      if (j < size) copies[0].set(start + j, element);
      else copies[1].set(start + j - size, element);
    }
  }
  return { refs: copies[0].done(), hyps: copies[1].done() };
}

/**
 * A worker's part of a job: takes chunks until none is left (or one before
 * them failed), scores each with `scoreCorpus` and writes its numbers.
 * Resolves to what the worker answers: the normalization record, and the
 * first error it met with the index of its chunk.
 */
function scoreSharedChunks(message, scoreCorpus, errorFields) {
  const { count, chunks, options } = message;
  const { control, scored, ends, results, totals, texts } = viewsOf(message);
  const wakeEvery = Math.ceil(chunks / WAKE_UPS);
  let normalization;
  for (;;) {
    const c = atomics.add(control, NEXT, 1);
    if (c >= chunks || c > atomics.load(control, FAILED)) break;
    const { start, size } = chunkBounds(count, chunks, c);
    const first = 2 * start;
    const unitStart = first === 0 ? 0 : ends[first - 1];
    const joined = apply(bufferText, texts, ['utf16le', 2 * unitStart, 2 * ends[first + 2 * size - 1]]);
    const refs = new Array(size);
    const hyps = new Array(size);
    let from = 0;
    for (let k = 0; k < 2 * size; k += 1) {
      const to = ends[first + k] - unitStart;
      if (k < size) refs[k] = joined.slice(from, to);
      else hyps[k - size] = joined.slice(from, to);
      from = to;
    }
    let result;
    try {
      result = scoreCorpus(refs, hyps, options, start);
    } catch (error) {
      // the first failing chunk is the lowest index any worker stored
      for (let failed = atomics.load(control, FAILED); c < failed; failed = atomics.load(control, FAILED)) {
        if (atomics.compareExchange(control, FAILED, failed, c) === failed) break;
      }
      return { normalization, error: { chunk: c, ...errorFields(error) } };
    }
    normalization = result.normalization;
    const { pairs } = result;
    for (let p = 0; p < size; p += 1) writeResult(results, RESULT_NUMBERS * (start + p), pairs[p]);
    writeLevel(totals, 2 * LEVEL_NUMBERS * c, result.wer);
    writeLevel(totals, 2 * LEVEL_NUMBERS * c + LEVEL_NUMBERS, result.cer);
    atomics.store(scored, c, 1);
    if ((atomics.add(control, DONE, 1) + 1) % wakeEvery === 0) atomics.notify(control, DONE);
  }
  return { normalization, error: undefined };
}

/**
 * The corpusErrorRates result of a job whose workers all answered
 * (`answers`: what scoreSharedChunks gave each); throws the error of the
 * first failing chunk, rebuilt by `rebuildError`.
 */
function joinShared(job, answers, rebuildError) {
  let failure = null;
  let normalization;
  for (const answer of answers) {
    if (answer.error !== undefined && (failure === null || answer.error.chunk < failure.chunk)) failure = answer.error;
    if (answer.normalization !== undefined) normalization = answer.normalization;
  }
  if (failure !== null) throw rebuildError(failure);
  rebuildScored(job);
  const { totals } = job.views;
  const pairs = job.pairs.done();
  // the pairs rebuilt while the workers ran had no record to hold yet
  for (let p = 0; p < pairs.length; p += 1) pairs[p].normalization = normalization;
  const wers = OwnArray.detached();
  const cers = OwnArray.detached();
  for (let c = 0; c < job.chunks; c += 1) {
    wers.set(c, readLevel(totals, 2 * LEVEL_NUMBERS * c));
    cers.set(c, readLevel(totals, 2 * LEVEL_NUMBERS * c + LEVEL_NUMBERS));
  }
  return corpusResult(wers.done(), cers.done(), normalization, pairs);
}

// Rebuilds the pairs of the chunks scored without a gap since the last ones
// rebuilt.
function rebuildScored(job) {
  const { count, chunks, views, pairs } = job;
  while (job.rebuilt < chunks && atomics.load(views.scored, job.rebuilt) === 1) {
    const { start, size } = chunkBounds(count, chunks, job.rebuilt);
    for (let p = start; p < start + size; p += 1) pairs.set(p, readResult(views.results, RESULT_NUMBERS * p, null));
    job.rebuilt += 1;
  }
}

/**
 * Rebuilds the job's pairs as the workers score them, woken now and then
 * by the workers (where the host has Atomics.waitAsync), until
 * stopWatching(job).
 */
function watchJob(job) {
  if (atomics.waitAsync === undefined || job.watching) return;
  job.watching = true;
  const { control } = job.views;
  const watch = () => {
    while (job.watching) {
      const done = atomics.load(control, DONE);
      rebuildScored(job);
      if (job.rebuilt === job.chunks) return;
      const wait = atomics.waitAsync(control, DONE, done);
      if (wait.async) {
        wait.value.then(watch);
        return;
      }
    }
  };
  watch();
}

/** Ends watchJob's waiting (the call is settled). */
function stopWatching(job) {
  if (!job.watching) return;
  job.watching = false;
  atomics.notify(job.views.control, DONE);
}

/** Tells the job's workers to take no more chunks (the call failed). */
function abandonJob(job) {
  atomics.store(job.views.control, FAILED, -1);
}

/** Whether workers that are free now can still take chunks of the job. */
function chunksLeft(job) {
  const { control } = job.views;
  return atomics.load(control, NEXT) < job.chunks && atomics.load(control, FAILED) === job.chunks;
}

module.exports = {
  sharedMemoryAvailable,
  sharedJob,
  scoreSharedChunks,
  watchJob,
  stopWatching,
  joinShared,
  chunksLeft,
  abandonJob,
  reusable,
  MIN_CHUNK_PAIRS,
  MAX_REUSED_BYTES,
};
