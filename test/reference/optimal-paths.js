'use strict';

// Reads the optimal alignments out of a score matrix's backtrace codes. Rows
// are hypothesis prefixes (i), columns reference prefixes (j). The codes name
// the set of operations reaching each cell's optimum: MATCH and SUBSTITUTE
// come from [i-1][j-1], INSERT from [i-1][j], DELETE from [i][j-1]. An
// optimal path is a walk from [n][m] to [0][0] that follows these codes.

const MATCH_BIT = 1;
const INSERT_BIT = 2;
const DELETE_BIT = 4;
const SUBSTITUTE_BIT = 8;
const M = MATCH_BIT;
const I = INSERT_BIT;
const D = DELETE_BIT;
const S = SUBSTITUTE_BIT;

// Operations of each backtrace code 0..14, in the order of the codes.
const OPERATIONS_OF_CODE = [M, I, D, S, M | I, M | D, M | S, I | D, I | S, D | S, M | I | D, M | I | S, M | D | S, I | D | S, M | I | D | S];

function operationsOf(code) {
  const operations = OPERATIONS_OF_CODE[code];
  if (operations === undefined) throw new Error(`invalid backtrace code ${code}`);
  return operations;
}

/**
 * Marks every cell that lies on at least one optimal path. One sweep from
 * [n][m] towards [0][0]: each move lowers i or j and never raises either, so
 * visiting rows from the last and, within a row, columns from the last sees
 * every cell after all cells that can move to it. Every marked cell other
 * than [0][0] has a move within the matrix (row 0 holds DELETE, column 0
 * INSERT), so each marked cell continues to [0][0].
 * @param {number[][]} backtrace (n + 1) rows of (m + 1) codes
 * @returns {Uint8Array} flag per cell, cell [i][j] at i * (m + 1) + j
 */
function markOptimalCells(backtrace) {
  const rows = backtrace.length;
  const columns = backtrace[0].length;
  const onPath = new Uint8Array(rows * columns);
  onPath[rows * columns - 1] = 1;
  for (let i = rows - 1; i >= 0; i -= 1) {
    const row = backtrace[i];
    for (let j = columns - 1; j >= 0; j -= 1) {
      const cell = i * columns + j;
      if (!onPath[cell] || cell === 0) continue;
      const operations = operationsOf(row[j]);
      if (operations & (MATCH_BIT | SUBSTITUTE_BIT)) onPath[cell - columns - 1] = 1;
      if (operations & INSERT_BIT) onPath[cell - columns] = 1;
      if (operations & DELETE_BIT) onPath[cell - 1] = 1;
    }
  }
  return onPath;
}

/**
 * Marks the cells that lie on every optimal path.
 *
 * Give cell [i][j] the level i + j. A move lowers the level by 1 (INSERT,
 * DELETE) or by 2 (MATCH, SUBSTITUTE). Every path from [n][m] (level n + m)
 * to [0][0] (level 0) therefore either stands on a cell of level L or jumps
 * over L with a diagonal move from level L + 1 to L - 1, and it visits at most
 * one cell of each level.
 *
 * Claim: an optimal cell c of level L lies on every optimal path exactly when
 * c is the only optimal cell of level L and no diagonal move between optimal
 * cells jumps over L.
 * - If both hold, every optimal path must stand on level L, and the only
 *   optimal cell there is c.
 * - If another optimal cell c' has level L, an optimal path through c' exists
 *   and, visiting level L only once, misses c.
 * - If a diagonal move from an optimal cell u of level L + 1 jumps over L,
 *   the path from [n][m] to u, the jump, and onwards to [0][0] is optimal and
 *   never stands on level L.
 * The target of a move from an optimal cell is optimal itself, so the jumps
 * are found by looking at the diagonal moves of the optimal cells. The test
 * takes one pass over the cells and two arrays of n + m + 1 entries.
 * @param {number[][]} backtrace
 * @param {Uint8Array} onPath from markOptimalCells
 * @returns {Uint8Array} flag per cell, same indexing
 */
function markUnavoidableCells(backtrace, onPath) {
  const rows = backtrace.length;
  const columns = backtrace[0].length;
  const levels = rows + columns - 1;
  const cellsOnLevel = new Uint32Array(levels);
  const jumpedOver = new Uint8Array(levels);
  for (let i = 0; i < rows; i += 1) {
    for (let j = 0; j < columns; j += 1) {
      if (!onPath[i * columns + j]) continue;
      cellsOnLevel[i + j] += 1;
      if (i > 0 && j > 0 && operationsOf(backtrace[i][j]) & (MATCH_BIT | SUBSTITUTE_BIT)) {
        jumpedOver[i + j - 1] = 1;
      }
    }
  }
  const unavoidable = new Uint8Array(rows * columns);
  for (let i = 0; i < rows; i += 1) {
    for (let j = 0; j < columns; j += 1) {
      const level = i + j;
      if (onPath[i * columns + j] && cellsOnLevel[level] === 1 && !jumpedOver[level]) {
        unavoidable[i * columns + j] = 1;
      }
    }
  }
  return unavoidable;
}

module.exports = { markOptimalCells, markUnavoidableCells, operationsOf, MATCH_BIT, INSERT_BIT, DELETE_BIT, SUBSTITUTE_BIT };
