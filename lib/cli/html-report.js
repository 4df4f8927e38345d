'use strict';

// The HTML report of sorvik-align: one self-contained page (its style and
// script inline, nothing fetched) written to a file pair by pair as the
// results arrive. The totals are written last but shown first (flex order),
// so the page never has to be held whole. Each pair shows its segments side
// by side as columns, coloured as in the terminal, with its WER and CER; a
// small script sorts the pairs by line, WER or CER (also from the address:
// #sort=wer, #sort=cer, #sort=line). Off-screen pairs are not laid out
// (content-visibility), which keeps pages of tens of thousands of pairs
// quick. Writing costs time linear in the output.

const fs = require('node:fs');
const { segmentColumns, percent } = require('./format-text');
const { eventsDiffer, eventCounts } = require('./alignment-events');
const { MARKS } = require('./display-marks');
const { writeFailure } = require('./output');
const { reportHtml } = require('./test-set-report');
const { visible } = require('./visible-text');

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
// control and bidirectional characters show as their visible stand-ins
const escapeHtml = (text) => visible(text).replace(/[&<>"']/g, (char) => HTML_ESCAPES[char]);

const STYLE = `
:root { color-scheme: light; --sub: #b58900; --ins: #2e7d32; --del: #c62828; --join: #00838f; }
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #222; background: #fff; }
main { display: flex; flex-direction: column; gap: 1em; }
#totals { order: -1; border: 1px solid #ccc; border-radius: 6px; padding: 0.8em 1em; background: #f7f7f7; }
#totals h1 { font-size: 1.3em; margin: 0 0 0.4em; }
#totals table { border-collapse: collapse; }
#totals td, #totals th { padding: 0.1em 0.8em 0.1em 0; text-align: left; }
#totals table.confusions { table-layout: fixed; width: 100%; }
#totals table.confusions td:first-child { width: 3em; text-align: right; }
#totals table.confusions caption { text-align: left; font-weight: bold; margin-top: 0.6em; }
.confusions td { overflow-wrap: anywhere; }
#speakers { display: block; max-width: 100%; overflow-x: auto; }
.controls button { font: inherit; margin-right: 0.4em; }
.controls button[aria-pressed="true"] { font-weight: bold; }
.legend .seg { margin-right: 1em; }
.pair { border-top: 1px solid #ddd; padding: 0.4em 0 0.6em; content-visibility: auto; contain-intrinsic-size: auto 6em; }
.pair header { font-size: 0.9em; color: #555; margin-bottom: 0.2em; }
.pair header .line { font-weight: bold; color: #222; margin-right: 1em; }
.pair header span { margin-right: 1em; }
.alignment { font-family: ui-monospace, monospace; line-height: 1.3; position: relative; padding-left: 3.6em; }
.seg, .labels { display: inline-block; vertical-align: top; margin: 0 0.6em 0.2em 0; }
.seg { max-width: 100%; }
.seg > span, .labels > span { display: block; white-space: pre-wrap; overflow-wrap: anywhere; min-height: 1.3em; }
.labels { position: absolute; left: 0; top: 0; }
mark.diff { color: inherit; background: #fde7a0; text-decoration: underline; }
.seg.row-start { position: relative; }
.seg.row-start::before { content: "REF\\A HYP"; white-space: pre; position: absolute; left: -3.6em; top: 0; color: #888; }
.seg .mark { font-size: 0.75em; font-weight: bold; min-height: 1.5em; }
.seg .empty { color: #999; }
.substitution .ref, .substitution .hyp, .substitution .mark { color: var(--sub); }
.insertion .ref, .insertion .hyp, .insertion .mark { color: var(--ins); }
.deletion .ref, .deletion .hyp, .deletion .mark { color: var(--del); }
.merge .ref, .merge .hyp, .merge .mark, .split .ref, .split .hyp, .split .mark { color: var(--join); }
.labels { color: #888; }
.skipped .reason { color: var(--del); }
`;

const SCRIPT = `
(function () {
  var list = document.getElementById('pairs');
  var buttons = document.querySelectorAll('.controls button');
  var state = { key: 'line', descending: false };
  function value(pair, key) {
    var text = pair.getAttribute('data-' + key);
    return text === '' || text === null ? null : Number(text);
  }
  function sort(key, descending) {
    var pairs = Array.prototype.slice.call(list.children);
    pairs.sort(function (a, b) {
      var x = value(a, key), y = value(b, key);
      if (x === null || y === null) {
        if (x !== y) return x === null ? 1 : -1;
      } else if (x !== y) {
        return descending ? y - x : x - y;
      }
      return value(a, 'line') - value(b, 'line');
    });
    // reordered out of the rendering, laid out once when shown again
    list.style.display = 'none';
    var fragment = document.createDocumentFragment();
    pairs.forEach(function (pair) { fragment.appendChild(pair); });
    list.appendChild(fragment);
    list.style.display = '';
    mark(key, descending);
  }
  function mark(key, descending) {
    state = { key: key, descending: descending };
    document.body.setAttribute('data-sorted', key + (descending ? '-descending' : '-ascending'));
    Array.prototype.forEach.call(buttons, function (button) {
      button.setAttribute('aria-pressed', String(button.getAttribute('data-sort') === key));
    });
  }
  Array.prototype.forEach.call(buttons, function (button) {
    button.addEventListener('click', function () {
      var key = button.getAttribute('data-sort');
      var descending = key === state.key ? !state.descending : key !== 'line';
      sort(key, descending);
    });
  });
  // Each row of a wrapped alignment gets its REF and HYP labels: the first
  // segment of every row after the first is marked once the pair is laid
  // out (when it comes on screen, and again when the window is resized).
  // A label takes room and can push segments onto a new row, so the rows
  // are measured again until no mark changes (a few rounds at most).
  function labelRows(pair) {
    var segs = pair.querySelectorAll('.alignment > .seg');
    for (var round = 0; round < 8; round += 1) {
      var tops = Array.prototype.map.call(segs, function (seg) { return seg.offsetTop; });
      var changed = false;
      Array.prototype.forEach.call(segs, function (seg, k) {
        var start = k > 0 && tops[k] > tops[k - 1];
        if (seg.classList.contains('row-start') !== start) {
          seg.classList.toggle('row-start', start);
          changed = true;
        }
      });
      if (!changed) return;
    }
  }
  var shown = new Set();
  if ('oncontentvisibilityautostatechange' in list) {
    list.addEventListener('contentvisibilityautostatechange', function (event) {
      if (event.skipped) { shown.delete(event.target); return; }
      shown.add(event.target);
      labelRows(event.target);
    }, true);
  } else {
    Array.prototype.forEach.call(list.children, function (pair) { shown.add(pair); });
    shown.forEach(labelRows);
  }
  window.addEventListener('resize', function () { shown.forEach(labelRows); });
  var asked = /(?:^|[#&])sort=(line|wer|cer)(?:-(ascending|descending))?/.exec(location.hash);
  if (asked) sort(asked[1], asked[2] ? asked[2] === 'descending' : asked[1] !== 'line');
  else mark('line', false);
})();
`;

function rateValue(rates) {
  return Number.isFinite(rates.rate) ? String(rates.rate) : '';
}

function countsText(rates, unit) {
  return `S ${rates.substitutions}, D ${rates.deletions}, I ${rates.insertions}, N ${rates.referenceLength} ${unit}`;
}

// A substitution's two sides with what differs between them highlighted
// (the characters a reader could not see or tell apart shown by their
// codes, and the codes of both in the highlight's title).
function differingSides({ diff }) {
  const marked = ([prefix, middle, suffix]) =>
    `${escapeHtml(prefix)}<mark class="diff" title="${escapeHtml(diff.codes)}">${escapeHtml(middle)}</mark>${escapeHtml(suffix)}`;
  return [marked(diff.ref), marked(diff.hyp)];
}

function segmentHtml(column) {
  const [refHtml, hypHtml] = column.diff ? differingSides(column) : [escapeHtml(column.ref), escapeHtml(column.hyp)];
  const side = (name, text, html) =>
    text === '' ? `<span class="${name} empty">*</span>` : `<span class="${name}">${html}</span>`;
  return (
    `<span class="seg ${column.type}">${side('ref', column.ref, refHtml)}${side('hyp', column.hyp, hypHtml)}` +
    `<span class="mark">${MARKS[column.type]}</span></span>`
  );
}

/** The article of one pair (or of a skipped line). */
function pairHtml(result) {
  const line = result.line === undefined ? 1 : result.line;
  if (result.error !== undefined) {
    return (
      `<article class="pair skipped" data-line="${line}" data-wer="" data-cer="">` +
      `<header><span class="line">line ${line}</span><span class="reason">skipped: ${escapeHtml(result.error)}</span></header></article>\n`
    );
  }
  const { wer, cer } = result.errorRates;
  const events = result.alignmentEvents;
  const shown = eventsDiffer(events, wer)
    ? `<span class="events">alignment shown: ${eventCounts(events)} segments</span>`
    : '';
  const columns = segmentColumns(result.segments).map(segmentHtml).join('');
  return (
    `<article class="pair" data-line="${line}" data-wer="${rateValue(wer)}" data-cer="${rateValue(cer)}">` +
    `<header><span class="line">line ${line}</span>` +
    `<span class="wer">WER ${escapeHtml(percent(wer.rate))} (${countsText(wer, 'words')})</span>` +
    `<span class="cer">CER ${escapeHtml(percent(cer.rate))} (${countsText(cer, 'characters')})</span>${shown}</header>` +
    `<div class="alignment"><span class="labels"><span>REF</span><span>HYP</span></span>${columns}</div></article>\n`
  );
}

function totalsHtml(totals) {
  const { wer, cer } = totals.errorRates;
  const events = totals.alignmentEvents;
  return `</section>
<section id="totals">
<h1>sorvik-align report</h1>
<table>
<tr><th>lines</th><td id="total-lines">${totals.lines}</td><th>aligned</th><td id="total-aligned">${totals.aligned}</td><th>skipped</th><td id="total-skipped">${totals.skipped}</td></tr>
<tr><th>WER</th><td id="total-wer">${escapeHtml(percent(wer.rate))}</td><td colspan="4">word-level edit distance (${countsText(wer, 'words')})</td></tr>
<tr><th>CER</th><td id="total-cer">${escapeHtml(percent(cer.rate))}</td><td colspan="4">character-level edit distance (${countsText(cer, 'characters')})</td></tr>
<tr><th>alignment</th><td colspan="5" id="total-events">segments shown: ${events.matches} matches, ${eventCounts(events)} (the marks shown, not the edit distance)</td></tr>
</table>
${totals.report ? reportHtml(totals.report, escapeHtml) : ''}
<p class="legend"><span class="seg substitution"><span class="mark">S substitution</span></span><span class="seg deletion"><span class="mark">D deletion</span></span><span class="seg insertion"><span class="mark">I insertion</span></span><span class="seg merge"><span class="mark">M merged words</span></span><span class="seg split"><span class="mark">P split word</span></span>"+" starts the rest of a split word; "*" fills an empty side.</p>
<p class="controls">Sort by <button type="button" data-sort="line">line</button><button type="button" data-sort="wer">WER</button><button type="button" data-sort="cer">CER</button></p>
</section>
</main>
<script>${SCRIPT}</script>
</body>
</html>
`;
}

class HtmlReport {
  /** Opens (creates or truncates) the report file; throws an OutputError naming it. */
  constructor(file) {
    this.file = file;
    this.where = `the HTML report "${file}"`;
    try {
      this.fd = fs.openSync(file, 'w');
    } catch (error) {
      throw writeFailure(this.where, error);
    }
    this.write(
      `<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n` +
        `<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>sorvik-align report</title>\n` +
        `<style>${STYLE}</style>\n</head>\n<body>\n<main>\n<section id="pairs">\n`,
    );
  }

  write(text) {
    try {
      const bytes = Buffer.from(text);
      for (let offset = 0; offset < bytes.length; ) offset += fs.writeSync(this.fd, bytes, offset);
    } catch (error) {
      this.close();
      throw writeFailure(this.where, error);
    }
  }

  /** @param {string} html a piece made by pairHtml */
  pair(html) {
    this.write(html);
  }

  finish(totals) {
    this.write(totalsHtml(totals));
    this.close();
  }

  close() {
    if (this.fd === undefined) return;
    const { fd } = this;
    this.fd = undefined;
    fs.closeSync(fd);
  }
}

module.exports = { HtmlReport, pairHtml, escapeHtml, STYLE };
