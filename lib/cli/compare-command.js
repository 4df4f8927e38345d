'use strict';

// sorvik-align with two --hyp-file: both systems scored against the same
// references (paired by id, or by line for plain lines), each one's report,
// and their comparison on the utterances both have: the difference in WER
// with its paired-bootstrap interval and the probability that the second is
// better, and the sign test. Scoring runs on this thread (no alignment is
// searched); cost linear in the inputs plus the bootstrap.

const { readScoring, normalizedText, scoreUtterance } = require('../utterance-score');
const { comparison } = require('../compare-systems');
const { TestSetTotals } = require('./test-set-totals');
const { readInputs, scoringSettings } = require('./test-set-inputs');
const { reportText, systemsTable, fixed } = require('./test-set-report');
const { Output } = require('./output');
const { tsvField } = require('./formats');
const { visible } = require('./visible-text');
const { safeJson } = require('./safe-json');
const { writeComparisonHtml } = require('./compare-html');

const keyOf = (pair) => (pair.id === undefined ? `line ${pair.line}` : pair.id);

function scoreSystem(pairs, scoring, options) {
  const totals = new TestSetTotals(options);
  const byKey = new Map();
  let skipped = 0;
  for (const pair of pairs) {
    if (pair.error !== undefined) {
      skipped += 1;
      continue;
    }
    const score = scoreUtterance(normalizedText(pair.ref, scoring), normalizedText(pair.hyp, scoring), scoring);
    totals.add(score, pair.speaker);
    byKey.set(keyOf(pair), score);
  }
  return { totals, byKey, skipped };
}

function differenceText(result, names) {
  const { difference, signTest } = result;
  const lines = [
    '',
    `WER difference (${names[1]} minus ${names[0]}) over ${result.utterances} utterance(s) scored in both: ${difference.wer >= 0 ? '+' : ''}${fixed(difference.wer)} points`,
  ];
  if (difference.low !== undefined) {
    lines.push(`  95% paired-bootstrap interval ${fixed(difference.low)} to ${fixed(difference.high)} points (${difference.resamples} resamples, seed ${difference.seed})`);
    lines.push(`  probability that ${names[1]} is better: ${difference.probabilityBetter.toFixed(4)}`);
  }
  lines.push(
    `sign test over utterances: ${names[0]} better in ${signTest.firstBetter}, ${names[1]} better in ${signTest.secondBetter}, ` +
      `${signTest.ties} alike; p = ${signTest.pValue.toPrecision(4)} (two-sided)`,
    `matched-pairs test over utterances: mean error difference ${result.matchedPairs.meanDifference.toFixed(4)} per utterance, ` +
      `z = ${result.matchedPairs.z.toFixed(3)}, p = ${result.matchedPairs.pValue.toPrecision(4)} (two-sided)`,
  );
  return `${lines.join('\n')}\n`;
}

/**
 * @param {object} options the command line's options, with secondHypFile
 * @returns {Promise<number>} the exit status
 */
async function compareCommand(options, io) {
  const scoring = readScoring('sorvik-align', scoringSettings(options));
  const files = [options.hypFile, options.secondHypFile];
  const systems = [];
  let problems = 0;
  for (const hypFile of files) {
    const read = await readInputs(options, io, hypFile);
    problems += read.problems;
    const system = scoreSystem(read.pairs, scoring, options);
    system.totals.unpaired = read.problems;
    systems.push(system);
  }
  // the utterances both systems have, in the order of the first
  const keys = [...systems[0].byKey.keys()].filter((key) => systems[1].byKey.has(key));
  const words = new Float64Array(keys.length);
  const errors = [new Float64Array(keys.length), new Float64Array(keys.length)];
  keys.forEach((key, k) => {
    systems.forEach((system, s) => {
      const score = system.byKey.get(key);
      words[k] = score.words.referenceLength;
      errors[s][k] = score.words.substitutions + score.words.deletions + score.words.insertions;
    });
  });
  const reports = systems.map((system) => system.totals.record());
  const result = comparison({ words, errors, records: reports.map((report) => report.corpus), resamples: options.bootstrap, seed: options.seed });
  result.utterances = keys.length;
  const names = files.map((file, k) => `${k === 0 ? 'A' : 'B'} (${visible(file)})`);
  const output = new Output(io.stdout);
  const record = { systems: files.map((file, k) => ({ file, report: reports[k] })), comparison: { utterances: keys.length, difference: result.difference, signTest: result.signTest, matchedPairs: result.matchedPairs } };
  if (options.format === 'json') {
    await output.write(`${safeJson(record)}\n`);
  } else if (options.format === 'jsonl') {
    for (const system of record.systems) await output.write(`${safeJson({ system })}\n`);
    await output.write(`${safeJson({ comparison: record.comparison })}\n`);
  } else if (options.format === 'tsv') {
    const header = ['system', 'file', 'sentences', 'words', 'correct', 'substitutions', 'deletions', 'insertions', 'wer', 'wer_low', 'wer_high', 'sentence_error_rate', 'cer', 'p_better', 'sign_test_p', 'matched_pairs_p'];
    const rows = [header];
    reports.forEach((report, k) => {
      const c = report.corpus;
      const interval = c.werInterval || {};
      rows.push([k === 0 ? 'A' : 'B', files[k], c.sentences, c.words, c.correct, c.substitutions, c.deletions, c.insertions, c.wer.rate, interval.low, interval.high, c.sentenceErrorRate, c.cer.rate, '', '', '']);
    });
    const d = result.difference;
    rows.push(['B-A', '', keys.length, '', '', '', '', '', d.wer, d.low, d.high, '', '', d.probabilityBetter, result.signTest.pValue, result.matchedPairs.pValue]);
    await output.write(rows.map((row) => `${row.map((field) => tsvField(field === undefined ? '' : String(field))).join('\t')}\n`).join(''));
  } else {
    const parts = reports.map((report, k) => `\nsystem ${names[k]}\n${reportText(report).replace(/^\n/u, '')}`);
    await output.write(`${systemsTable(reports, names)}${differenceText(result, names)}${parts.join('')}`);
  }
  if (options.html !== undefined) writeComparisonHtml(options.html, reports, names, record.comparison);
  return problems > 0 || systems.some((system) => system.skipped > 0) ? 1 : 0;
}

module.exports = { compareCommand };
