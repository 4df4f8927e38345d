'use strict';

// The figures of a test-set report, summed utterance by utterance: per
// corpus and per speaker the sentences, words, hits, substitutions,
// deletions, insertions, the word error rate, the share of sentences with an
// error and the character error rate; and the most frequent substitutions
// (ref -> hyp), deleted and inserted words. Adding an utterance costs time
// linear in its errors; the result sorts the distinct confusions once.

const { withRate, informationMeasures } = require('./error-rates');
const { COUNT_KEYS } = require('./utterance-score');

const zeroCounts = () => ({ hits: 0, substitutions: 0, deletions: 0, insertions: 0, referenceLength: 0, hypothesisLength: 0 });

class SummaryRow {
  constructor() {
    this.sentences = 0;
    this.sentenceErrors = 0;
    this.words = zeroCounts();
    this.characters = zeroCounts();
  }

  add(score) {
    this.sentences += 1;
    if (score.words.substitutions + score.words.deletions + score.words.insertions > 0) this.sentenceErrors += 1;
    for (const key of COUNT_KEYS) {
      this.words[key] += score.words[key];
      this.characters[key] += score.characters[key];
    }
  }

  /**
   * The row's figures. Rates are fractions; `correct` is hits / N and the
   * others (S, D, I, errors) are counts; `wer` and `cer` carry the rate with
   * their counts as errorRates gives them.
   */
  record() {
    const wer = withRate({ ...this.words });
    const { mer, wil, wip } = informationMeasures(wer);
    const words = wer.referenceLength;
    return {
      sentences: this.sentences,
      words,
      hits: wer.hits,
      substitutions: wer.substitutions,
      deletions: wer.deletions,
      insertions: wer.insertions,
      errors: wer.substitutions + wer.deletions + wer.insertions,
      sentenceErrors: this.sentenceErrors,
      correct: words > 0 ? wer.hits / words : 0,
      sentenceErrorRate: this.sentences > 0 ? this.sentenceErrors / this.sentences : 0,
      wer,
      cer: withRate({ ...this.characters }),
      mer,
      wil,
      wip,
    };
  }
}

function countInto(map, key) {
  map.set(key, (map.get(key) || 0) + 1);
}

const byCount = (a, b) => b.count - a.count || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);

function topOf(map, top) {
  const items = [];
  for (const [key, count] of map) items.push({ key, count });
  items.sort(byCount);
  return items.slice(0, top);
}

// the substitutions counted by reference word, then hypothesis word
function topSubstitutions(byRef, top) {
  const items = [];
  for (const [ref, byHyp] of byRef) for (const [hyp, count] of byHyp) items.push({ ref, hyp, count });
  const order = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
  items.sort((a, b) => b.count - a.count || order(a.ref, b.ref) || order(a.hyp, b.hyp));
  return items.slice(0, top);
}

class ScoreSummary {
  constructor() {
    this.corpus = new SummaryRow();
    this.speakers = new Map();
    this.substitutions = new Map();
    this.deletions = new Map();
    this.insertions = new Map();
  }

  /**
   * @param {{ words, characters, substituted, deleted, inserted }} score as scoreUtterance gives it
   * @param {string} [speaker]
   */
  add(score, speaker) {
    this.corpus.add(score);
    if (speaker !== undefined) {
      let row = this.speakers.get(speaker);
      if (row === undefined) {
        row = new SummaryRow();
        this.speakers.set(speaker, row);
      }
      row.add(score);
    }
    for (const [ref, hyp] of score.substituted) {
      let byHyp = this.substitutions.get(ref);
      if (byHyp === undefined) {
        byHyp = new Map();
        this.substitutions.set(ref, byHyp);
      }
      countInto(byHyp, hyp);
    }
    for (const word of score.deleted) countInto(this.deletions, word);
    for (const word of score.inserted) countInto(this.insertions, word);
  }

  /**
   * @param {number} top how many of each kind of confusion to keep
   * @returns {{ corpus: object, speakers: object[], substitutions: { ref, hyp, count }[],
   *   deletions: { word, count }[], insertions: { word, count }[] }}
   */
  result(top) {
    const speakers = [...this.speakers.keys()].sort().map((speaker) => ({ speaker, ...this.speakers.get(speaker).record() }));
    return {
      corpus: this.corpus.record(),
      speakers,
      substitutions: topSubstitutions(this.substitutions, top),
      deletions: topOf(this.deletions, top).map(({ key, count }) => ({ word: key, count })),
      insertions: topOf(this.insertions, top).map(({ key, count }) => ({ word: key, count })),
    };
  }
}

module.exports = { ScoreSummary, SummaryRow };
