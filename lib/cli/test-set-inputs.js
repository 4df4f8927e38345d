'use strict';

// The inputs of a test-set run of sorvik-align: the pairs of the reference
// and one hypothesis input, their problems and notes written to stderr as
// they are found, and the scoring options the command line asks for.

const { readTranscriptPairs } = require('./read-transcripts');

const PROGRAM = 'sorvik-align';

/** The normalisation and tokeniser options of errorRates that the command line asks for. */
function scoringSettings(options) {
  const scoring = {};
  if (Object.keys(options.normalize).length > 0) scoring.normalize = options.normalize;
  if (options.tokenizer !== undefined) scoring.tokenizer = options.tokenizer;
  if (options.locale !== undefined) scoring.locale = options.locale;
  return scoring;
}

/** Reads the pairs of the inputs and writes their problems and notes to stderr. */
async function readInputs(options, io, hypFile = options.hypFile) {
  if (options.refFile === undefined) return { pairs: [{ ref: options.ref, hyp: options.hyp }], problems: 0 };
  const read = await readTranscriptPairs({ ...options, hypFile }, { stdin: io.stdin });
  for (const note of read.notes) io.stderr.write(`${PROGRAM}: note: ${note}\n`);
  for (const message of read.messages) io.stderr.write(`${PROGRAM}: ${message}\n`);
  return { pairs: read.pairs, problems: read.messages.length };
}

module.exports = { readInputs, scoringSettings, PROGRAM };
