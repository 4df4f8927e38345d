'use strict';

// Arrays filled by index whose elements are own data properties whatever the
// host's prototypes hold. A store to an index of an ordinary array defines
// an own data property only while no object on its prototype chain holds
// that index (a setter or a read-only property there would take the store
// and the element would be missing). Before each store the chain is checked
// (`in` on the two built-in prototypes runs no user code, and a proxy put
// behind Array.prototype is seen before it is asked); once the check fails
// the array is given no prototype for the rest of its stores and the
// ordinary one back when done. Constant time per store while the check holds.

// Taken now, so that a program that later replaces built-ins changes nothing.
const getPrototypeOf = Object.getPrototypeOf;
const setPrototypeOf = Object.setPrototypeOf;
const ArrayPrototype = Array.prototype;
const ObjectPrototype = Object.prototype;

class OwnArray {
  constructor() {
    this.array = [];
    this.detached = false;
  }

  /**
   * An OwnArray that has no prototype from its first store on: for many
   * stores, cheaper than checking the prototypes before each.
   */
  static detached() {
    const own = new OwnArray();
    setPrototypeOf(own.array, null);
    own.detached = true;
    return own;
  }

  /** Stores `value` at index `k` as an own data property. */
  set(k, value) {
    if (!this.detached && (getPrototypeOf(ArrayPrototype) !== ObjectPrototype || k in ArrayPrototype)) {
      setPrototypeOf(this.array, null);
      this.detached = true;
    }
    this.array[k] = value;
  }

  /** The array, with the ordinary prototype. */
  done() {
    if (this.detached) {
      setPrototypeOf(this.array, ArrayPrototype);
      this.detached = false;
    }
    return this.array;
  }
}

module.exports = { OwnArray };
