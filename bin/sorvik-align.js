#!/usr/bin/env node
'use strict';

const { main } = require('../lib/cli/main');

// Messages on a stderr that nobody reads any more are not worth a crash.
process.stderr.on('error', () => {});

main(process.argv.slice(2), { stdout: process.stdout, stderr: process.stderr, env: process.env }).then(
  (status) => {
    process.exitCode = status;
  },
  (error) => {
    process.stderr.write(`sorvik-align: internal error: ${error && error.stack ? error.stack : String(error)}\n`);
    process.exitCode = 70;
  },
);
