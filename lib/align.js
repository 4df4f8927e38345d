'use strict';

// Word alignment of two plain texts: prepares the beam-search input, runs
// the search and reads its rows back as segments of the original words.

const binding = require('./load-binding');
const { prepareAlignment } = require('./alignment-input');
const { readSegments } = require('./segments');

const DEFAULT_BEAM_SIZE = 100;

function beamSizeOf(options) {
  const beamSize = options && options.beamSize !== undefined ? options.beamSize : DEFAULT_BEAM_SIZE;
  if (!Number.isInteger(beamSize) || beamSize < 1 || beamSize > 2147483647) {
    throw new RangeError(`options.beamSize must be a whole number from 1 to 2147483647, got ${String(beamSize)}`);
  }
  return beamSize;
}

/**
 * Aligns the words of a hypothesis text with those of a reference text.
 * @param {string} ref
 * @param {string} hyp
 * @param {{ beamSize?: number, charType?: (char: string) => number }} [options]
 * @returns {import('./segments').Segment[]}
 */
function align(ref, hyp, options) {
  const beamSize = beamSizeOf(options);
  const prepared = prepareAlignment(ref, hyp, options);
  const rows = binding.sorvikBeamSearch(prepared.input, beamSize);
  return readSegments(rows, prepared);
}

module.exports = { align, DEFAULT_BEAM_SIZE };
