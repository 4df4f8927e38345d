// A short reporter for node's test runner: every failure in full (its test,
// file, error and what the file printed), then the runner's own summary and
// one closing line "N passed, N failed, N skipped". SORVIK_VERBOSE=1 (or
// npm's --loglevel verbose) reports every test as TAP instead.
// Use: node --test --test-reporter=./scripts/test-reporter.js test/js/
'use strict';

const { inspect } = require('node:util');
const { tap } = require('node:test/reporters');
const { verbose } = require('./install');

function indent(text, prefix = '  ') {
  return text
    .split('\n')
    .map((line) => (line === '' ? line : prefix + line))
    .join('\n');
}

// The error a failing test threw: the runner wraps it, keeping it as cause.
function describeError(error) {
  const cause = error && error.failureType === 'testCodeFailure' ? error.cause : undefined;
  const thrown = typeof cause === 'object' && cause !== null ? cause : error;
  return inspect(thrown, { depth: 6 });
}

async function* shortReport(source) {
  const printed = new Map(); // file -> lines it wrote to stdout and stderr
  const failures = [];
  const summary = [];
  const counts = { pass: 0, fail: 0, skipped: 0 };
  for await (const event of source) {
    const data = event.data || {};
    switch (event.type) {
      case 'test:stdout':
      case 'test:stderr':
        if (data.file) {
          if (!printed.has(data.file)) printed.set(data.file, []);
          printed.get(data.file).push(data.message);
        }
        break;
      case 'test:fail':
        // A parent whose subtests failed adds nothing to their own reports.
        if (data.details && data.details.error && data.details.error.failureType === 'subtestsFailed') break;
        failures.push(data);
        yield `\u2716 ${data.file ? `${data.file}: ` : ''}${data.name}\n${indent(describeError(data.details && data.details.error))}\n\n`;
        break;
      case 'test:diagnostic':
        // The runner's closing counts come as top-level diagnostics.
        if (data.nesting === 0 && !data.file) {
          summary.push(data.message);
          const match = /^(pass|fail|skipped|cancelled) (\d+)$/.exec(data.message);
          if (match) counts[match[1] === 'cancelled' ? 'fail' : match[1]] += Number(match[2]);
        }
        break;
      default:
        break;
    }
  }
  const failedFiles = new Set(failures.map((failure) => failure.file).filter(Boolean));
  for (const file of failedFiles) {
    const lines = printed.get(file);
    if (lines && lines.length > 0) yield `What ${file} printed:\n${indent(lines.join('').trimEnd())}\n\n`;
  }
  for (const line of summary) yield `\u2139 ${line}\n`;
  yield `${counts.pass} passed, ${counts.fail} failed, ${counts.skipped} skipped\n`;
}

module.exports = verbose() ? tap : shortReport;
