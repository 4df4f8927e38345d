'use strict';

// A one-line progress bar on a terminal stream, redrawn in place with a
// carriage return: pairs done, pairs per second and the time left at that
// speed. It is redrawn at most every REDRAW_MS (and always at the end), so
// that drawing costs nothing next to the work. Other output clears it first
// (clear) and it is drawn again at the next update.

const BAR_WIDTH = 30;
const REDRAW_MS = 100;

function clock(seconds) {
  const whole = Math.max(0, Math.round(seconds));
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = String(whole % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

class ProgressBar {
  /**
   * @param {{ write(text: string): void, columns?: number }} stream
   * @param {number} total
   * @param {() => number} [now] milliseconds, for tests
   */
  constructor(stream, total, now = () => Date.now()) {
    this.stream = stream;
    this.total = total;
    this.now = now;
    this.started = now();
    this.drawnAt = -Infinity;
    this.shown = false;
  }

  update(done) {
    const time = this.now();
    if (done < this.total && time - this.drawnAt < REDRAW_MS) return;
    this.drawnAt = time;
    const filled = this.total > 0 ? Math.round((BAR_WIDTH * done) / this.total) : BAR_WIDTH;
    const percent = this.total > 0 ? Math.floor((100 * done) / this.total) : 100;
    const seconds = (time - this.started) / 1000;
    let speed = '';
    if (done > 0 && seconds > 0) {
      const rate = done / seconds;
      speed = `  ${rate >= 100 ? Math.round(rate) : rate.toFixed(1)} pairs/s, ${clock((this.total - done) / rate)} left`;
    }
    const full = `[${'#'.repeat(filled)}${'.'.repeat(BAR_WIDTH - filled)}] ${done}/${this.total} (${percent}%)${speed}`;
    // never wider than the terminal, where a wrapped line would not be redrawn in place
    const text = this.stream.columns > 1 ? full.slice(0, this.stream.columns - 1) : full;
    this.stream.write(`\r${text}\u001b[K`);
    this.shown = true;
  }

  clear() {
    if (!this.shown) return;
    this.stream.write('\r\u001b[K');
    this.shown = false;
  }
}

module.exports = { ProgressBar, clock };
