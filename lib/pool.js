'use strict';

// A pool of worker threads that runs the package's functions off the calling
// thread and answers with Promises. Each call costs one structured clone of
// its arguments and of its result, on top of the work itself; workers start
// on first need (each loads the module once) and are kept until close().
// Results that pool-results.js knows (corpusErrorRates) come back as numbers
// in a transferred buffer and are rebuilt here, far cheaper than a clone,
// and a large corpus is scored by several workers at once: a corpus of
// strings through shared memory, in chunks that each free worker takes
// until none is left (pool-shared-corpus.js), another in pieces
// (pool-corpus.js).

const os = require('node:os');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { checkOptions, checkInteger } = require('./arguments');
const { PACKED_RESULTS } = require('./pool-results');
const { splitCorpus, joinCorpus } = require('./pool-corpus');
const { joinShared, chunksLeft, abandonJob, watchJob, stopWatching, reusable } = require('./pool-shared-corpus');
const { OwnArray } = require('./own-array');

const WORKER_SCRIPT = path.join(__dirname, 'pool-worker.js');
const PACKAGE_ENTRY = path.join(__dirname, '..', 'index.js');
const MAX_THREADS = 1024;
const ERROR_TYPES = { Error, TypeError, RangeError, SyntaxError, ReferenceError, EvalError, URIError };

function defaultThreads() {
  return typeof os.availableParallelism === 'function' ? os.availableParallelism() : Math.max(1, os.cpus().length);
}

// The worker sends an error as plain fields; it is rebuilt here as the same
// kind of error with the same message.
function rebuildError({ name, message, code }) {
  const Type = Object.prototype.hasOwnProperty.call(ERROR_TYPES, name) ? ERROR_TYPES[name] : Error;
  const error = new Type(message);
  if (Type === Error && name !== 'Error') error.name = name;
  if (code !== undefined) error.code = code;
  return error;
}

// The tasks waiting for a worker, in order, in a record without a prototype:
// index accessors that a program puts on Array.prototype cannot take them.
class TaskQueue {
  constructor() {
    this.items = { __proto__: null };
    this.head = 0;
    this.tail = 0;
  }

  get length() {
    return this.tail - this.head;
  }

  push(task) {
    this.items[this.tail++] = task;
  }

  shift() {
    const task = this.items[this.head];
    delete this.items[this.head++];
    return task;
  }
}

class Pool {
  /**
   * @param {number} threads
   * @param {string} [modulePath] the module whose exports the workers call
   *   (the package's own entry by default)
   */
  constructor(threads, modulePath = PACKAGE_ENTRY) {
    this.threads = threads;
    this.modulePath = modulePath;
    // the package's own functions, whose results travel packed
    this.packs = modulePath === PACKAGE_ENTRY;
    // the workers, an array without a prototype for the same reason
    this.slots = Object.setPrototypeOf([], null);
    this.queue = new TaskQueue();
    this.nextId = 0;
    this.closing = null;
    // calls through shared memory that workers are on, oldest first, which
    // a worker that comes free joins while they have chunks left
    this.sharing = Object.setPrototypeOf([], null);
    // the shared memory of the last such call, once no worker holds it
    this.spare = null;
  }

  /** Calls the package's function `name` with `args` on a worker. */
  call(name, args) {
    if (this.closing) return Promise.reject(new Error(`pool.${name}: the pool is closed`));
    return this.enqueue({ name, args });
  }

  // A Promise of the task's answer; the task waits in order for a worker.
  enqueue(task) {
    return new Promise((resolve, reject) => {
      task.id = this.nextId++;
      task.resolve = resolve;
      task.reject = reject;
      this.queue.push(task);
      this.dispatch();
    });
  }

  /**
   * Runs several calls ([name, args] each) on one worker in one message and
   * resolves to their outcomes in order: { value } or { error }. For many
   * small calls, where a message per call would cost more than the call.
   */
  callMany(calls) {
    if (this.closing) return Promise.reject(new Error('pool.callMany: the pool is closed'));
    return this.enqueue({ name: 'callMany', batch: calls });
  }

  align(...args) {
    return this.call('align', args);
  }

  errorRates(...args) {
    return this.call('errorRates', args);
  }

  /**
   * A corpus of a few hundred pairs or more is cut into pieces that several
   * workers score at once; the answer is the one of a single call.
   */
  corpusErrorRates(...args) {
    const name = 'corpusErrorRates';
    if (this.closing || !this.packs) return this.call(name, args);
    let split;
    try {
      split = splitCorpus(args, this.threads, this.spare);
    } catch (error) {
      // options that cannot be copied to a worker
      return Promise.reject(error);
    }
    if (split === null) return this.call(name, args);
    if (split.shared) {
      if (split.shared.message.memory === this.spare) this.spare = null;
      return this.share(name, split.shared);
    }
    const { pieces } = split;
    if (pieces.length === 1) return this.call(name, pieces[0].args);
    return joinCorpus(pieces.map(({ args: pieceArgs, first }) => this.enqueue({ name, args: pieceArgs, first, raw: true })));
  }

  // A call through shared memory, with its texts written: it goes to every
  // free worker.
  share(name, job) {
    return this.enqueue({ name, job, answers: new OwnArray(), answered: 0, pending: 0, finished: false });
  }

  // Settles a shared call once: with `error`, or with the result of its
  // workers' answers.
  finishShared(task, error) {
    if (task.finished) return;
    task.finished = true;
    stopWatching(task.job);
    const { sharing } = this;
    let index = 0;
    while (index < sharing.length && sharing[index] !== task) index++;
    if (index < sharing.length) {
      for (; index + 1 < sharing.length; index++) sharing[index] = sharing[index + 1];
      sharing.length -= 1;
    }
    if (error !== undefined) {
      abandonJob(task.job);
      task.reject(error);
      return;
    }
    try {
      task.resolve(joinShared(task.job, task.answers.done(), rebuildError));
    } catch (failure) {
      task.reject(failure);
    }
  }

  // The oldest shared call whose chunks are not all taken, or null.
  joinable() {
    for (let k = 0; k < this.sharing.length; k++) {
      if (chunksLeft(this.sharing[k].job)) return this.sharing[k];
    }
    return null;
  }

  compareSystems(...args) {
    return this.call('compareSystems', args);
  }

  /**
   * Stops taking calls (later ones reject), lets the calls already made
   * finish, then stops the workers. Resolves once they have exited.
   */
  close() {
    if (!this.closing) {
      this.closing = new Promise((resolve) => {
        this.whenIdle = resolve;
      }).then(() => {
        const exits = new OwnArray();
        for (let k = 0; k < this.slots.length; k++) exits.set(k, this.slots[k].worker.terminate());
        return Promise.all(exits.done()).then(() => undefined);
      });
      this.checkIdle();
    }
    return this.closing;
  }

  checkIdle() {
    if (this.whenIdle && this.queue.length === 0 && this.slotWhere(true) === null) {
      const resolve = this.whenIdle;
      this.whenIdle = null;
      resolve();
    }
  }

  dispatch() {
    for (;;) {
      let joining = this.joinable();
      if (joining === null && this.queue.length === 0) break;
      let slot = this.slotWhere(false);
      if (!slot && this.slots.length < this.threads) slot = this.startWorker();
      if (!slot) break;
      if (joining === null) {
        const task = this.queue.shift();
        if (task.job) {
          this.sharing[this.sharing.length] = task;
          joining = task;
          watchJob(task.job);
        } else {
          this.post(slot, task);
          continue;
        }
      }
      joining.pending += 1;
      slot.task = joining;
      slot.worker.ref();
      // a worker keeps the shared memory it was sent last (when not too
      // large): sending it again costs far more than the rest of the message
      const { message } = joining.job;
      const shared = slot.memory === message.memory ? { count: message.count, chunks: message.chunks, options: message.options } : message;
      slot.memory = reusable(message.memory) ? message.memory : null;
      slot.worker.postMessage({ id: joining.id, shared });
    }
    this.checkIdle();
  }

  // Sends one task to the worker of `slot`.
  post(slot, task) {
    try {
      let request;
      if (task.batch) request = { id: task.id, batch: task.batch };
      else if (task.first !== undefined) request = { id: task.id, name: task.name, args: task.args, first: task.first };
      else request = { id: task.id, name: task.name, args: task.args };
      slot.worker.postMessage(request);
    } catch (error) {
      // arguments that cannot be cloned (a function, for one) never leave this thread
      task.reject(error);
      return;
    }
    slot.task = task;
    slot.worker.ref();
  }

  // The first worker that is busy (or idle), or null.
  slotWhere(busy) {
    for (let k = 0; k < this.slots.length; k++) {
      if ((this.slots[k].task !== null) === busy) return this.slots[k];
    }
    return null;
  }

  startWorker() {
    const worker = new Worker(WORKER_SCRIPT, { workerData: { modulePath: this.modulePath, packResults: this.packs } });
    const slot = { worker, task: null, memory: null };
    worker.on('message', (reply) => {
      const { task } = slot;
      if (!task || reply.id !== task.id) return;
      slot.task = null;
      worker.unref();
      // the next task goes out before this answer is rebuilt, so that the
      // worker does not wait for this thread meanwhile
      this.dispatch();
      if (reply.shared) {
        task.answers.set(task.answered++, reply.shared);
        task.pending -= 1;
        if (task.pending === 0) {
          this.finishShared(task);
          // no worker holds the memory now (a lost worker never answers)
          const { memory } = task.job.message;
          if (reusable(memory) && (this.spare === null || this.spare.byteLength < memory.byteLength)) this.spare = memory;
        }
      } else if (reply.outcomes) {
        task.resolve(reply.outcomes.map((item) => (item.error ? { error: rebuildError(item.error) } : { value: item.value })));
      } else if (reply.error) {
        task.reject(rebuildError(reply.error));
      } else if (task.raw) {
        // a piece of a call, rebuilt where the pieces are joined
        task.resolve(reply);
      } else if (reply.packed) {
        task.resolve(PACKED_RESULTS[task.name].unpack(reply.packed));
      } else {
        task.resolve(reply.value);
      }
    });
    const lose = (reason) => {
      const { slots } = this;
      let index = 0;
      while (index < slots.length && slots[index] !== slot) index++;
      if (index === slots.length) return;
      for (; index + 1 < slots.length; index++) slots[index] = slots[index + 1];
      slots.length -= 1;
      const { task } = slot;
      slot.task = null;
      if (task) {
        const error = new Error(`pool.${task.name}: the worker thread stopped before answering (${reason})`);
        if (task.job) this.finishShared(task, error);
        else task.reject(error);
      }
      this.dispatch();
    };
    worker.on('error', (error) => lose(error && error.message ? error.message : String(error)));
    worker.on('exit', (code) => lose(`exit code ${code}`));
    worker.unref();
    this.slots[this.slots.length] = slot;
    return slot;
  }
}

/**
 * A pool of `threads` worker threads (the machine's available parallelism
 * by default) whose align, errorRates and corpusErrorRates return Promises of
 * what the synchronous functions of the package return or throw.
 * @param {{ threads?: number }} [options]
 */
function createPool(options) {
  const checked = checkOptions('createPool', options, ['threads']);
  const threads =
    checked.threads === undefined ? defaultThreads() : checkInteger('createPool', 'options.threads', checked.threads, 1, MAX_THREADS);
  return new Pool(threads);
}

module.exports = { createPool, defaultThreads, Pool };
