'use strict';

// The row makers embedded in the module are generated; the committed file
// must be what the generator writes, and each maker must make the row it
// says.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const vm = require('node:vm');

const { source, target, matrixSource, matrixTarget } = require('../../scripts/generate-row-literals');

test('binding/sorvik_native/js/row_literals.js and matrix_literals.js are what their generator writes', () => {
  assert.strictEqual(fs.readFileSync(target, 'utf8'), source());
  assert.strictEqual(fs.readFileSync(matrixTarget, 'utf8'), matrixSource());
});

test('row maker w reads w cells from k on into a dense array', () => {
  const makers = vm.runInThisContext(source())();
  const cells = Float64Array.from({ length: makers.length + 8 }, (_, k) => k * 1.5);
  assert.strictEqual(makers[0], undefined);
  for (let width = 1; width < makers.length; width++) {
    const row = makers[width](cells, 3);
    assert.deepStrictEqual(row, Array.from(cells.subarray(3, 3 + width)), `width ${width}`);
  }
});

test('the makers reach the width up to which the row builder uses them', () => {
  const makers = vm.runInThisContext(source())();
  const constants = fs.readFileSync(require.resolve('../../binding/sorvik_native/js/shared_constants.cmake'), 'utf8');
  const widest = Number(/ROW_WIDEST_LITERAL=(\d+)/.exec(constants)[1]);
  assert.strictEqual(makers.length - 1, widest);
});

test('matrix maker r makes r rows of w cells, row i from k + i * w on, up to the rows the builder uses them for', () => {
  const rowMakers = vm.runInThisContext(source())();
  const matrixMakers = vm.runInThisContext(matrixSource())();
  const constants = fs.readFileSync(require.resolve('../../binding/sorvik_native/js/shared_constants.cmake'), 'utf8');
  assert.strictEqual(matrixMakers.length - 1, Number(/ROW_MATRIX_LITERAL_ROWS=(\d+)/.exec(constants)[1]));
  assert.strictEqual(matrixMakers[0], undefined);
  const cells = Int32Array.from({ length: 5 + matrixMakers.length * 7 }, (_, k) => 3 * k - 40);
  for (let rows = 1; rows < matrixMakers.length; rows++) {
    for (const width of [1, 2, 7]) {
      const matrix = matrixMakers[rows](rowMakers[width], cells, 5, width);
      const expected = Array.from({ length: rows }, (_, i) => Array.from(cells.subarray(5 + i * width, 5 + (i + 1) * width)));
      assert.deepStrictEqual(matrix, expected, `${rows} rows of ${width}`);
    }
  }
});
