'use strict';

// The work of sorvik-align on one batch of pairs, the same on the main
// thread and on a worker: align and score each pair, and turn it into its
// output piece (and HTML piece), so that only short strings and the counts
// for the totals come back to the thread that writes. Cost: the alignments
// plus output linear in their size.

const { align } = require('../align');
const { readScoring, normalizedText, scoreUtterance } = require('../utterance-score');
const { alignmentEvents } = require('./alignment-events');
const { createFormatter } = require('./formats');
const { pairHtml } = require('./html-report');

function messageOf(error) {
  return error instanceof Error ? error.message : String(error);
}

// The scoring settings read from their plain options, once per options.
let lastScoring = { key: null, scoring: null };
function scoringOf(options) {
  const key = JSON.stringify(options || {});
  if (lastScoring.key !== key) lastScoring = { key, scoring: readScoring('sorvik-align', options) };
  return lastScoring.scoring;
}

function headOf(pair) {
  const head = pair.line === undefined ? {} : { line: pair.line };
  if (pair.id !== undefined) head.id = pair.id;
  if (pair.speaker !== undefined) head.speaker = pair.speaker;
  return head;
}

// The record of one pair; `line` first, and only for pairs from files, then
// the utterance id and speaker of transcripts. The texts are those scored,
// after the normalisation asked for. Without `segments` (totals only) the
// alignment is not searched.
function alignPair(pair, beamSize, scoringOptions, segmentsWanted = true) {
  if (pair.error !== undefined) return { ...headOf(pair), error: pair.error };
  try {
    const scoring = scoringOf(scoringOptions);
    const ref = normalizedText(pair.ref, scoring);
    const hyp = normalizedText(pair.hyp, scoring);
    const score = scoreUtterance(ref, hyp, scoring);
    const { alignment, ...rates } = score.rates;
    rates.normalization = scoring.applied;
    delete score.rates;
    const result = headOf(pair);
    result.ref = ref;
    result.hyp = hyp;
    if (segmentsWanted) {
      result.segments = beamSize === undefined ? align(ref, hyp) : align(ref, hyp, { beamSize });
      result.errorRates = rates;
      result.alignmentEvents = alignmentEvents(result.segments);
    } else {
      result.errorRates = rates;
    }
    result.score = score;
    return result;
  } catch (error) {
    return { ...headOf(pair), error: messageOf(error) };
  }
}

/**
 * @param {({ line?: number, ref: string, hyp: string } | { line: number, error: string })[]} pairs
 * @param {{ format: string, fromFiles: boolean, quiet: boolean, color: boolean, width: number,
 *   html: boolean, beamSize?: number }} settings
 * @returns {{ line?: number, error?: string, errorRates?: object, alignmentEvents?: object,
 *   text: string, html?: string }[]}
 */
function formatPairs(pairs, settings) {
  const formatter = createFormatter(settings.format, settings);
  return pairs.map((pair) => {
    const result = alignPair(pair, settings.beamSize, settings.scoring, settings.segments !== false);
    const { score } = result;
    delete result.score;
    const outcome = { line: result.line, id: result.id, speaker: result.speaker, error: result.error, text: formatter.pair(result) };
    if (result.error === undefined) {
      outcome.errorRates = result.errorRates;
      outcome.alignmentEvents = result.alignmentEvents;
      outcome.score = score;
    }
    if (settings.html) outcome.html = pairHtml(result);
    return outcome;
  });
}

module.exports = { formatPairs, alignPair };
