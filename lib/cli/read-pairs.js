'use strict';

// Reads the reference and hypothesis files of sorvik-align: UTF-8 text, one
// text per line, line k of one file paired with line k of the other.

const fs = require('node:fs');

/** An input that cannot be read or used; the message names the file. */
class InputError extends Error {}

const REASONS = {
  ENOENT: 'no such file',
  EISDIR: 'it is a directory',
  EACCES: 'permission denied',
  EPERM: 'permission denied',
};

function readLines(file, role) {
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (error) {
    const reason = REASONS[error.code] || error.message;
    throw new InputError(`cannot read the ${role} file "${file}": ${reason}`);
  }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new InputError(`cannot read the ${role} file "${file}": it is not valid UTF-8 text`);
  }
  const lines = text.split(/\r?\n/);
  // a final line break ends the last line, it does not start another
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

/**
 * @returns {{ ref: string, hyp: string, line: number }[]} line numbers from 1
 */
function readPairs(refFile, hypFile) {
  const refLines = readLines(refFile, 'reference');
  const hypLines = readLines(hypFile, 'hypothesis');
  if (refLines.length !== hypLines.length) {
    throw new InputError(
      `the files do not pair up: the reference file "${refFile}" has ${refLines.length} line(s), ` +
        `the hypothesis file "${hypFile}" has ${hypLines.length}`,
    );
  }
  return refLines.map((ref, index) => ({ ref, hyp: hypLines[index], line: index + 1 }));
}

module.exports = { readPairs, InputError };
