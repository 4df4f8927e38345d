// Runs every example of README.md and docs/*.md and compares what it prints
// with the output block the text shows after it, so that no example, figure
// or message in the documentation can go stale unnoticed.
//
// The rules the documents follow:
// - Every fenced block marked js, mjs or sh is an example. It runs in a fresh
//   folder of its own in which this checkout is installed as `sorvik_native`
//   (so `require('sorvik_native')`, `import ... from 'sorvik_native'` and
//   `npx sorvik-align` work as they do for a user): js as a CommonJS file,
//   mjs as an ES module, sh through bash.
// - The fenced block marked text right after it (blank lines between are
//   allowed) is what it prints, standard output and standard error together;
//   trailing white space of each line is not compared. An example that prints
//   nothing has no output block.
// - An example that cannot run here (an install from a registry, a build, a
//   long benchmark), and code in any other language, is preceded by a line
//   `<!-- not run: why -->`.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');
const RUNNABLE = new Set(['js', 'mjs', 'sh']);
const NOT_RUN = /^<!-- not run: .+ -->$/;

// The fenced blocks of a Markdown text: { lang, code, line, notRun, output }.
function examples(markdown) {
  const lines = markdown.split('\n');
  const blocks = [];
  let previous = ''; // the last non-blank line outside a block
  for (let i = 0; i < lines.length; i += 1) {
    const open = /^```(\w*)\s*$/.exec(lines[i]);
    if (!open) {
      if (lines[i].trim() !== '') previous = lines[i].trim();
      continue;
    }
    const start = i;
    const body = [];
    for (i += 1; i < lines.length && lines[i] !== '```'; i += 1) body.push(lines[i]);
    assert.ok(i < lines.length, `the block opened at line ${start + 1} is never closed`);
    blocks.push({ lang: open[1], code: body.join('\n'), line: start + 1, end: i + 1, notRun: NOT_RUN.test(previous) });
    previous = '```';
  }
  // Pair each example with the text block right after it.
  const result = [];
  for (let b = 0; b < blocks.length; b += 1) {
    const block = blocks[b];
    // Code in another language is marked as not run, so that no example is
    // left out of the test without saying so.
    if (block.lang !== '' && block.lang !== 'text' && !RUNNABLE.has(block.lang)) {
      assert.ok(block.notRun, `the ${block.lang} block at line ${block.line} is neither run nor marked "not run"`);
    }
    if (!RUNNABLE.has(block.lang)) continue;
    const next = blocks[b + 1];
    const between = next ? lines.slice(block.end, next.line - 1) : [];
    if (next && next.lang === 'text' && between.every((line) => line.trim() === '')) block.output = next.code;
    result.push(block);
  }
  return result;
}

// A folder in which this checkout is installed as a user installs it.
function makeProject() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-docs-'));
  fs.writeFileSync(path.join(dir, 'package.json'), '{ "name": "docs-example", "private": true }\n');
  fs.mkdirSync(path.join(dir, 'node_modules', '.bin'), { recursive: true });
  fs.symlinkSync(root, path.join(dir, 'node_modules', 'sorvik_native'), 'dir');
  fs.symlinkSync(
    path.join('..', 'sorvik_native', 'bin', 'sorvik-align.js'),
    path.join(dir, 'node_modules', '.bin', 'sorvik-align'),
  );
  return dir;
}

// What the example prints, with no colour and the widths of a pipe.
function run(block, dir) {
  const env = { ...process.env, PATH: `${path.join(dir, 'node_modules', '.bin')}${path.delimiter}${process.env.PATH}` };
  for (const name of ['FORCE_COLOR', 'NO_COLOR', 'COLUMNS', 'NODE_TEST_CONTEXT']) delete env[name];
  // Under the sanitizer run, npm (behind npx) leaks memory of Node's own at
  // exit, which LeakSanitizer would print into the output compared here;
  // the module's leaks are leaks.test.js's concern.
  if (env.ASAN_OPTIONS) env.ASAN_OPTIONS += ':detect_leaks=0';
  let command;
  let args;
  if (block.lang === 'sh') {
    command = 'bash';
    args = ['-c', `exec 2>&1\n${block.code}`];
  } else {
    const file = path.join(dir, block.lang === 'mjs' ? 'example.mjs' : 'example.js');
    fs.writeFileSync(file, `${block.code}\n`);
    command = process.execPath;
    args = [file];
  }
  const result = spawnSync(command, args, { cwd: dir, env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
  if (result.error) throw result.error;
  return { status: result.status, printed: result.stdout + result.stderr };
}

const tidy = (text) =>
  text
    .split('\n')
    .map((line) => line.trimEnd())
    .join('\n')
    .trim();

const documents = [
  'README.md',
  ...fs
    .readdirSync(path.join(root, 'docs'))
    .filter((name) => name.endsWith('.md'))
    .sort()
    .map((name) => `docs/${name}`),
];

test('the parser finds examples, their outputs and the ones marked not run', () => {
  const sample = [
    'Some text.',
    '```js',
    "console.log('a');",
    '```',
    '',
    '```text',
    'a',
    '```',
    '<!-- not run: needs a registry -->',
    '```sh',
    'npm install sorvik_native',
    '```',
    '<!-- not run: TypeScript -->',
    '```ts',
    'let x: number;',
    '```',
    '```sh',
    'true',
    '```',
    'between',
    '```text',
    'not its output',
    '```',
  ].join('\n');
  const found = examples(sample).map(({ lang, line, notRun, output }) => ({ lang, line, notRun, output }));
  assert.deepStrictEqual(found, [
    { lang: 'js', line: 2, notRun: false, output: 'a' },
    { lang: 'sh', line: 10, notRun: true, output: undefined },
    { lang: 'sh', line: 17, notRun: false, output: undefined },
  ]);
  assert.throws(() => examples('```ts\nlet x: number;\n```'), /neither run nor marked "not run"/);
});

for (const document of documents) {
  test(`the examples of ${document} print what the text shows`, async (t) => {
    const blocks = examples(fs.readFileSync(path.join(root, document), 'utf8'));
    const runnable = blocks.filter((block) => !block.notRun);
    if (document === 'README.md') assert.ok(runnable.length >= 5, 'the README shows examples that run');
    // The web entry's examples need its WebAssembly build (npm run build:web).
    const webBuilt = fs.existsSync(path.join(root, 'web', 'dist', 'engine.mjs'));
    for (const block of runnable) {
      const skip = !webBuilt && /sorvik_native\/web/.test(block.code) && 'needs the WebAssembly build (npm run build:web)';
      await t.test(`${document}:${block.line} (${block.lang})`, { skip }, () => {
        const dir = makeProject();
        try {
          const { status, printed } = run(block, dir);
          if (block.lang !== 'sh') assert.strictEqual(status, 0, `the example failed:\n${printed}`);
          assert.strictEqual(tidy(printed), tidy(block.output || ''), `${document}:${block.line} printed other text`);
        } finally {
          fs.rmSync(dir, { recursive: true, force: true });
        }
      });
    }
  });
}

// The anchor a heading gets on the repository's pages: lower case, its
// punctuation dropped, spaces as hyphens.
function anchorOf(heading) {
  return heading
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s_-]/gu, '')
    .replace(/\s/g, '-');
}

test('every link between the documents leads to a file and a heading that exist', () => {
  for (const document of documents) {
    const text = fs.readFileSync(path.join(root, document), 'utf8').replace(/^```[\s\S]*?^```$/gm, '');
    for (const [, target] of text.matchAll(/\]\(([^)\s]+)\)/g)) {
      if (/^[a-z]+:/.test(target)) continue; // an address elsewhere
      const [file, anchor] = target.split('#');
      const linked = file === '' ? path.join(root, document) : path.join(root, path.dirname(document), file);
      assert.ok(fs.existsSync(linked), `${document} links to ${target}, which does not exist`);
      if (anchor === undefined) continue;
      const headings = fs
        .readFileSync(linked, 'utf8')
        .replace(/^```[\s\S]*?^```$/gm, '')
        .split('\n')
        .filter((line) => /^#+ /.test(line))
        .map((line) => anchorOf(line.replace(/^#+ /, '')));
      assert.ok(headings.includes(anchor), `${document} links to ${target}, a heading that does not exist`);
    }
  }
});
