'use strict';

// JSON for a terminal: JSON.stringify, with every character that a terminal
// or a text viewer would obey written as a \u escape instead: DEL and the
// C1 controls (U+0085, U+009B CSI), the line and paragraph separators and
// the bidirectional marks, embeddings, overrides and isolates. JSON.parse
// gives back the very same strings. Linear in the output.

const { TERMINAL_UNSAFE } = require('./visible-text');

const escape = (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`;

/** JSON.stringify(value, null, indent) with the unsafe characters escaped. */
function safeJson(value, indent) {
  return JSON.stringify(value, null, indent).replace(TERMINAL_UNSAFE, escape);
}

module.exports = { safeJson };
