'use strict';

// The test-set part of the totals of sorvik-align: the summary per corpus
// and per speaker with the confusions (ScoreSummary), and each utterance's
// reference words and word errors kept in growing typed arrays for the
// bootstrap interval of the corpus's word error rate. Adding costs time
// linear in the utterance's errors; the record, a bootstrap of
// resamples x utterances.

const { ScoreSummary } = require('../score-summary');
const { bootstrap } = require('../bootstrap');

class GrowingArray {
  constructor() {
    this.values = new Float64Array(1024);
    this.length = 0;
  }

  push(value) {
    if (this.length === this.values.length) {
      const bigger = new Float64Array(this.values.length * 2);
      bigger.set(this.values);
      this.values = bigger;
    }
    this.values[this.length++] = value;
  }

  array() {
    return this.values.subarray(0, this.length);
  }
}

class TestSetTotals {
  /**
   * @param {{ top: number, bootstrap: number, seed: number, normalize: object,
   *   tokenizer?: string, locale?: string }} settings
   */
  constructor(settings) {
    this.settings = settings;
    this.summary = new ScoreSummary();
    this.words = new GrowingArray();
    this.errors = new GrowingArray();
    this.unpaired = 0;
  }

  add(score, speaker) {
    this.summary.add(score, speaker);
    this.words.push(score.words.referenceLength);
    this.errors.push(score.words.substitutions + score.words.deletions + score.words.insertions);
  }

  /** The errors of each utterance, in input order, for a comparison. */
  utteranceErrors() {
    return this.errors.array();
  }

  utteranceWords() {
    return this.words.array();
  }

  /** The report: the summary, what was applied, and the interval of the corpus's WER. */
  record() {
    const { top, bootstrap: resamples, seed, normalize, tokenizer, locale } = this.settings;
    const report = this.summary.result(top);
    report.normalization = {
      unicode: normalize.unicode || null,
      lowercase: normalize.lowercase === true,
      removePunctuation: normalize.removePunctuation === true,
    };
    report.tokenizer = tokenizer === 'segmenter' ? { type: 'segmenter', locale: locale || null } : { type: 'whitespace' };
    report.unpaired = this.unpaired;
    report.top = top;
    if (resamples > 0 && this.words.length > 0) {
      const { systems } = bootstrap({ words: this.words.array(), errors: [this.errors.array()] }, { resamples, seed });
      report.corpus.werInterval = { level: 0.95, ...systems[0], resamples, seed };
    }
    return report;
  }
}

module.exports = { TestSetTotals };
