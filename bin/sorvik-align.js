#!/usr/bin/env node
'use strict';

const { main } = require('../lib/cli/main');

// Output piped into a program that stops reading early (such as head) is
// not an error of this command.
process.stdout.on('error', (error) => {
  if (error.code === 'EPIPE') process.exit(0);
  throw error;
});

process.exitCode = main(process.argv.slice(2), { stdout: process.stdout, stderr: process.stderr, env: process.env });
