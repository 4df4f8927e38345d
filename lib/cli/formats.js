'use strict';

// The output formats of sorvik-align. Each formatter turns the stream of
// results into text piece by piece (begin, one piece per pair, then the
// totals), so that every pair can be written as soon as it is done and the
// output never has to be held whole. `pair` depends on its result alone (it
// runs on worker threads); the writer puts `separator` between two pieces
// and tells `totals` how many pieces it wrote.
//
// A result is { line?, ref, hyp, segments, errorRates, alignmentEvents } for
// an aligned pair and { line, error } for a skipped one; the totals are
// { lines, aligned, skipped, errorRates, alignmentEvents }. `errorRates` are
// the standard rates (word-level and character-level edit distance, as the
// errorRates function gives them); `alignmentEvents` counts the segments of
// the displayed alignment by type.

const { formatAlignment, formatRates, wrapLine } = require('./format-text');
const { reportText, reportTsvRows } = require('./test-set-report');
const { visible } = require('./visible-text');
const { safeJson } = require('./safe-json');

// The heading of a pair of files: its line, and the utterance id of transcripts.
const pairHeading = (result) => `line ${result.line}${result.id === undefined ? '' : `, id ${visible(result.id)}`}\n`;

function textFormatter({ fromFiles, quiet, color, width }) {
  return {
    begin: () => '',
    separator: '\n',
    pair(result) {
      if (quiet || result.error !== undefined) return '';
      const heading = fromFiles ? pairHeading(result) : '';
      const alignment = formatAlignment(result.segments, { color, width });
      return `${heading}${alignment}\n${formatRates(result.errorRates, result.alignmentEvents, width)}\n`;
    },
    totals(totals, printed) {
      if (!fromFiles) {
        return quiet && totals.aligned > 0 ? `${formatRates(totals.errorRates, totals.alignmentEvents, width)}\n` : '';
      }
      const skipped = totals.skipped > 0 ? `, ${totals.skipped} skipped` : '';
      const heading = wrapLine(`total over ${totals.lines} line(s)${skipped}`, width);
      const report = totals.report ? reportText(totals.report) : '';
      return `${printed > 0 ? '\n' : ''}${heading}\n${formatRates(totals.errorRates, totals.alignmentEvents, width)}\n${report}`;
    },
  };
}

function totalsRecord(totals) {
  const record = {
    lines: totals.lines,
    aligned: totals.aligned,
    skipped: totals.skipped,
    errorRates: totals.errorRates,
  };
  // none without a search of the alignment (--quiet)
  if (totals.alignmentEvents !== undefined) record.alignmentEvents = totals.alignmentEvents;
  if (totals.report) record.report = totals.report;
  return record;
}

// One JSON document. For two texts it is the pair's record (indented); for
// files { pairs: [...], lines, aligned, skipped, errorRates,
// alignmentEvents }, written one compact pair per line. JSON has no
// Infinity: the rate of an empty reference with insertions is null.
function jsonFormatter({ fromFiles, quiet }) {
  return {
    begin: () => (fromFiles && !quiet ? '{"pairs":[' : ''),
    separator: ',',
    pair(result) {
      if (quiet) return '';
      if (!fromFiles) return result.error === undefined ? `${safeJson(result, 2)}\n` : '';
      return `\n${safeJson(result)}`;
    },
    totals(totals, printed) {
      const record = totalsRecord(totals);
      if (quiet) return `${safeJson(record)}\n`;
      if (!fromFiles) return '';
      const rest = safeJson(record).slice(1);
      return `${printed > 0 ? '\n' : ''}],${rest}\n`;
    },
  };
}

// JSON Lines: one compact object per pair, then { "totals": {...} }.
function jsonlFormatter({ quiet }) {
  return {
    begin: () => '',
    separator: '',
    pair: (result) => (quiet ? '' : `${safeJson(result)}\n`),
    totals: (totals) => `${safeJson({ totals: totalsRecord(totals) })}\n`,
  };
}

// Tab-separated values: a header, one row per pair, a last row of totals.
// Texts keep every character; backslash, tab, line feed and carriage return
// are written \\, \t, \n and \r, other control characters \xHH, and the line
// separators and bidirectional controls \uHHHH.
const TSV_COLUMNS = [
  'line', 'status',
  'wer', 'wer_substitutions', 'wer_deletions', 'wer_insertions', 'wer_reference_words',
  'cer', 'cer_substitutions', 'cer_deletions', 'cer_insertions', 'cer_reference_characters',
  'alignment_matches', 'alignment_substitutions', 'alignment_deletions', 'alignment_insertions',
  'alignment_merges', 'alignment_splits',
  'ref', 'hyp', 'error',
  'id', 'speaker', 'wer_hits', 'sentences', 'sentence_errors', 'count',
];
const TSV_ESCAPES = { '\\': '\\\\', '\t': '\\t', '\n': '\\n', '\r': '\\r' };

function tsvField(text) {
  return text.replace(/[\\\t\n\r\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u2028-\u202e\u2066-\u2069]/gu, (char) => {
    if (TSV_ESCAPES[char]) return TSV_ESCAPES[char];
    const code = char.charCodeAt(0);
    return code <= 0xff ? `\\x${code.toString(16).padStart(2, '0')}` : `\\u${code.toString(16).padStart(4, '0')}`;
  });
}

function rateFields(rates) {
  const rate = Number.isFinite(rates.rate) ? String(rates.rate) : '';
  return [rate, rates.substitutions, rates.deletions, rates.insertions, rates.referenceLength];
}

function eventFields(events) {
  if (events === undefined) return ['', '', '', '', '', ''];
  return [events.matches, events.substitutions, events.deletions, events.insertions, events.merges, events.splits];
}

function tsvFormatter({ quiet }) {
  const row = (fields) => `${fields.map((field) => (typeof field === 'string' ? tsvField(field) : String(field))).join('\t')}\n`;
  const namedRow = (named) => row(TSV_COLUMNS.map((name) => (named[name] === undefined ? '' : named[name])));
  const blanks = (count) => new Array(count).fill('');
  // the columns after `error`: utterance id, speaker, word hits, sentences and sentence errors
  const utterance = (result) => {
    const wer = result.errorRates.wer;
    const wrong = wer.substitutions + wer.deletions + wer.insertions > 0 ? 1 : 0;
    return [result.id === undefined ? '' : result.id, result.speaker === undefined ? '' : result.speaker, wer.hits, 1, wrong, ''];
  };
  return {
    begin: () => row(TSV_COLUMNS),
    separator: '',
    pair(result) {
      if (quiet) return '';
      const line = result.line === undefined ? '' : String(result.line);
      if (result.error !== undefined) {
        return row([line, 'skipped', ...blanks(18), result.error, result.id === undefined ? '' : result.id, result.speaker === undefined ? '' : result.speaker, ...blanks(4)]);
      }
      const { wer, cer } = result.errorRates;
      return row([line, 'aligned', ...rateFields(wer), ...rateFields(cer), ...eventFields(result.alignmentEvents), result.ref, result.hyp, '', ...utterance(result)]);
    },
    totals(totals) {
      const { wer, cer } = totals.errorRates;
      const note = totals.skipped > 0 ? `${totals.skipped} of ${totals.lines} line(s) skipped` : '';
      const corpus = totals.report ? totals.report.corpus : null;
      const tail = corpus ? ['', '', wer.hits, corpus.sentences, corpus.sentenceErrors, ''] : blanks(6);
      const rows = row(['total', `${totals.aligned} aligned`, ...rateFields(wer), ...rateFields(cer), ...eventFields(totals.alignmentEvents), '', '', note, ...tail]);
      return totals.report ? rows + reportTsvRows(totals.report, namedRow) : rows;
    },
  };
}

const FORMATTERS = { text: textFormatter, json: jsonFormatter, jsonl: jsonlFormatter, tsv: tsvFormatter };

/** @param {'text'|'json'|'jsonl'|'tsv'} format */
function createFormatter(format, settings) {
  return FORMATTERS[format](settings);
}

module.exports = { createFormatter, tsvField, TSV_COLUMNS };
