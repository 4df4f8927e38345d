'use strict';

// The backtrace nodes and unambiguous matches read from the full JavaScript
// matrices of computeSorvikDistanceMatrix, cell by cell: the reference that
// the native preparation is compared with.

const { computeSorvikDistanceMatrix } = require('../../index');
const { markOptimalCells, markUnavoidableCells, operationsOf, MATCH_BIT } = require('./optimal-paths');

function referenceOptimalPairs(refText, hypText) {
  const { backtraceMatrix } = computeSorvikDistanceMatrix(refText, hypText, true);
  const onPath = markOptimalCells(backtraceMatrix);
  const unavoidable = markUnavoidableCells(backtraceMatrix, onPath);
  const hypChars = Array.from(hypText);
  const refChars = Array.from(refText);
  const columns = refChars.length + 1;
  const backtraceNodeSet = [];
  const unambiguousMatches = [];
  for (let i = 0; i <= hypChars.length; i += 1) {
    for (let j = 0; j < columns; j += 1) {
      const cell = i * columns + j;
      if (!onPath[cell]) continue;
      backtraceNodeSet.push([i - 1, j - 1]);
      if (
        unavoidable[cell] &&
        i > 0 &&
        j > 0 &&
        hypChars[i - 1] === '>' &&
        refChars[j - 1] === '>' &&
        operationsOf(backtraceMatrix[i][j]) === MATCH_BIT
      ) {
        unambiguousMatches.push([i - 1, j - 1]);
      }
    }
  }
  return { backtraceNodeSet, unambiguousMatches };
}

module.exports = { referenceOptimalPairs };
