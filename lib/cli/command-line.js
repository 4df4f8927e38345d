'use strict';

// Reads the command line of sorvik-align into a plain options record.

const { parseArgs } = require('node:util');

const USAGE = `Usage:
  sorvik-align [options] "reference text" "hypothesis text"
  sorvik-align [options] --ref-file REF.txt --hyp-file HYP.txt

Aligns the words of a hypothesis with those of a reference and prints the
segments (matches, substitutions S, insertions I, deletions D) and the word
and character error rates. With files, line k of one is aligned with line k
of the other.

Options:
  --ref-file FILE    reference texts, one per line (UTF-8)
  --hyp-file FILE    hypothesis texts, one per line (UTF-8)
  --beam-size N      beam size of the search, a whole number >= 1 (default 200)
  --json             print one JSON document instead of text
  --color            colour the text output even when it is not a terminal
  --no-color         never colour (so does a non-empty NO_COLOR variable)
  -h, --help         print this help

Exit status: 0 on success, 1 when an input cannot be read or aligned,
2 for a bad command line.`;

/** A mistake on the command line: reported with a pointer to --help. */
class UsageError extends Error {}

const OPTIONS = {
  'ref-file': { type: 'string' },
  'hyp-file': { type: 'string' },
  'beam-size': { type: 'string' },
  json: { type: 'boolean' },
  color: { type: 'boolean' },
  'no-color': { type: 'boolean' },
  help: { type: 'boolean', short: 'h' },
};

function parseBeamSize(text) {
  if (text === undefined) return undefined;
  const value = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  if (!(value >= 1 && value <= 2147483647)) {
    throw new UsageError(`--beam-size must be a whole number from 1 to 2147483647, got "${text}"`);
  }
  return value;
}

/**
 * @param {string[]} argv the arguments after the program name
 * @returns {{ help: boolean, json: boolean, color: boolean|undefined, beamSize: number|undefined,
 *   refFile?: string, hypFile?: string, ref?: string, hyp?: string }}
 */
function parseCommandLine(argv) {
  let parsed;
  try {
    parsed = parseArgs({ args: argv, options: OPTIONS, allowPositionals: true, strict: true });
  } catch (error) {
    throw new UsageError(error.message);
  }
  const { values, positionals } = parsed;
  const options = {
    help: values.help === true,
    json: values.json === true,
    color: values['no-color'] ? false : values.color ? true : undefined,
    beamSize: undefined,
  };
  if (options.help) return options;
  if (values.color && values['no-color']) throw new UsageError('--color and --no-color exclude each other');
  options.beamSize = parseBeamSize(values['beam-size']);
  const refFile = values['ref-file'];
  const hypFile = values['hyp-file'];
  if (refFile !== undefined || hypFile !== undefined) {
    if (refFile === undefined || hypFile === undefined) {
      throw new UsageError('--ref-file and --hyp-file go together: give both');
    }
    if (positionals.length > 0) {
      throw new UsageError('give either two texts or --ref-file and --hyp-file, not both');
    }
    return { ...options, refFile, hypFile };
  }
  if (positionals.length !== 2) {
    throw new UsageError(`expected a reference text and a hypothesis text, got ${positionals.length} argument(s)`);
  }
  return { ...options, ref: positionals[0], hyp: positionals[1] };
}

module.exports = { parseCommandLine, UsageError, USAGE };
