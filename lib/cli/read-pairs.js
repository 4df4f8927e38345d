'use strict';

// Reads the reference and hypothesis inputs of sorvik-align (a file, or "-"
// for standard input): one text per line, line k of one paired with line k
// of the other. Each input is read in chunks and split into lines as bytes,
// so memory stays near the size of the input, and reading stops at
// MAX_INPUT_BYTES so that a source that never ends (/dev/zero) cannot take
// the machine. Each line is decoded as UTF-8 on its own: a line that is not
// UTF-8 spoils that line only.

const fs = require('node:fs');

/** An input that cannot be read or used; the message names the file. */
class InputError extends Error {}

/** Largest input read, per file: 256 MiB. */
const MAX_INPUT_BYTES = 256 * 1024 * 1024;
const NEWLINE = 0x0a;
const CARRIAGE_RETURN = 0x0d;
const BOM = '\uFEFF';

const REASONS = {
  ENOENT: 'no such file',
  EISDIR: 'it is a directory',
  EACCES: 'permission denied',
  EPERM: 'permission denied',
};

function describeInput(file, role) {
  return file === '-' ? `the ${role} input (standard input)` : `the ${role} file "${file}"`;
}

function readFailure(file, role, error) {
  const reason = REASONS[error.code] || error.message;
  return new InputError(`cannot read ${describeInput(file, role)}: ${reason}`);
}

function openStream(file, role) {
  if (file === '-') return process.stdin;
  // opened first so that a missing file fails before any stream exists
  let fd;
  try {
    fd = fs.openSync(file, 'r');
    if (fs.fstatSync(fd).isDirectory()) {
      const error = new Error('is a directory');
      error.code = 'EISDIR';
      throw error;
    }
  } catch (error) {
    if (fd !== undefined) fs.closeSync(fd);
    throw readFailure(file, role, error);
  }
  return fs.createReadStream(null, { fd, highWaterMark: 1024 * 1024 });
}

/**
 * The lines of one input as byte buffers, without their line breaks (a
 * final line break ends the last line, it does not start another).
 * @param {string} file a path, or "-" for standard input
 * @param {string} role "reference" or "hypothesis", for messages
 * @param {{ maxBytes?: number, stdin?: NodeJS.ReadableStream }} [limits]
 * @returns {Promise<Buffer[]>}
 */
async function readLineBuffers(file, role, { maxBytes = MAX_INPUT_BYTES, stdin } = {}) {
  const stream = file === '-' && stdin ? stdin : openStream(file, role);
  const lines = [];
  let partial = [];
  let total = 0;
  try {
    for await (const chunk of stream) {
      const bytes = typeof chunk === 'string' ? Buffer.from(chunk) : chunk;
      total += bytes.length;
      if (total > maxBytes) {
        throw new InputError(
          `${describeInput(file, role)} is larger than the input limit of ${maxBytes} bytes ` +
            `(${maxBytes / (1024 * 1024)} MiB); split it into smaller files`,
        );
      }
      let start = 0;
      for (let end = bytes.indexOf(NEWLINE, start); end >= 0; end = bytes.indexOf(NEWLINE, start)) {
        partial.push(bytes.subarray(start, end));
        lines.push(partial.length === 1 ? Buffer.from(partial[0]) : Buffer.concat(partial));
        partial = [];
        start = end + 1;
      }
      if (start < bytes.length) partial.push(Buffer.from(bytes.subarray(start)));
    }
  } catch (error) {
    if (error instanceof InputError) throw error;
    throw readFailure(file, role, error);
  } finally {
    if (stream !== process.stdin && stream !== stdin) stream.destroy();
  }
  if (partial.length > 0) lines.push(Buffer.concat(partial));
  return lines;
}

/**
 * The text of one line, or the reason it cannot be used. A carriage return
 * before the line break belongs to the break; a byte order mark at the
 * start of the first line is not text.
 */
function decodeLine(bytes, number, role) {
  const end = bytes.length > 0 && bytes[bytes.length - 1] === CARRIAGE_RETURN ? bytes.length - 1 : bytes.length;
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes.subarray(0, end));
  } catch (error) {
    if (error && error.code === 'ERR_ENCODING_INVALID_ENCODED_DATA') {
      return { error: `the ${role} line is not valid UTF-8 text` };
    }
    return { error: `the ${role} line (${end} bytes) cannot be read as a string: ${error && error.message}` };
  }
  if (number === 1 && text.startsWith(BOM)) text = text.slice(1);
  return { text };
}

/**
 * Reads both inputs whole (the pairing is checked before any output), and
 * returns the pairs; a pair whose line cannot be decoded carries an `error`
 * instead of its texts.
 * @returns {Promise<({ line: number, ref: string, hyp: string } | { line: number, error: string })[]>}
 */
async function readPairs(refFile, hypFile, limits) {
  if (refFile === '-' && hypFile === '-') {
    throw new InputError('the reference and the hypothesis cannot both come from standard input');
  }
  const refLines = await readLineBuffers(refFile, 'reference', limits);
  const hypLines = await readLineBuffers(hypFile, 'hypothesis', limits);
  return pairLineBuffers(refLines, hypLines, refFile, hypFile);
}

/** The pairs of readPairs from the lines already read (the arrays are emptied as they go). */
function pairLineBuffers(refLines, hypLines, refFile, hypFile) {
  if (refLines.length !== hypLines.length) {
    throw new InputError(
      `the inputs do not pair up: ${describeInput(refFile, 'reference')} has ${refLines.length} line(s), ` +
        `${describeInput(hypFile, 'hypothesis')} has ${hypLines.length}`,
    );
  }
  return refLines.map((bytes, index) => {
    const line = index + 1;
    const ref = decodeLine(bytes, line, 'reference');
    const hyp = decodeLine(hypLines[index], line, 'hypothesis');
    refLines[index] = null;
    hypLines[index] = null;
    const error = ref.error || hyp.error;
    return error ? { line, error } : { line, ref: ref.text, hyp: hyp.text };
  });
}

module.exports = { readPairs, pairLineBuffers, readLineBuffers, decodeLine, InputError, MAX_INPUT_BYTES };
