'use strict';

// The sorvik-align command: aligns one pair of texts given as arguments, or
// the line pairs of two inputs, and writes each pair's alignment and error
// rates as soon as it is done, then the totals. A line that cannot be
// aligned is reported on stderr and skipped; the others go on.

const { withRate } = require('../error-rates');
const { defaultThreads } = require('../pool');
const { parseCommandLine, UsageError, USAGE } = require('./command-line');
const { readPairs, InputError } = require('./read-pairs');
const { createFormatter } = require('./formats');
const { alignPairs } = require('./align-pairs');
const { addEvents } = require('./alignment-events');
const { Output, OutputError } = require('./output');
const { HtmlReport } = require('./html-report');
const { ProgressBar } = require('./progress-bar');
const { visible } = require('./visible-text');

const PROGRAM = 'sorvik-align';
const EXIT_OK = 0;
const EXIT_INPUT = 1;
const EXIT_USAGE = 2;
// Below this many pairs the run is over before a bar would tell anything.
const PROGRESS_MIN_PAIRS = 20;
const DEFAULT_WIDTH = 80;

function version() {
  return require('../../package.json').version;
}

// --color and --no-color first, then FORCE_COLOR (any value but "", "0" and
// "false" forces colour, "0" and "false" turn it off), then a non-empty
// NO_COLOR, then whether the output is a terminal.
function useColour(option, stdout, env) {
  if (option !== undefined) return option;
  const force = env.FORCE_COLOR;
  if (force !== undefined && force !== '') return force !== '0' && force.toLowerCase() !== 'false';
  if (env.NO_COLOR) return false;
  return Boolean(stdout.isTTY);
}

class Totals {
  constructor() {
    this.lines = 0;
    this.aligned = 0;
    this.skipped = 0;
    this.wer = { substitutions: 0, deletions: 0, insertions: 0, referenceLength: 0 };
    this.cer = { substitutions: 0, deletions: 0, insertions: 0, referenceLength: 0 };
    this.alignmentEvents = { matches: 0, substitutions: 0, deletions: 0, insertions: 0, merges: 0, splits: 0 };
  }

  add(outcome) {
    this.lines += 1;
    if (outcome.error !== undefined) {
      this.skipped += 1;
      return;
    }
    this.aligned += 1;
    for (const unit of ['wer', 'cer']) {
      for (const key of Object.keys(this[unit])) this[unit][key] += outcome.errorRates[unit][key];
    }
    addEvents(this.alignmentEvents, outcome.alignmentEvents);
  }

  record() {
    return {
      lines: this.lines,
      aligned: this.aligned,
      skipped: this.skipped,
      errorRates: { wer: withRate({ ...this.wer }), cer: withRate({ ...this.cer }) },
      alignmentEvents: { ...this.alignmentEvents },
    };
  }
}

async function execute(options, io) {
  const fromFiles = options.refFile !== undefined;
  const pairs = fromFiles
    ? await readPairs(options.refFile, options.hypFile, { stdin: io.stdin })
    : [{ ref: options.ref, hyp: options.hyp }];
  const output = new Output(io.stdout);
  const settings = {
    format: options.format,
    fromFiles,
    quiet: options.quiet,
    color: useColour(options.color, io.stdout, io.env),
    width: options.width || io.stdout.columns || DEFAULT_WIDTH,
    html: options.html !== undefined,
    beamSize: options.beamSize,
  };
  const formatter = createFormatter(options.format, settings);
  const report = options.html === undefined ? null : new HtmlReport(options.html);
  const progress = pairs.length >= PROGRESS_MIN_PAIRS && io.stderr.isTTY ? new ProgressBar(io.stderr, pairs.length) : null;
  const totals = new Totals();
  let printed = 0;
  try {
    await output.write(formatter.begin());
    const jobs = options.jobs === undefined ? defaultThreads() : options.jobs;
    for await (const outcome of alignPairs(pairs, jobs, settings)) {
      totals.add(outcome);
      if (progress) progress.clear();
      if (outcome.error !== undefined) {
        const where = outcome.line === undefined ? '' : `line ${outcome.line}: `;
        io.stderr.write(`${PROGRAM}: ${where}${visible(outcome.error)}\n`);
      }
      if (outcome.text !== '') {
        await output.write(printed > 0 ? formatter.separator + outcome.text : outcome.text);
        printed += 1;
      }
      if (report) report.pair(outcome.html);
      if (progress) progress.update(totals.lines);
    }
    if (progress) progress.clear();
    await output.write(formatter.totals(totals.record(), printed));
    if (report) report.finish(totals.record());
  } finally {
    if (progress) progress.clear();
    if (report) report.close();
  }
  return totals.skipped > 0 ? EXIT_INPUT : EXIT_OK;
}

/**
 * Runs the command and resolves to its exit status.
 * @param {string[]} argv arguments after the program name
 * @param {{ stdout, stderr, env, stdin? }} io
 * @returns {Promise<number>}
 */
async function main(argv, io) {
  try {
    const options = parseCommandLine(argv);
    if (options.help) {
      await new Output(io.stdout).write(`${USAGE}\n`);
      return EXIT_OK;
    }
    if (options.version) {
      await new Output(io.stdout).write(`${PROGRAM} ${version()}\n`);
      return EXIT_OK;
    }
    return await execute(options, io);
  } catch (error) {
    if (error instanceof UsageError) {
      io.stderr.write(`${PROGRAM}: ${error.message}\nTry "${PROGRAM} --help".\n`);
      return EXIT_USAGE;
    }
    if (error instanceof InputError) {
      io.stderr.write(`${PROGRAM}: ${visible(error.message)}\n`);
      return EXIT_INPUT;
    }
    if (error instanceof OutputError) {
      if (error.quiet) return EXIT_OK;
      io.stderr.write(`${PROGRAM}: ${visible(error.message)}\n`);
      return EXIT_INPUT;
    }
    throw error;
  }
}

module.exports = { main, EXIT_OK, EXIT_INPUT, EXIT_USAGE };
