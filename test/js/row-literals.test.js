'use strict';

// The row makers embedded in the module are generated; the committed file
// must be what the generator writes, and each maker must make the row it
// says.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const vm = require('node:vm');

const { source, target } = require('../../scripts/generate-row-literals');

test('binding/js/row_literals.js is what its generator writes', () => {
  assert.strictEqual(fs.readFileSync(target, 'utf8'), source());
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
  const constants = fs.readFileSync(require.resolve('../../binding/js/shared_constants.cmake'), 'utf8');
  const widest = Number(/ROW_WIDEST_LITERAL=(\d+)/.exec(constants)[1]);
  assert.strictEqual(makers.length - 1, widest);
});
