#!/usr/bin/env node
'use strict';

// Before packing (messages go to stderr, so that "npm pack --json" stays
// JSON): put a stripped copy of the local build into
// prebuilds/<platform>-<arch>/ so that the tarball carries a prebuilt binary
// for the platform it was packed on. postpack.js removes the folder again,
// so a development checkout never has one and always builds from source.

const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { BINARIES, prebuiltPath } = require('../lib/binding-candidates');

const root = path.join(__dirname, '..');

for (const { fileName } of Object.values(BINARIES)) {
  const built = path.join(root, 'build', 'Release', fileName);
  const target = prebuiltPath(process.platform, process.arch, root, fileName);

  if (!fs.existsSync(built)) {
    console.error(`prepack: ${built} is missing; run "npm run build" before packing`);
    process.exit(1);
  }

  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.copyFileSync(built, target);

  // Debug symbols are most of the file's size and no use to a user.
  if (process.platform !== 'win32') {
    const args = process.platform === 'darwin' ? ['-x', target] : ['--strip-unneeded', target];
    const result = spawnSync('strip', args, { stdio: 'inherit' });
    if (result.error || result.status !== 0) {
      console.warn('prepack: strip failed, packing the binary unstripped');
    }
  }

  const bytes = fs.statSync(target).size;
  console.error(`prepack: prebuilt ${path.relative(root, target)} (${bytes} bytes)`);
}
