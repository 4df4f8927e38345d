'use strict';

// Word alignment of two plain texts: delimits the words, prepares and runs
// the beam search in native code (in pieces for long texts, see
// prepare/alignment_pieces.hpp) and reads its rows back as segments of the
// original words. Time and memory grow with the texts and the beam size.

const tools = require('./load-tools');
const { prepareDelimited } = require('./alignment-input');
const { readSegments, joinSplitWords } = require('./segments');
const { checkOptions, checkInteger, checkWellFormed } = require('./arguments');
const { OwnArray } = require('./own-array');

const DEFAULT_BEAM_SIZE = 200;
// The largest beam a caller may ask for. A beam holds at most as many paths
// as there are distinct candidates, so a larger one buys nothing but memory
// and time; at this size a search over two 1400-character texts takes
// seconds and tens of megabytes (see the README), where 2**31 - 1 would let
// a call run for minutes and take gigabytes.
const MAX_BEAM_SIZE = 10000;

/**
 * Aligns the words of a hypothesis text with those of a reference text.
 * @param {string} ref
 * @param {string} hyp
 * @param {{ beamSize?: number, charType?: (char: string) => number }} [options]
 * @returns {import('./segments').Segment[]}
 */
function align(ref, hyp, options) {
  checkWellFormed('align', 'ref', ref);
  checkWellFormed('align', 'hyp', hyp);
  const checked = checkOptions('align', options, ['beamSize', 'charType']);
  const beamSize =
    checked.beamSize === undefined
      ? DEFAULT_BEAM_SIZE
      : checkInteger('align', 'options.beamSize', checked.beamSize, 1, MAX_BEAM_SIZE);
  const prepared = prepareDelimited(ref, hyp, checked, 'align');
  return readSegments(joinSplitWords(alignDelimited(prepared, beamSize), prepared), prepared);
}

/**
 * The rows of the beam search over the delimited texts, [hypothesis index,
 * reference index, cost] as sorvikBeamSearch gives them. `pieces`
 * ({ windowLength, anchorRun, leadIn, context, narrowFirst, junctionReach }, for
 * measurements; see prepare/alignment_pieces.hpp) sets where texts start
 * being cut: up to a matrix of windowLength^2 cells (default 4096^2) they are
 * one piece. Each piece is first searched with beams of a twentieth and a
 * fifth of beamSize, and a walk of theirs kept when its segments' costs add
 * up to at most 2% more than the lowest sum any walk has (a bound computed
 * natively, prepare/optimal_walk_cost.hpp), so never to more than 2% above
 * the full beam's; otherwise, and with narrowFirst false, a piece of the
 * whole texts gets exactly the rows of
 * sorvikBeamSearch(prepareAlignmentInput(ref, hyp), beamSize). Texts of
 * several pieces have the stretch around each cut, junctionReach code
 * points on each side (default 64, 0 for none), searched again with both
 * pieces' texts and kept where cheaper (prepare/junction_stretches.hpp).
 */
function alignDelimited(prepared, beamSize, pieces) {
  const { refDelimited, hypDelimited } = prepared;
  const refIndexMap = Int32Array.from(refDelimited.indexMap);
  const hypIndexMap = Int32Array.from(hypDelimited.indexMap);
  const search = (refCharTypes, hypCharTypes) =>
    tools.alignDelimited(
      {
        ref: refDelimited.text,
        hyp: hypDelimited.text,
        refCharTypes: Int32Array.from(refCharTypes),
        hypCharTypes: Int32Array.from(hypCharTypes),
        refIndexMap,
        hypIndexMap,
      },
      beamSize,
      pieces,
    );
  let flat = search(refDelimited.charTypes, hypDelimited.charTypes);
  if (flat.length === 0 && refDelimited.length + hypDelimited.length > 0) {
    // Typed delimiters can be substituted for word characters, so a narrow
    // beam (a few paths) can keep only walks that consume the hypothesis's
    // last delimiter where no segment can close any more. With untyped
    // delimiters every walk the beam keeps can be finished; search again so.
    flat = search(untypedDelimiters(refDelimited), untypedDelimiters(hypDelimited));
  }
  const rows = new OwnArray();
  for (let k = 0; 3 * k + 2 < flat.length; k += 1) rows.set(k, [flat[3 * k], flat[3 * k + 1], flat[3 * k + 2]]);
  return rows.done();
}

/** The character types of a delimited text with its delimiters untyped (0). */
function untypedDelimiters(delimited) {
  return delimited.charTypes.map((type, position) => (delimited.indexMap[position] < 0 ? 0 : type));
}

module.exports = { align, alignDelimited, DEFAULT_BEAM_SIZE, MAX_BEAM_SIZE };
