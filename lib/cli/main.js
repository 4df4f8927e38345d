'use strict';

// The sorvik-align command: aligns one pair of texts given as arguments, or
// the line pairs of two inputs, and writes each pair's alignment and error
// rates as soon as it is done, then the totals. A line that cannot be
// aligned is reported on stderr and skipped; the others go on.

const { withRate } = require('../error-rates');
const { defaultThreads } = require('../pool');
const { parseCommandLine, UsageError, USAGE } = require('./command-line');
const { InputError } = require('./read-pairs');
const { readInputs, scoringSettings } = require('./test-set-inputs');
const { TestSetTotals } = require('./test-set-totals');
const { metricValue } = require('./test-set-report');
const { createFormatter } = require('./formats');
const { alignPairs } = require('./align-pairs');
const { addEvents } = require('./alignment-events');
const { Output, OutputError } = require('./output');
const { HtmlReport } = require('./html-report');
const { compareCommand } = require('./compare-command');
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
  constructor(testSet = null, aligned = true) {
    this.testSet = testSet;
    this.alignedSegments = aligned;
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
    if (this.alignedSegments) addEvents(this.alignmentEvents, outcome.alignmentEvents);
    if (this.testSet) this.testSet.add(outcome.score, outcome.speaker);
  }

  record() {
    if (this.recorded) return this.recorded;
    const record = {
      lines: this.lines,
      aligned: this.aligned,
      skipped: this.skipped,
      errorRates: { wer: withRate({ ...this.wer }), cer: withRate({ ...this.cer }) },
      alignmentEvents: this.alignedSegments ? { ...this.alignmentEvents } : undefined,
    };
    if (!this.alignedSegments) delete record.alignmentEvents;
    if (this.testSet) record.report = this.testSet.record();
    this.recorded = record;
    return record;
  }
}

async function execute(options, io) {
  if (options.secondHypFile !== undefined) return compareCommand(options, io);
  const fromFiles = options.refFile !== undefined;
  const { pairs, problems } = await readInputs(options, io);
  const output = new Output(io.stdout);
  const metricOnly = options.metric !== undefined;
  const settings = {
    format: options.format,
    fromFiles,
    quiet: options.quiet || metricOnly,
    color: useColour(options.color, io.stdout, io.env),
    width: options.width || io.stdout.columns || DEFAULT_WIDTH,
    html: options.html !== undefined,
    beamSize: options.beamSize,
    scoring: scoringSettings(options),
    // --quiet and --metric show no alignment: none is searched (the bulk
    // of the time), and the totals have no alignmentEvents
    segments: !((options.quiet || metricOnly) && options.html === undefined),
  };
  const formatter = createFormatter(options.format, settings);
  const report = options.html === undefined ? null : new HtmlReport(options.html);
  const progress = pairs.length >= PROGRESS_MIN_PAIRS && io.stderr.isTTY ? new ProgressBar(io.stderr, pairs.length) : null;
  const testSet = fromFiles || metricOnly ? new TestSetTotals({ ...options, bootstrap: metricOnly ? 0 : options.bootstrap }) : null;
  if (testSet) testSet.unpaired = problems;
  const totals = new Totals(testSet, settings.segments);
  let printed = 0;
  // A reader of the main output that stops (| head) ends the run quietly;
  // with an HTML report the run goes on to finish the report, which is
  // never cut short unless its own writes fail.
  let mainClosed = false;
  const writeMain = async (text) => {
    if (mainClosed) return;
    try {
      await output.write(text);
    } catch (error) {
      if (!(error instanceof OutputError && error.quiet && report)) throw error;
      mainClosed = true;
    }
  };
  try {
    if (!metricOnly) await writeMain(formatter.begin());
    const jobs = options.jobs === undefined ? paidThreads(pairs, settings.segments) : options.jobs;
    for await (const outcome of alignPairs(pairs, jobs, settings)) {
      totals.add(outcome);
      if (progress) progress.clear();
      if (outcome.error !== undefined) {
        const where = outcome.line === undefined ? '' : `line ${outcome.line}: `;
        io.stderr.write(`${PROGRAM}: ${where}${visible(outcome.error)}\n`);
      }
      if (metricOnly) continue;
      if (outcome.text !== '') {
        await writeMain(printed > 0 ? formatter.separator + outcome.text : outcome.text);
        printed += 1;
      }
      if (report) report.pair(outcome.html);
      if (progress) progress.update(totals.lines);
    }
    if (progress) progress.clear();
    if (metricOnly) await writeMain(`${metricValue(totals.record().report.corpus, options.metric)}\n`);
    else await writeMain(formatter.totals(totals.record(), printed));
    if (report) report.finish(totals.record());
  } finally {
    if (progress) progress.clear();
    if (report) report.close();
  }
  return totals.skipped > 0 || problems > 0 ? EXIT_INPUT : EXIT_OK;
}

// Worker threads pay for their start (about 50 ms each, loading the
// package) only past this much text per thread: the alignment search costs
// about 10 us per character, the scoring alone about a tenth of that.
const CHARACTERS_PER_THREAD = { aligned: 20000, scored: 200000 };

/** The threads worth starting for these pairs: 1 for a small input, at most the machine's. */
function paidThreads(pairs, aligned) {
  let characters = 0;
  for (const pair of pairs) if (pair.error === undefined) characters += pair.ref.length + pair.hyp.length;
  const perThread = aligned ? CHARACTERS_PER_THREAD.aligned : CHARACTERS_PER_THREAD.scored;
  return Math.max(1, Math.min(defaultThreads(), Math.floor(characters / perThread)));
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

module.exports = { main, paidThreads, EXIT_OK, EXIT_INPUT, EXIT_USAGE };
