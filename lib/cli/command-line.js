'use strict';

// Reads the command line of sorvik-align into a plain options record. The
// parser is the command's own, so that every mistake is reported in the
// command's words: the option as typed, what it wants, and what it got.

const { visible } = require('./visible-text');

const USAGE = `Usage:
  sorvik-align [options] "reference text" "hypothesis text"
  sorvik-align [options] --ref-file REF.txt --hyp-file HYP.txt
  sorvik-align [options] --ref-file REF.trn --hyp-file A.trn --hyp-file B.trn

Aligns the words of a hypothesis with those of a reference and prints the
segments (matches, substitutions S, insertions I, deletions D) and the word
and character error rates (word-level and character-level edit distance).
With plain-line files, line k of one is aligned with line k of the other;
transcripts with utterance ids (trn, Kaldi text, JSON Lines) are paired by
id. Each pair is printed as soon as it is done, then the totals: per corpus
and per speaker, and the most frequent confusions. Two --hyp-file compare
two systems on the same references.

Options:
  --ref-file FILE    reference texts, one per line (UTF-8); "-" reads standard input
  --hyp-file FILE    hypothesis texts, one per line (UTF-8); "-" reads standard input;
                     given twice, the two systems are compared
  --ref-format F     lines, trn, kaldi or jsonl (default: detected, and said)
  --hyp-format F     the same for the hypotheses
  --missing M        report (default): an utterance without a hypothesis is
                     reported and left out; delete: scored as all deletions
  --lowercase        lower-case both texts before scoring
  --remove-punctuation  remove Unicode punctuation (\\p{P}) before scoring
  --unicode NF       NFC or NFKC normalisation before scoring
  --tokenizer T      whitespace (default) or segmenter (Intl.Segmenter words,
                     for scripts without spaces; with --locale, such as ja)
  --locale TAG       the segmenter's language (BCP 47)
  --top N            confusions listed of each kind (default 20)
  --metric M         print only the corpus's wer, cer, mer, wil or wip
  --bootstrap N      bootstrap resamples for the 95% intervals (default 1000;
                     0: none)
  --seed N           the bootstrap's seed (default 1)
  --format FORMAT    text (default), json (one document), jsonl (one line per
                     pair, then one line of totals) or tsv (tab-separated rows)
  --json             the same as --format json
  --html FILE        also write a self-contained HTML report to FILE
  --jobs N           worker threads for file pairs (default: the machine's
                     cores, or one for an input too small to pay for more)
  --beam-size N      beam size of the search, 1 to 10000 (default 200)
  --quiet, -q        print the totals only (no alignment is searched)
  --width N          wrap text output at N columns (default: the terminal's, or 80)
  --color            colour the text output even when it is not a terminal
  --no-color         never colour (so does a non-empty NO_COLOR variable;
                     a FORCE_COLOR other than 0 or false colours)
  --version          print the version
  -h, --help         print this help

Exit status: 0 on success, 1 when an input cannot be read, a line cannot
be aligned or an utterance cannot be paired (each is reported; the others
are still printed), 2 for a bad command line.`;

/** A mistake on the command line: reported with a pointer to --help. */
class UsageError extends Error {}

const FORMATS = ['text', 'json', 'jsonl', 'tsv'];
const INPUT_FORMATS = ['lines', 'trn', 'kaldi', 'jsonl'];
const METRICS = ['wer', 'cer', 'mer', 'wil', 'wip'];
const MAX_TOP = 1000000;
const MAX_RESAMPLES = 1000000;
const MAX_SEED = 4294967295;
// The largest beam align takes.
const { MAX_BEAM_SIZE } = require('../align');
const MAX_JOBS = 1024;
const MIN_WIDTH = 20;
const MAX_WIDTH = 100000;

// name -> key of the options record, and whether the option takes a value
const VALUE_OPTIONS = {
  '--ref-file': 'refFile',
  '--hyp-file': 'hypFile',
  '--format': 'format',
  '--html': 'html',
  '--jobs': 'jobs',
  '--beam-size': 'beamSize',
  '--width': 'width',
  '--ref-format': 'refFormat',
  '--hyp-format': 'hypFormat',
  '--missing': 'missing',
  '--unicode': 'unicode',
  '--tokenizer': 'tokenizer',
  '--locale': 'locale',
  '--top': 'top',
  '--metric': 'metric',
  '--bootstrap': 'bootstrap',
  '--seed': 'seed',
};
// options that may be given twice, each value kept
const REPEATED = { hypFile: 2 };
const FLAG_OPTIONS = {
  '--json': 'json',
  '--color': 'color',
  '--no-color': 'noColor',
  '--quiet': 'quiet',
  '-q': 'quiet',
  '--lowercase': 'lowercase',
  '--remove-punctuation': 'removePunctuation',
  '--version': 'version',
  '--help': 'help',
  '-h': 'help',
};

const shown = (text) => JSON.stringify(visible(text));

function choice(option, text, choices) {
  if (!choices.includes(text)) throw new UsageError(`${option} must be one of ${choices.join(', ')}, got ${shown(text)}`);
  return text;
}

// The scoring options: normalisation, tokeniser, report and bootstrap.
function scoringOptions(values, flags, value) {
  const scoring = {
    refFormat: values.refFormat ? choice('--ref-format', value('refFormat'), INPUT_FORMATS) : undefined,
    hypFormat: values.hypFormat ? choice('--hyp-format', value('hypFormat'), INPUT_FORMATS) : undefined,
    missing: values.missing ? choice('--missing', value('missing'), ['report', 'delete']) : 'report',
    normalize: {},
    tokenizer: values.tokenizer ? choice('--tokenizer', value('tokenizer'), ['whitespace', 'segmenter']) : undefined,
    locale: value('locale'),
    top: values.top ? wholeNumber('--top', value('top'), 0, MAX_TOP) : 20,
    metric: values.metric ? choice('--metric', value('metric'), METRICS) : undefined,
    bootstrap: values.bootstrap ? wholeNumber('--bootstrap', value('bootstrap'), 0, MAX_RESAMPLES) : 1000,
    seed: values.seed ? wholeNumber('--seed', value('seed'), 0, MAX_SEED) : 1,
  };
  if (values.unicode) scoring.normalize.unicode = choice('--unicode', value('unicode'), ['NFC', 'NFKC']);
  if (flags.lowercase) scoring.normalize.lowercase = true;
  if (flags.removePunctuation) scoring.normalize.removePunctuation = true;
  if (scoring.locale !== undefined) {
    if (scoring.tokenizer !== 'segmenter') throw new UsageError('--locale goes with --tokenizer segmenter');
    try {
      new Intl.Segmenter(scoring.locale);
    } catch {
      throw new UsageError(`--locale must be a BCP 47 language tag, got ${shown(scoring.locale)}`);
    }
  }
  return scoring;
}

function wholeNumber(option, text, min, max) {
  const value = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  if (!(value >= min && value <= max)) {
    throw new UsageError(`${option} must be a whole number from ${min} to ${max}, got ${shown(text)}`);
  }
  return value;
}

// Splits argv into option values, flags and the texts.
function scan(argv) {
  const values = {};
  const flags = {};
  const positionals = [];
  for (let index = 0; index < argv.length; index += 1) {
    const arg = argv[index];
    if (arg === '--') {
      positionals.push(...argv.slice(index + 1));
      break;
    }
    if (!arg.startsWith('-') || arg === '-') {
      positionals.push(arg);
      continue;
    }
    const equals = arg.indexOf('=');
    const name = arg.startsWith('--') && equals > 0 ? arg.slice(0, equals) : arg;
    if (Object.prototype.hasOwnProperty.call(VALUE_OPTIONS, name)) {
      let value;
      if (name !== arg) value = arg.slice(equals + 1);
      else if (index + 1 < argv.length) value = argv[(index += 1)];
      else throw new UsageError(`${name} needs a value`);
      const key = VALUE_OPTIONS[name];
      if (values[key] !== undefined) {
        const most = REPEATED[key] || 1;
        if (values[key].all.length >= most) {
          throw new UsageError(most === 1 ? `${name} is given more than once` : `${name} is given more than ${most} times`);
        }
        values[key].all.push(value);
      } else {
        values[key] = { name, value, all: [value] };
      }
    } else if (Object.prototype.hasOwnProperty.call(FLAG_OPTIONS, name)) {
      if (name !== arg) throw new UsageError(`${name} takes no value, got ${shown(arg)}`);
      flags[FLAG_OPTIONS[name]] = true;
    } else {
      const hint = /^-[0-9.]/.test(arg) ? ' (to pass a text that starts with "-", put -- before the texts)' : '';
      throw new UsageError(`unknown option ${shown(arg)}${hint}`);
    }
  }
  return { values, flags, positionals };
}

/**
 * @param {string[]} argv the arguments after the program name
 * @returns {{ help: boolean, version: boolean, format: string, quiet: boolean, color: boolean|undefined,
 *   beamSize: number|undefined, jobs: number|undefined, width: number|undefined, html: string|undefined,
 *   refFile?: string, hypFile?: string, ref?: string, hyp?: string }}
 */
function parseCommandLine(argv) {
  const { values, flags, positionals } = scan(argv);
  const value = (key) => (values[key] ? values[key].value : undefined);
  const options = {
    help: flags.help === true,
    version: flags.version === true,
    format: 'text',
    quiet: flags.quiet === true,
    color: flags.noColor ? false : flags.color ? true : undefined,
    beamSize: undefined,
    jobs: undefined,
    width: undefined,
    html: undefined,
  };
  if (options.help || options.version) return options;
  Object.assign(options, scoringOptions(values, flags, value));
  if (flags.color && flags.noColor) throw new UsageError('--color and --no-color exclude each other');
  if (values.format !== undefined) {
    if (!FORMATS.includes(value('format'))) {
      throw new UsageError(`--format must be one of ${FORMATS.join(', ')}, got ${shown(value('format'))}`);
    }
    if (flags.json && value('format') !== 'json') throw new UsageError(`--json and --format ${value('format')} exclude each other`);
    options.format = value('format');
  } else if (flags.json) {
    options.format = 'json';
  }
  if (values.beamSize) options.beamSize = wholeNumber('--beam-size', value('beamSize'), 1, MAX_BEAM_SIZE);
  if (values.jobs) options.jobs = wholeNumber('--jobs', value('jobs'), 1, MAX_JOBS);
  if (values.width) options.width = wholeNumber('--width', value('width'), MIN_WIDTH, MAX_WIDTH);
  if (values.html) {
    if (value('html') === '' || value('html') === '-') {
      throw new UsageError(`--html needs the name of a file to write, got ${shown(value('html'))}`);
    }
    options.html = value('html');
  }
  const refFile = value('refFile');
  const hypFiles = values.hypFile ? values.hypFile.all : [];
  // JSON Lines of { id, ref, hyp } hold both sides: the one file is both inputs
  const hypFile = hypFiles.length === 0 && options.refFormat === 'jsonl' ? refFile : hypFiles[0];
  if (refFile !== undefined || hypFile !== undefined) {
    if (refFile === undefined || hypFile === undefined) {
      throw new UsageError('--ref-file and --hyp-file go together: give both');
    }
    if ([refFile, ...hypFiles].filter((name) => name === '-').length > 1) {
      throw new UsageError('only one of --ref-file and --hyp-file can be "-" (standard input)');
    }
    if (positionals.length > 0) {
      throw new UsageError('give either two texts or --ref-file and --hyp-file, not both');
    }
    const out = { ...options, refFile, hypFile };
    if (hypFiles.length === 2) {
      if (options.metric !== undefined) throw new UsageError('--metric prints the number of one system: give one --hyp-file');
      out.secondHypFile = hypFiles[1];
    }
    return out;
  }
  if (hypFiles.length > 1) throw new UsageError('two --hyp-file compare two systems: give --ref-file too');
  if (positionals.length !== 2) {
    throw new UsageError(`expected a reference text and a hypothesis text, got ${positionals.length} argument(s)`);
  }
  return { ...options, ref: positionals[0], hyp: positionals[1] };
}

module.exports = { parseCommandLine, UsageError, USAGE, FORMATS, METRICS };
