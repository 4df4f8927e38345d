// ESLint's flat configuration: the recommended rules (real faults: undefined
// names, unused variables, unreachable code, duplicate keys and the like) over
// the package's JavaScript, each kind of file with the globals of where it runs.
// No formatting rules: the code's own layout is its style.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

const unusedVariables = [
  'error',
  // A leading underscore marks a parameter kept for its position.
  { args: 'after-used', argsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true },
];

module.exports = [
  {
    ignores: ['node_modules/', 'build/', 'prebuilds/', 'test/fuzz/corpus/', 'web/dist/', 'docs/try.html'],
  },
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'commonjs',
      globals: { ...globals.node },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'no-unused-vars': unusedVariables,
      'no-new-wrappers': 'error',
      // Deliberate here: terminal-safety code matches control characters,
      // and a value dropped by assigning null lets a collection free it.
      'no-control-regex': 'off',
      'no-useless-assignment': 'off',
    },
  },
  {
    // Tests build hostile values on purpose: setters that count their calls
    // in an expression. (Holes and wrapper objects are marked where made.)
    files: ['test/**/*.js'],
    rules: { 'no-setter-return': 'off' },
  },
  {
    // Functions that the report test runs inside the page.
    files: ['test/js/cli-report.test.js', 'test/js/try-page.test.js', 'test/js/web-browser.test.js', 'test/js/fixtures/web-cases.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node } },
    rules: { 'no-unused-vars': unusedVariables },
  },
  {
    // The page's script and its worker run in the browser.
    files: ['web/page/*.js'],
    languageOptions: { globals: { ...globals.browser, ...globals.worker } },
  },
  {
    // The helpers native code compiles and calls: each file is one function
    // expression that sees only what it is given, no module and no Node.js.
    files: ['binding/sorvik_native/js/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.builtin } },
  },
];
