'use strict';

// Makes control characters visible in text meant for a terminal, so that a
// text holding an escape sequence is shown and never obeyed: C0 controls and
// DEL become their Unicode control pictures (ESC as U+241B); C1 controls,
// the line and paragraph separators and the bidirectional marks, overrides
// and isolates (which reorder what a terminal shows) a \u escape. Linear in
// the length of the text.

const CONTROL = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u2028-\u202e\u2066-\u2069]/gu;
// the characters above that JSON.stringify leaves raw (it escapes C0 itself)
const TERMINAL_UNSAFE = /[\u007f-\u009f\u061c\u200e\u200f\u2028-\u202e\u2066-\u2069]/gu;
const PICTURES_START = 0x2400;
const DELETE_PICTURE = '\u2421';

function picture(char) {
  const code = char.charCodeAt(0);
  if (code < 0x20) return String.fromCharCode(PICTURES_START + code);
  if (code === 0x7f) return DELETE_PICTURE;
  return `\\u${code.toString(16).padStart(4, '0')}`;
}

/** The text with every control character replaced by a visible stand-in. */
function visible(text) {
  return text.replace(CONTROL, picture);
}

module.exports = { visible, CONTROL, TERMINAL_UNSAFE };
