#!/usr/bin/env node
// Makes the README's picture of the HTML report, docs/sorvik-align-report.png:
// the README's two example files through `sorvik-align --html`, opened in a
// headless Chromium (Debian's `chromium`, or CHROMIUM_PATH) through the dev
// dependency playwright-core. A few seconds. Use: node scripts/report-screenshot.js [out.png]
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.join(__dirname, '..');
const output = path.resolve(process.argv[2] || path.join(root, 'docs', 'sorvik-align-report.png'));

// The files of the README's first example.
const REFS = ['the cat sat on the mat', 'thank you very much'];
const HYPS = ['the bat sat on mat', 'thankyou very much'];

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-screenshot-'));
  try {
    fs.writeFileSync(path.join(dir, 'ref.txt'), `${REFS.join('\n')}\n`);
    fs.writeFileSync(path.join(dir, 'hyp.txt'), `${HYPS.join('\n')}\n`);
    const page = path.join(dir, 'report.html');
    execFileSync(process.execPath, [path.join(root, 'bin', 'sorvik-align.js'), '--ref-file', 'ref.txt', '--hyp-file', 'hyp.txt', '--quiet', '--html', page], {
      cwd: dir,
      stdio: 'ignore',
    });
    const executablePath = process.env.CHROMIUM_PATH || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox'); // Chromium will not start as root without it
    const browser = await chromium.launch({ executablePath, args });
    try {
      const tab = await browser.newPage({ viewport: { width: 900, height: 400 }, deviceScaleFactor: 1 });
      await tab.goto(`file://${page}`);
      await tab.screenshot({ path: output, fullPage: true });
    } finally {
      await browser.close();
    }
    console.log(`${path.relative(process.cwd(), output)}: ${fs.statSync(output).size} bytes`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
