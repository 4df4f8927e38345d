/*
 * Holds the JavaScript source of the function that turns token arrays into ids, and compiles it on
 * request. The script's outer function captures the built-ins and returns read, which passes ref
 * and then hyp through append; that in turn asks tokenId for the id of each element. Both arrays
 * share one words map, so a text found in both gets the same id, but the map is new for each call
 * and interned ids mean nothing beyond it. Ids are collected from cell 2 on, and the two counts go
 * into cells 0 and 1 last, once both arrays are read.
 */
#include "token_reader.hpp"

#include "js_values.hpp"

namespace sorvik::binding {

namespace {

// The built-in methods it needs are captured as bound functions when it is
// compiled (once optimised, calls of those are as fast as method calls), and
// the constructors it needs are captured too. The first interned id is
// FIRST_INTERNED_ID of token_ids.cpp.
constexpr const char TOKEN_READER_SOURCE[] = R"js(
(function () {
  'use strict';
  const Int32ArrayConstructor = Int32Array;
  const call = Function.prototype.call;
  const codeUnit = call.bind(String.prototype.charCodeAt);
  const substring = call.bind(String.prototype.slice);
  const checkWellFormed = String.prototype.isWellFormed;
  const isWellFormed = checkWellFormed === undefined ? undefined : call.bind(checkWellFormed);
  const MapConstructor = Map;
  const RangeErrorConstructor = RangeError;
  const mapGet = call.bind(Map.prototype.get);
  const mapSet = call.bind(Map.prototype.set);
  const mapSize = call.bind(Object.getOwnPropertyDescriptor(Map.prototype, 'size').get);
  const FIRST_INTERNED_ID = 0x01000000;
  const LAST_INTERNED_ID = 0x7fffffff;

  function isHigh(unit) {
    return unit >= 0xd800 && unit < 0xdc00;
  }

  function isLow(unit) {
    return unit >= 0xdc00 && unit < 0xe000;
  }

  // The bytes of the UTF-8 form of a code point packed into an int32, the
  // lead byte highest.
  function packed(codePoint) {
    if (codePoint < 0x80) {
      return codePoint;
    }
    const last = 0x80 | (codePoint & 0x3f);
    if (codePoint < 0x800) {
      return ((0xc0 | (codePoint >> 6)) << 8) | last;
    }
    const middle = 0x80 | ((codePoint >> 6) & 0x3f);
    if (codePoint < 0x10000) {
      return ((0xe0 | (codePoint >> 12)) << 16) | (middle << 8) | last;
    }
    return ((0xf0 | (codePoint >> 18)) << 24) | ((0x80 | ((codePoint >> 12) & 0x3f)) << 16) | (middle << 8) | last;
  }

  // The text with each lone surrogate replaced by U+FFFD: two strings have
  // the same UTF-8 form exactly when these are equal.
  function wellFormed(text) {
    if (isWellFormed !== undefined && isWellFormed(text)) {
      return text;
    }
    let result = '';
    let start = 0;
    for (let k = 0; k < text.length; k++) {
      const unit = codeUnit(text, k);
      if (unit < 0xd800 || unit >= 0xe000) {
        continue;
      }
      if (isHigh(unit) && k + 1 < text.length && isLow(codeUnit(text, k + 1))) {
        k++;
        continue;
      }
      result += substring(text, start, k) + '\ufffd';
      start = k + 1;
    }
    return start === 0 ? text : result + substring(text, start);
  }

  // The id of one array element; `words` maps the texts interned in this
  // call to their ids.
  function tokenId(token, words) {
    const length = token.length;
    if (length === 1) {
      const unit = codeUnit(token, 0);
      return packed(unit >= 0xd800 && unit < 0xe000 ? 0xfffd : unit);
    }
    if (length === 2) {
      const high = codeUnit(token, 0);
      const low = codeUnit(token, 1);
      if (isHigh(high) && isLow(low)) {
        return packed(0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
      }
    }
    const key = wellFormed(token);
    let id = mapGet(words, key);
    if (id === undefined) {
      id = FIRST_INTERNED_ID + mapSize(words);
      if (id > LAST_INTERNED_ID) {
        throw new RangeErrorConstructor('too many distinct tokens');
      }
      mapSet(words, key, id);
    }
    return id;
  }

  // Appends the ids of the elements of `array` to ids.cells from ids.used
  // on, moving to a new Int32Array twice the size when it is full, and
  // returns their count, or [element] for the first element that is no
  // string. Typed-array cells are never looked up on a prototype, so no
  // property of Array.prototype can come between an id and its cell.
  function append(array, ids, words) {
    let count = 0;
    for (let k = 0; k < array.length; k++) {
      const token = array[k];
      if (typeof token !== 'string') {
        return [token];
      }
      if (ids.used === ids.capacity) {
        const larger = new Int32ArrayConstructor(ids.capacity * 2);
        for (let c = 0; c < ids.used; c++) {
          larger[c] = ids.cells[c];
        }
        ids.cells = larger;
        ids.capacity *= 2;
      }
      ids.cells[ids.used++] = tokenId(token, words);
      count++;
    }
    return count;
  }

  return function read(ref, hyp, cells, capacity) {
    const words = new MapConstructor();
    const ids = { cells, capacity, used: 2 };
    let refCount = 0;
    let hypCount = 0;
    if (ref !== undefined) {
      refCount = append(ref, ids, words);
      if (typeof refCount !== 'number') {
        return refCount;
      }
    }
    if (hyp !== undefined) {
      hypCount = append(hyp, ids, words);
      if (typeof hypCount !== 'number') {
        return hypCount;
      }
    }
    ids.cells[0] = refCount;
    ids.cells[1] = hypCount;
    return ids.cells === cells ? undefined : ids.cells;
  };
})()
)js";

}  // namespace

// The built-ins are captured as they stand at this moment: a later change to Map.prototype does
// not reach the reader, an earlier one does. For ref ['a', 'ab'] and hyp ['ab'] the reader writes
// [2, 1, 97, 16777216, 16777216]; with a capacity of 4 the last id no longer fits, so it moves to
// an array of 8 cells and returns that. Interned ids cannot meet packed ones: up to three bytes
// stay below 0x01000000, and four bytes set the top bit, which makes the int32 negative.
napi_value compile_token_reader(napi_env env) {
    // The length is given explicitly and leaves out the literal's terminating null, which sizeof
    // counts: "ab" has a sizeof of 3 but 2 characters of text. With the null included, the script
    // would end in a character that JavaScript does not accept as source. The text is a constant,
    // with nothing from the arguments of a call spliced into it.
    return run_own_script(env, std::string_view(TOKEN_READER_SOURCE, sizeof(TOKEN_READER_SOURCE) - 1));
}

}  // namespace sorvik::binding
