'use strict';

// A one-line progress bar on a terminal stream, redrawn in place with a
// carriage return. Other output clears it first (clear) and it is drawn
// again at the next update.

const BAR_WIDTH = 30;

class ProgressBar {
  /** @param {{ write(text: string): void, columns?: number }} stream @param {number} total */
  constructor(stream, total) {
    this.stream = stream;
    this.total = total;
    this.shown = false;
  }

  update(done) {
    const filled = this.total > 0 ? Math.round((BAR_WIDTH * done) / this.total) : BAR_WIDTH;
    const percent = this.total > 0 ? Math.floor((100 * done) / this.total) : 100;
    const text = `[${'#'.repeat(filled)}${'.'.repeat(BAR_WIDTH - filled)}] ${done}/${this.total} (${percent}%)`;
    this.stream.write(`\r${text}\u001b[K`);
    this.shown = true;
  }

  clear() {
    if (!this.shown) return;
    this.stream.write('\r\u001b[K');
    this.shown = false;
  }
}

module.exports = { ProgressBar };
