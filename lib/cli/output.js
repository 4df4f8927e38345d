'use strict';

// Writes the output of sorvik-align to a stream, one piece at a time, and
// waits for each write to be taken (so that a slow reader holds the command
// back instead of filling memory). A failed write ends the run with one
// line that says why; a reader of the main output that stopped reading
// (EPIPE, as with head) ends it quietly. Any other output whose reader
// stops (the HTML report written to a pipe) is a failure like the others.

/** The output cannot be written; the message says where and why. */
class OutputError extends Error {
  constructor(message, { quiet = false } = {}) {
    super(message);
    this.quiet = quiet;
  }
}

const REASONS = {
  ENOSPC: 'no space left on the device',
  EDQUOT: 'disk quota exceeded',
  EFBIG: 'the file is too large',
  EIO: 'input/output error',
  EACCES: 'permission denied',
  EBADF: 'it is not open for writing',
};

/**
 * @param {string} where the output, for the message
 * @param {Error} error
 * @param {{ mainOutput?: boolean }} [kind] mainOutput: a closed pipe is a reader done reading
 */
function writeFailure(where, error, { mainOutput = false } = {}) {
  if (error && error.code === 'EPIPE') {
    if (mainOutput) return new OutputError(`${where}: the reader stopped reading`, { quiet: true });
    return new OutputError(`cannot write ${where}: the reader stopped reading before the end (EPIPE)`);
  }
  const reason = (error && REASONS[error.code]) || (error && error.message) || String(error);
  const code = error && error.code ? ` (${error.code})` : '';
  return new OutputError(`cannot write ${where}: ${reason}${code}`);
}

class Output {
  /** @param {{ write(text: string, callback?: (error?: Error) => void): boolean, on?: Function }} stream */
  constructor(stream, where = 'the output', { mainOutput = where === 'the output' } = {}) {
    this.stream = stream;
    this.where = where;
    this.mainOutput = mainOutput;
    this.failure = null;
    if (typeof stream.on === 'function') {
      stream.on('error', (error) => {
        if (!this.failure) this.failure = writeFailure(where, error, { mainOutput });
      });
    }
  }

  /** Resolves once the stream has taken the text; rejects with an OutputError if it cannot. */
  write(text) {
    if (this.failure) return Promise.reject(this.failure);
    if (text === '') return Promise.resolve();
    return new Promise((resolve, reject) => {
      const done = (error) => {
        if (error && !this.failure) this.failure = writeFailure(this.where, error, { mainOutput: this.mainOutput });
        if (this.failure) reject(this.failure);
        else resolve();
      };
      let taken;
      try {
        taken = this.stream.write(text, done);
      } catch (error) {
        done(error);
        return;
      }
      // a stand-in without callbacks (nothing to wait for)
      if (typeof this.stream.on !== 'function') done();
      else if (taken === undefined) done();
    });
  }
}

module.exports = { Output, OutputError, writeFailure };
