'use strict';

// Packs the package with npm pack, installs the tarball into empty projects
// in a temporary folder and uses it from there, as a user would: once built
// from the tarball's sources, and once (on linux-x64) with cmake and the
// compilers out of reach, so that only the bundled prebuilt binary can work.

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFile, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { promisify } = require('node:util');

const run = promisify(execFile);
const root = path.join(__dirname, '..', '..');
const sorvikNative = require('../..');
// The web entry ships when it was built ("npm run build:web") before packing.
const webBuilt = fs.existsSync(path.join(root, 'web', 'dist', 'sorvik_web.wasm'));

// The npm command-line script of the npm running the tests, so that npm can
// be started by node alone when PATH holds nothing else.
function npmCli() {
  const fromEnv = process.env.npm_execpath;
  if (fromEnv && /npm-cli\.js$/.test(fromEnv)) return fromEnv;
  const onPath = execFileSync('sh', ['-c', 'command -v npm'], { encoding: 'utf8' }).trim();
  return fs.realpathSync(onPath);
}

// The caller's environment without the npm_* variables of an enclosing npm
// run, which would point the inner npm at this checkout, and without a
// SORVIK_NATIVE_BINARY or SORVIK_TOOLS_BINARY that would make the installed
// copies load another binary than their own (nor, for the same reason, the sanitizer runtimes
// that the sanitized run preloads for that other binary).
const OTHER_BINARY_VARIABLES = ['SORVIK_NATIVE_BINARY', 'SORVIK_TOOLS_BINARY', 'LD_PRELOAD'];

function cleanEnv(extra) {
  const env = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (!/^npm_/i.test(key) && !OTHER_BINARY_VARIABLES.includes(key)) env[key] = value;
  }
  return Object.assign(env, extra);
}

// A bin folder holding only node and sh: no cmake, make, ninja or compiler.
function strippedPath(dir) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin);
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  fs.symlinkSync(fs.realpathSync('/bin/sh'), path.join(bin, 'sh'));
  return bin;
}

// Every position a backtrace node: no surcharges.
const ALL_POSITIONS = [];
for (let h = -1; h <= 7; h += 1) {
  for (let r = -1; r <= 3; r += 1) ALL_POSITIONS.push([h, r]);
}

const BEAM_INPUT = {
  ref: '<ab>',
  hyp: '<ab><cd>',
  refMaxIndex: 3,
  hypMaxIndex: 7,
  refCharTypes: [0, 1, 1, 0],
  hypCharTypes: [0, 1, 1, 0, 0, 1, 1, 0],
  refIndexMap: [-1, 0, 1, -1],
  hypIndexMap: [-1, 0, 1, -1, -1, 2, 3, -1],
  backtraceNodeSet: ALL_POSITIONS,
  unambiguousMatches: [[3, 3]],
};

// Calls all three functions and reports each result, or the message of what
// it threw, so that the installed copy can be compared with this checkout.
function useAll(m, input) {
  const attempt = (f) => {
    try {
      return { value: f() };
    } catch (error) {
      return { error: error.message };
    }
  };
  return {
    levenshtein: attempt(() => m.computeLevenshteinDistanceMatrix('kitten', 'sitting')),
    sorvik: attempt(() => m.computeSorvikDistanceMatrix('a<b', ['a', 'b'], true)),
    beam: attempt(() => m.sorvikBeamSearch(input, 10)),
  };
}

const CONSUMERS = {
  'use.cjs': `const m = require('sorvik_native');
const useAll = ${useAll.toString()};
console.log(JSON.stringify(useAll(m, ${JSON.stringify(BEAM_INPUT)})));
`,
  'use.mjs': `import * as m from 'sorvik_native';
import { computeSorvikDistanceMatrix } from 'sorvik_native';
if (computeSorvikDistanceMatrix !== m.default.computeSorvikDistanceMatrix) throw new Error('named and default exports differ');
const useAll = ${useAll.toString()};
console.log(JSON.stringify(useAll(m, ${JSON.stringify(BEAM_INPUT)})));
`,
};

// The build tools, optional peers of the package: only a source build needs them.
const BUILD_TOOLS = ['cmake-js@8', 'node-addon-api@8', 'node-api-headers@1'];

async function installInto(projectDir, tarball, env, extra = []) {
  fs.mkdirSync(projectDir);
  fs.writeFileSync(
    path.join(projectDir, 'package.json'),
    JSON.stringify({ name: 'consumer', version: '1.0.0', private: true }),
  );
  for (const [name, source] of Object.entries(CONSUMERS)) {
    fs.writeFileSync(path.join(projectDir, name), source);
  }
  const args = [npmCli(), 'install', tarball, ...extra, '--no-audit', '--no-fund', '--foreground-scripts', '--prefer-offline'];
  const { stdout, stderr } = await run(process.execPath, args, {
    cwd: projectDir,
    env,
    maxBuffer: 16 * 1024 * 1024,
  });
  return stdout + stderr;
}

async function useFrom(projectDir, env) {
  const results = [];
  for (const name of Object.keys(CONSUMERS)) {
    const { stdout } = await run(process.execPath, [name], { cwd: projectDir, env });
    results.push(JSON.parse(stdout));
  }
  return results;
}

test('the packed tarball installs into an empty project and works there', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorvik-pack-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));

  const packOutput = execFileSync(
    process.execPath,
    [npmCli(), 'pack', '--json', '--pack-destination', dir],
    { cwd: root, env: cleanEnv(), encoding: 'utf8' },
  );
  const [packed] = JSON.parse(packOutput);
  const tarball = path.join(dir, packed.filename);
  const files = packed.files.map((f) => f.path);
  t.diagnostic(`tarball ${packed.filename}: ${packed.size} bytes packed, ${packed.unpackedSize} unpacked, ${files.length} files`);

  await t.test('holds what a user needs and nothing else', () => {
    const prebuilt = `prebuilds/${process.platform}-${process.arch}/sorvik_native.node`;
    for (const needed of [
      'package.json', 'README.md', 'LICENSE', 'CMakeLists.txt', 'index.js', 'index.mjs',
      'index.d.ts', 'index.d.mts', 'lib/load-binding.js', 'scripts/install.js',
      'binding/sorvik_native/module.cpp', 'matrix/distance_matrix.cpp', prebuilt,
      'bin/sorvik-align.js', 'lib/align.js', 'types/align.d.ts', 'score/error_rate_alignment.cpp', 'types/error-rates.d.ts',
    ]) {
      assert.ok(files.includes(needed), `${needed} missing from the tarball`);
    }
    if (webBuilt) {
      for (const needed of ['web/index.mjs', 'web/index.d.mts', 'web/dist/engine.mjs', 'web/dist/sorvik_web.wasm']) {
        assert.ok(files.includes(needed), `${needed} missing from the tarball`);
      }
    }
    const unwanted = files.filter((f) => /^(test|bench|build|node_modules|\.ci)\//.test(f) || f === 'scripts/native-tests.js');
    assert.deepEqual(unwanted, []);
    assert.ok(!fs.existsSync(path.join(root, 'prebuilds')), 'postpack leaves no prebuilds/ in the checkout');
  });

  // The figure is that of a tarball with the web build, as CI packs it.
  const withoutWeb = !webBuilt && 'the figure includes the web build (npm run build:web)';
  await t.test('is as large as docs/design.md says', { skip: withoutWeb }, () => {
    // "The tarball is about 633 kB (2.0 MB unpacked, 205 files": the count
    // exactly, the packed size within 5%, so that the figure cannot go stale.
    const text = fs.readFileSync(path.join(root, 'docs', 'design.md'), 'utf8').replace(/\s+/g, ' ');
    const stated = /The tarball is about (\d+) kB \(([\d.]+) MB unpacked, (\d+) files/.exec(text);
    assert.ok(stated, 'docs/design.md states the size of the tarball');
    assert.strictEqual(files.length, Number(stated[3]), 'the number of files in the tarball');
    const ratio = packed.size / (Number(stated[1]) * 1000);
    assert.ok(ratio > 0.95 && ratio < 1.05, `packed ${packed.size} bytes, stated about ${stated[1]} kB`);
  });

  const expected = useAll(sorvikNative, BEAM_INPUT);
  assert.deepEqual(expected.sorvik.value.scoreMatrix, [
    [0, 1, 2, 3],
    [1, 0, 1, 2],
    [2, 1, 2, 1],
  ]);
  // The word pair closes at no cost; the extra hypothesis word costs 1+2+2+1.
  assert.deepEqual(expected.beam.value, [
    [3, 3, 0],
    [7, 3, 6],
  ]);

  const fromSource = path.join(dir, 'from-source');
  const sourceEnv = cleanEnv({ SORVIK_NATIVE_BUILD_FROM_SOURCE: '1' });
  const prebuilt = path.join(dir, 'prebuilt');
  const canUsePrebuilt = process.platform === 'linux' && process.arch === 'x64';
  const bareEnv = canUsePrebuilt ? cleanEnv({ PATH: strippedPath(dir) }) : null;
  // Both installs at once: they share nothing but the npm cache.
  const withoutTools = path.join(dir, 'without-tools');
  const [sourceLog, prebuiltLog, withoutToolsLog] = await Promise.all([
    installInto(fromSource, tarball, sourceEnv, BUILD_TOOLS),
    canUsePrebuilt ? installInto(prebuilt, tarball, bareEnv) : null,
    installInto(withoutTools, tarball, sourceEnv).then(
      (log) => ({ failed: false, log }),
      (error) => ({ failed: true, log: `${error.stdout}${error.stderr}` }),
    ),
  ]);

  await t.test('a source build without the build tools stops with the command that adds them', () => {
    assert.equal(withoutToolsLog.failed, true, withoutToolsLog.log);
    assert.match(withoutToolsLog.log, /sorvik_native: a source build needs cmake-js@8, node-addon-api@8, node-api-headers@1, which are not installed/);
    assert.match(withoutToolsLog.log, /npm install --save-dev cmake-js@8 node-addon-api@8 node-api-headers@1\n {2}npm rebuild sorvik_native/);
  });

  await t.test('built from the tarball sources, it gives the results of this checkout', async () => {
    assert.match(sourceLog, /sorvik_native: building from source/);
    // Quiet by default: what was built, where and how long; the build's own
    // lines only in its log.
    assert.match(sourceLog, /sorvik_native: built sorvik_native\.node and sorvik_tools\.node into .*Release in [\d.]+ s/);
    assert.doesNotMatch(sourceLog, /Building CXX object|INFO RUN/);
    const installed = path.join(fromSource, 'node_modules', 'sorvik_native');
    assert.match(fs.readFileSync(path.join(installed, 'build', 'install.log'), 'utf8'), /Building CXX object/);
    assert.ok(fs.existsSync(path.join(installed, 'build', 'Release', 'sorvik_native.node')));
    for (const result of await useFrom(fromSource, sourceEnv)) {
      assert.deepEqual(result, expected);
    }
  });

  await t.test('its web entry works there with no native binary at all', { skip: !webBuilt && 'the web build is absent (npm run build:web)' }, async () => {
    const absent = path.join(dir, 'absent.node');
    const script =
      "import { init, errorRates, align } from 'sorvik_native/web'; await init(); " +
      "console.log(JSON.stringify([errorRates('the cat sat', 'the cat sad').wer.rate, align('ab cd', 'abcd').length]));";
    const { stdout } = await run(process.execPath, ['--input-type=module', '-e', script], {
      cwd: fromSource,
      env: { ...sourceEnv, SORVIK_NATIVE_BINARY: absent, SORVIK_TOOLS_BINARY: absent },
    });
    assert.deepEqual(JSON.parse(stdout), [1 / 3, sorvikNative.align('ab cd', 'abcd').length]);
  });

  await t.test('without cmake or a compiler, the prebuilt binary is used', { skip: !canUsePrebuilt && 'prebuilt binary is for linux-x64' }, async () => {
    await assert.rejects(run('cmake', ['--version'], { env: bareEnv }), { code: 'ENOENT' });
    await assert.rejects(run('c++', ['--version'], { env: bareEnv }), { code: 'ENOENT' });
    assert.match(prebuiltLog, /sorvik_native: using the prebuilt binary for linux-x64/);
    const installed = path.join(prebuilt, 'node_modules', 'sorvik_native');
    assert.ok(!fs.existsSync(path.join(installed, 'build')), 'nothing was built');
    // the build tools stay out: the package is all that was installed
    const packages = fs.readdirSync(path.join(prebuilt, 'node_modules')).filter((name) => !name.startsWith('.'));
    assert.deepEqual(packages, ['sorvik_native']);
    for (const result of await useFrom(prebuilt, bareEnv)) {
      assert.deepEqual(result, expected);
    }
  });
});
