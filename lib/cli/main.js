'use strict';

// The sorvik-align command: aligns one pair of texts given as arguments, or
// the line pairs of two files, and prints the alignments and error rates.

const { align } = require('../align');
const { errorRates, sumLevel } = require('../error-rates');
const { parseCommandLine, UsageError, USAGE } = require('./command-line');
const { readPairs, InputError } = require('./read-pairs');
const { formatAlignment, formatRates } = require('./format-text');
const { ProgressBar } = require('./progress-bar');

const PROGRAM = 'sorvik-align';
const EXIT_OK = 0;
const EXIT_INPUT = 1;
const EXIT_USAGE = 2;
// Below this many pairs the run is over before a bar would tell anything.
const PROGRESS_MIN_PAIRS = 20;
const DEFAULT_WIDTH = 80;

function useColour(option, stdout, env) {
  if (option !== undefined) return option;
  return Boolean(stdout.isTTY) && !env.NO_COLOR;
}

// The rate and edit counts the command prints of one level.
function printed(level) {
  const { rate, substitutions, deletions, insertions, referenceLength } = level;
  return { rate, substitutions, deletions, insertions, referenceLength };
}

function printedRates(rates) {
  return { wer: printed(rates.wer), cer: printed(rates.cer) };
}

// Totals from the summed counts of every pair, as corpusErrorRates computes them.
function totalRates(pairRates) {
  return printedRates({
    wer: sumLevel(pairRates.map((rates) => rates.wer)),
    cer: sumLevel(pairRates.map((rates) => rates.cer)),
  });
}

function alignPair(pair, beamSize) {
  try {
    const rates = errorRates(pair.ref, pair.hyp);
    const result = {
      ref: pair.ref,
      hyp: pair.hyp,
      segments: align(pair.ref, pair.hyp, { beamSize }),
      errorRates: printedRates(rates),
    };
    return { result, rates };
  } catch (error) {
    const where = pair.line === undefined ? '' : `line ${pair.line}: `;
    throw new InputError(`${where}${error.message}`);
  }
}

function execute(options, io) {
  const fromFiles = options.refFile !== undefined;
  const pairs = fromFiles ? readPairs(options.refFile, options.hypFile) : [{ ref: options.ref, hyp: options.hyp }];
  const color = useColour(options.color, io.stdout, io.env);
  const width = io.stdout.columns || DEFAULT_WIDTH;
  const progress = pairs.length >= PROGRESS_MIN_PAIRS && io.stderr.isTTY ? new ProgressBar(io.stderr, pairs.length) : null;
  const write = (text) => {
    if (progress) progress.clear();
    io.stdout.write(text);
  };
  const results = [];
  const pairRates = [];
  for (const pair of pairs) {
    const { result, rates } = alignPair(pair, options.beamSize);
    results.push(result);
    pairRates.push(rates);
    if (!options.json) {
      const heading = fromFiles ? `line ${pair.line}\n` : '';
      const separator = results.length > 1 ? '\n' : '';
      write(`${separator}${heading}${formatAlignment(result.segments, { color, width })}\n${formatRates(result.errorRates)}\n`);
    }
    if (progress) progress.update(results.length);
  }
  if (progress) progress.clear();
  if (options.json) {
    // JSON has no Infinity: the rate of an empty reference with insertions is null
    const document = fromFiles ? { pairs: results, errorRates: totalRates(pairRates) } : results[0];
    write(`${JSON.stringify(document, null, 2)}\n`);
  } else if (fromFiles) {
    write(`\ntotal over ${results.length} line(s)\n${formatRates(totalRates(pairRates))}\n`);
  }
}

/**
 * Runs the command and returns its exit status.
 * @param {string[]} argv arguments after the program name
 * @param {{ stdout, stderr, env }} io
 */
function main(argv, io) {
  try {
    const options = parseCommandLine(argv);
    if (options.help) {
      io.stdout.write(`${USAGE}\n`);
      return EXIT_OK;
    }
    execute(options, io);
    return EXIT_OK;
  } catch (error) {
    if (error instanceof UsageError) {
      io.stderr.write(`${PROGRAM}: ${error.message}\nTry "${PROGRAM} --help".\n`);
      return EXIT_USAGE;
    }
    if (error instanceof InputError) {
      io.stderr.write(`${PROGRAM}: ${error.message}\n`);
      return EXIT_INPUT;
    }
    throw error;
  }
}

module.exports = { main, EXIT_OK, EXIT_INPUT, EXIT_USAGE };
