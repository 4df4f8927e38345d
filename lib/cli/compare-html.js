'use strict';

// The HTML page of two systems compared by sorvik-align: their figures side
// by side, the difference in WER with its interval, the tests, and each
// system's own report tables. Self-contained (style inline, nothing
// fetched); written in one piece, linear in the reports' size.

const fs = require('node:fs');
const { escapeHtml } = require('./html-report');
const { reportHtml, fixed } = require('./test-set-report');
const { writeFailure } = require('./output');

const STYLE = `
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #222; background: #fff; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
td, th { padding: 0.1em 0.8em 0.1em 0; text-align: left; }
caption { text-align: left; font-weight: bold; }
section { border-top: 1px solid #ddd; margin-top: 1em; }
`;

function systemRow(name, corpus) {
  const interval = corpus.werInterval ? `${fixed(corpus.werInterval.low)} to ${fixed(corpus.werInterval.high)}` : '';
  const cells = [corpus.sentences, corpus.words, fixed(corpus.correct), corpus.substitutions, corpus.deletions, corpus.insertions, fixed(corpus.wer.rate), interval, fixed(corpus.sentenceErrorRate), fixed(corpus.cer.rate)];
  return `<tr class="system"><th>${escapeHtml(name)}</th>${cells.map((cell) => `<td>${escapeHtml(String(cell))}</td>`).join('')}</tr>`;
}

/** The page as a string. */
function comparisonHtml(reports, names, comparison) {
  const { difference, signTest, matchedPairs, utterances } = comparison;
  const interval = difference.low === undefined ? '' : `, 95% paired-bootstrap interval ${fixed(difference.low)} to ${fixed(difference.high)} points, probability that ${names[1]} is better ${difference.probabilityBetter.toFixed(4)}`;
  return (
    '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>sorvik-align comparison</title>\n' +
    `<style>${STYLE}</style>\n</head>\n<body>\n<h1>sorvik-align comparison</h1>\n` +
    '<table id="systems"><tr><th>system</th><th>sentences</th><th>words</th><th>%Corr</th><th>Sub</th><th>Del</th><th>Ins</th><th>%Err</th><th>95% interval</th><th>%S.Err</th><th>%CER</th></tr>' +
    `${reports.map((report, k) => systemRow(names[k], report.corpus)).join('')}</table>\n` +
    `<p id="difference">${escapeHtml(`WER difference (${names[1]} minus ${names[0]}) over ${utterances} utterance(s): ${fixed(difference.wer)} points${interval}`)}</p>\n` +
    `<p id="sign-test">${escapeHtml(`sign test: ${names[0]} better in ${signTest.firstBetter}, ${names[1]} better in ${signTest.secondBetter}, ${signTest.ties} alike; p = ${signTest.pValue.toPrecision(4)}`)}</p>\n` +
    `<p id="matched-pairs">${escapeHtml(`matched-pairs test: z = ${matchedPairs.z.toFixed(3)}, p = ${matchedPairs.pValue.toPrecision(4)}`)}</p>\n` +
    reports.map((report, k) => `<section><h2>${escapeHtml(names[k])}</h2>${reportHtml(report, escapeHtml)}</section>\n`).join('') +
    '</body>\n</html>\n'
  );
}

/** Writes the page to `file`; a failure is an OutputError naming it. */
function writeComparisonHtml(file, reports, names, comparison) {
  const where = `the HTML report "${file}"`;
  try {
    fs.writeFileSync(file, comparisonHtml(reports, names, comparison));
  } catch (error) {
    throw writeFailure(where, error);
  }
}

module.exports = { writeComparisonHtml, comparisonHtml };
