'use strict';

// Word alignment of two plain texts: delimits the words, prepares and runs
// the beam search in native code (in pieces for long texts, see
// prepare/alignment_pieces.hpp) and reads its rows back as segments of the
// original words.

const tools = require('./load-tools');
const { prepareDelimited } = require('./alignment-input');
const { readSegments } = require('./segments');

const DEFAULT_BEAM_SIZE = 200;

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
  const prepared = prepareDelimited(ref, hyp, options);
  return readSegments(alignDelimited(prepared, beamSize), prepared);
}

/**
 * The rows of the beam search over the delimited texts, [hypothesis index,
 * reference index, cost] as sorvikBeamSearch gives them. `pieces`
 * ({ windowLength, leadIn }, for measurements) sets where texts start being
 * cut: up to a matrix of windowLength^2 cells (default 4096^2) they are one
 * piece, with exactly the rows of sorvikBeamSearch(prepareAlignmentInput(ref,
 * hyp)).
 */
function alignDelimited(prepared, beamSize, pieces) {
  const { refDelimited, hypDelimited } = prepared;
  const flat = tools.alignDelimited(
    {
      ref: refDelimited.text,
      hyp: hypDelimited.text,
      refCharTypes: Int32Array.from(refDelimited.charTypes),
      hypCharTypes: Int32Array.from(hypDelimited.charTypes),
      refIndexMap: Int32Array.from(refDelimited.indexMap),
      hypIndexMap: Int32Array.from(hypDelimited.indexMap),
    },
    beamSize,
    pieces,
  );
  const rows = new Array(flat.length / 3);
  for (let k = 0; k < rows.length; k += 1) rows[k] = [flat[3 * k], flat[3 * k + 1], flat[3 * k + 2]];
  return rows;
}

module.exports = { align, alignDelimited, DEFAULT_BEAM_SIZE };
