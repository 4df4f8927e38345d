'use strict';

// Word alignment of two plain texts: prepares the beam-search input, runs
// the search and reads its rows back as segments of the original words.
// Costs the distance matrix of the delimited texts plus the search, whose
// time and memory grow with the beam size.

const binding = require('./load-binding');
const { prepareAlignment, checkText } = require('./alignment-input');
const { readSegments } = require('./segments');
const { checkOptions, checkInteger } = require('./arguments');

const DEFAULT_BEAM_SIZE = 100;
// The largest beam a caller may ask for. A beam holds at most as many paths
// as there are distinct candidates, so a larger one buys nothing but memory
// and time; at this size a search over two texts at the length limit takes
// seconds and tens of megabytes (see the README), where 2**31 - 1 would
// reserve room for billions of paths.
const MAX_BEAM_SIZE = 10000;

/**
 * Aligns the words of a hypothesis text with those of a reference text.
 * @param {string} ref
 * @param {string} hyp
 * @param {{ beamSize?: number, charType?: (char: string) => number }} [options]
 * @returns {import('./segments').Segment[]}
 */
function align(ref, hyp, options) {
  checkText('align', 'ref', ref);
  checkText('align', 'hyp', hyp);
  const checked = checkOptions('align', options, ['beamSize', 'charType']);
  const beamSize =
    checked.beamSize === undefined
      ? DEFAULT_BEAM_SIZE
      : checkInteger('align', 'options.beamSize', checked.beamSize, 1, MAX_BEAM_SIZE);
  const prepared = prepareAlignment(ref, hyp, checked, 'align');
  const rows = binding.sorvikBeamSearch(prepared.input, beamSize);
  return readSegments(rows, prepared);
}

module.exports = { align, DEFAULT_BEAM_SIZE, MAX_BEAM_SIZE };
