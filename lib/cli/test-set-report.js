'use strict';

// The test-set report of sorvik-align in each output format, from the one
// report record of TestSetTotals: the table per speaker and for the corpus
// (sentences, words, %Corr, Sub, Del, Ins, Err, S.Err, CER, in the layout
// of the usual scoring summaries), the WER interval, the normalisation
// applied and the most frequent confusions. Linear in the report's size.

const { visible } = require('./visible-text');
const { displayWidth } = require('./format-text');

const fixed = (value) => (Number.isFinite(value) ? (value * 100).toFixed(1) : 'inf');

/** The number that --metric prints: a fraction, as in the JSON output. */
function metricValue(corpus, metric) {
  const value = metric === 'wer' || metric === 'cer' ? corpus[metric].rate : corpus[metric];
  return Number.isFinite(value) ? String(value) : 'inf';
}

function normalizationText(report) {
  const { unicode, lowercase, removePunctuation } = report.normalization;
  const steps = [];
  if (unicode) steps.push(`Unicode ${unicode}`);
  if (lowercase) steps.push('lower case');
  if (removePunctuation) steps.push('punctuation removed');
  const tokenizer =
    report.tokenizer.type === 'segmenter' ? `; words: Intl.Segmenter (${report.tokenizer.locale || 'default locale'})` : '';
  return `normalisation: ${steps.length > 0 ? steps.join(', ') : 'none'}${tokenizer}`;
}

const pad = (text, width) => text + ' '.repeat(Math.max(0, width - displayWidth(text)));
const padStart = (text, width) => ' '.repeat(Math.max(0, width - displayWidth(text))) + text;

function tableRow(name, row, nameWidth) {
  const numbers = [row.correct, row.substitutions / row.words, row.deletions / row.words, row.insertions / row.words, row.wer.rate, row.sentenceErrorRate];
  const shown = numbers.map((value, k) => padStart(row.words === 0 && k < 5 ? (row.errors === 0 ? '0.0' : 'inf') : fixed(value), 6)).join(' ');
  return `| ${pad(name, nameWidth)} | ${padStart(String(row.sentences), 6)} ${padStart(String(row.words), 7)} | ${shown} | ${padStart(fixed(row.cer.rate), 6)} |`;
}

const tableHeader = (label, nameWidth) =>
  `| ${pad(label, nameWidth)} | ${padStart('# Snt', 6)} ${padStart('# Wrd', 7)} | ` +
  `${['Corr', 'Sub', 'Del', 'Ins', 'Err', 'S.Err'].map((h) => padStart(h, 6)).join(' ')} | ${padStart('CER', 6)} |`;
const tableRule = (char, nameWidth) => `|${char.repeat(nameWidth + 2)}+${char.repeat(16)}+${char.repeat(43)}+${char.repeat(8)}|`;

/** The table and confusions as text, for the totals of the text format. */
function reportText(report) {
  const names = report.speakers.map((row) => visible(row.speaker));
  const nameWidth = Math.max(6, ...names.map(displayWidth));
  const rule = (char) => tableRule(char, nameWidth);
  const lines = ['', normalizationText(report), tableHeader('SPKR', nameWidth), rule('-')];
  report.speakers.forEach((row, k) => lines.push(tableRow(names[k], row, nameWidth)));
  if (report.speakers.length > 0) lines.push(rule('='));
  lines.push(tableRow('Sum', report.corpus, nameWidth));
  const interval = report.corpus.werInterval;
  if (interval) {
    lines.push(`WER ${fixed(report.corpus.wer.rate)}%, 95% bootstrap interval ${fixed(interval.low)}% to ${fixed(interval.high)}% (${interval.resamples} resamples over utterances, seed ${interval.seed})`);
  }
  if (report.unpaired > 0) lines.push(`${report.unpaired} input problem(s) reported on stderr; those utterances are not in the totals`);
  const list = (title, items, show) => {
    lines.push('', `${title}, top ${report.top}:`);
    if (items.length === 0) lines.push('  (none)');
    for (const item of items) lines.push(`${padStart(String(item.count), 7)}  ${show(item)}`);
  };
  list('substitutions (ref -> hyp)', report.substitutions, (item) => `${visible(item.ref)} -> ${visible(item.hyp)}`);
  list('deletions', report.deletions, (item) => visible(item.word));
  list('insertions', report.insertions, (item) => visible(item.word));
  return `${lines.join('\n')}\n`;
}

/** Two or more systems' corpus figures side by side, a row each, with their WER intervals. */
function systemsTable(reports, names) {
  const nameWidth = Math.max(6, ...names.map(displayWidth));
  const lines = [normalizationText(reports[0]), tableHeader('SYSTEM', nameWidth), tableRule('-', nameWidth)];
  reports.forEach((report, k) => lines.push(tableRow(names[k], report.corpus, nameWidth)));
  reports.forEach((report, k) => {
    const interval = report.corpus.werInterval;
    if (interval) lines.push(`${names[k]}: WER ${fixed(report.corpus.wer.rate)}%, 95% bootstrap interval ${fixed(interval.low)}% to ${fixed(interval.high)}%`);
  });
  return `${lines.join('\n')}\n`;
}

/**
 * The report as rows of the TSV columns given by name: one per speaker
 * (line "speaker"), then one per confusion (line "confusion", status the
 * kind, ref and hyp the words, count).
 * @param {(fields: object) => string} row makes one row from named fields
 */
function reportTsvRows(report, row) {
  const rates = (record) => ({
    wer: String(record.wer.rate), wer_substitutions: record.substitutions, wer_deletions: record.deletions,
    wer_insertions: record.insertions, wer_reference_words: record.words, wer_hits: record.hits,
    cer: String(record.cer.rate), cer_substitutions: record.cer.substitutions, cer_deletions: record.cer.deletions,
    cer_insertions: record.cer.insertions, cer_reference_characters: record.cer.referenceLength,
    sentences: record.sentences, sentence_errors: record.sentenceErrors,
  });
  const rows = report.speakers.map((record) => row({ line: 'speaker', status: 'speaker', speaker: record.speaker, ...rates(record) }));
  for (const item of report.substitutions) rows.push(row({ line: 'confusion', status: 'substitution', ref: item.ref, hyp: item.hyp, count: item.count }));
  for (const item of report.deletions) rows.push(row({ line: 'confusion', status: 'deletion', ref: item.word, count: item.count }));
  for (const item of report.insertions) rows.push(row({ line: 'confusion', status: 'insertion', hyp: item.word, count: item.count }));
  return rows.join('');
}

/** The report as HTML tables, for the totals of the HTML report. */
function reportHtml(report, escapeHtml) {
  const cells = (row) =>
    [row.sentences, row.words, fixed(row.correct), row.substitutions, row.deletions, row.insertions, fixed(row.wer.rate), fixed(row.sentenceErrorRate), fixed(row.cer.rate)]
      .map((value) => `<td>${escapeHtml(String(value))}</td>`)
      .join('');
  const speakerRows = report.speakers.map((row) => `<tr class="speaker"><th>${escapeHtml(row.speaker)}</th>${cells(row)}</tr>`).join('');
  const confusion = (title, items, show) =>
    `<table class="confusions"><caption>${title}</caption>` +
    (items.length === 0 ? '<tr><td></td><td>none</td></tr>' : items.map((item) => `<tr><td>${item.count}</td><td>${escapeHtml(show(item))}</td></tr>`).join('')) +
    '</table>';
  const interval = report.corpus.werInterval;
  return (
    `<p class="normalization">${escapeHtml(normalizationText(report))}</p>` +
    '<table id="speakers"><tr><th>speaker</th><th>sentences</th><th>words</th><th>%Corr</th><th>Sub</th><th>Del</th><th>Ins</th><th>%Err</th><th>%S.Err</th><th>%CER</th></tr>' +
    `${speakerRows}<tr class="corpus"><th>Sum</th>${cells(report.corpus)}</tr></table>` +
    (interval ? `<p id="wer-interval">WER 95% bootstrap interval ${fixed(interval.low)}% to ${fixed(interval.high)}% (${interval.resamples} resamples, seed ${interval.seed})</p>` : '') +
    confusion(`substitutions (ref → hyp), top ${report.top}`, report.substitutions, (item) => `${item.ref} → ${item.hyp}`) +
    confusion(`deletions, top ${report.top}`, report.deletions, (item) => item.word) +
    confusion(`insertions, top ${report.top}`, report.insertions, (item) => item.word)
  );
}

module.exports = { reportText, systemsTable, reportTsvRows, reportHtml, metricValue, normalizationText, fixed };
