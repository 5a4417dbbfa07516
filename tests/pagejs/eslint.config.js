// The linter's rules for the scripts put into pages: plain scripts in the
// engine's main or an isolated world, each a function expression of its
// settings.
const browser = ['window', 'document', 'location', 'console', 'prompt', 'JSON', 'Object', 'Function', 'String',
  'Date', 'Math', 'Infinity', 'XMLHttpRequest', 'EventTarget', 'scheduler'];

module.exports = [{
  files: ['**/*.js'],
  languageOptions: {
    ecmaVersion: 2020,
    sourceType: 'script',
    globals: Object.fromEntries(browser.map((name) => [name, 'readonly'])),
  },
  rules: {
    'no-undef': 'error',
    'no-unused-vars': ['error', { args: 'none' }],
    'no-redeclare': 'error',
    'no-shadow-restricted-names': 'error',
    'no-implicit-globals': 'error',
    'no-eval': 'off',
    'no-var': 'off',
    eqeqeq: 'error',
    strict: 'off',
  },
}];
