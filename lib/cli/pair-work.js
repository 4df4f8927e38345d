'use strict';

// The work of sorvik-align on one batch of pairs, the same on the main
// thread and on a worker: align and score each pair, and turn it into its
// output piece (and HTML piece), so that only short strings and the counts
// for the totals come back to the thread that writes. Cost: the alignments
// plus output linear in their size.

const { align } = require('../align');
const { errorRates } = require('../error-rates');
const { alignmentEvents } = require('./alignment-events');
const { createFormatter } = require('./formats');
const { pairHtml } = require('./html-report');

function messageOf(error) {
  return error instanceof Error ? error.message : String(error);
}

// The record of one pair; `line` first, and only for pairs from files.
function alignPair(pair, beamSize) {
  if (pair.error !== undefined) return { line: pair.line, error: pair.error };
  try {
    const segments = beamSize === undefined ? align(pair.ref, pair.hyp) : align(pair.ref, pair.hyp, { beamSize });
    const rates = errorRates(pair.ref, pair.hyp);
    const result = pair.line === undefined ? {} : { line: pair.line };
    result.ref = pair.ref;
    result.hyp = pair.hyp;
    result.segments = segments;
    result.errorRates = rates;
    result.alignmentEvents = alignmentEvents(segments);
    return result;
  } catch (error) {
    return { line: pair.line, error: messageOf(error) };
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
    const result = alignPair(pair, settings.beamSize);
    const outcome = { line: result.line, error: result.error, text: formatter.pair(result) };
    if (result.error === undefined) {
      outcome.errorRates = result.errorRates;
      outcome.alignmentEvents = result.alignmentEvents;
    }
    if (settings.html) outcome.html = pairHtml(result);
    return outcome;
  });
}

module.exports = { formatPairs, alignPair };
