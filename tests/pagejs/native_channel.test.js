// The channel script in node, in a context with a small fake window: the
// browser's side is a prompt() that records what it is asked and answers as
// the browser would.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '../../resources/page/native_channel.js'), 'utf8');
const settings = {
  hello: 'quillon:hello:t', topDocument: 'top', subDocument: 'sub', yes: 'yes', call: 'quillon:native',
  mainFrameCall: 'quillon:native:main', pending: 'quillon:pending:', wait: 'quillon:wait',
  apart: 'quillon:apart', results: 'quillon:results',
};

// A top document whose browser answers each call with `answers` in turn;
// tasks posted by the script wait in `tasks` until run.
function page(answers) {
  const asked = [], tasks = [], seen = [], requests = [];
  class FakeRequest extends EventTarget {}
  Object.defineProperty(FakeRequest.prototype, 'status', { get() { return 200; } });
  Object.defineProperty(FakeRequest.prototype, 'responseText', { get() { return 'read'; } });
  FakeRequest.prototype.open = function () {};
  FakeRequest.prototype.send = function () { requests.push(this); };
  const context = vm.createContext({
    console, EventTarget, XMLHttpRequest: FakeRequest, seen,
    scheduler: { postTask(f) { tasks.push(f); } },
    prompt(message, payload) {
      asked.push([message, payload]);
      if (message === settings.hello) return settings.yes;
      return answers.length ? answers.shift() : '';
    },
    reportError(e) { seen.push('error ' + e.message); },
  });
  context.window = context;
  context.window.top = context;
  vm.runInContext('(' + source + ')(' + JSON.stringify(settings) + ');', context);
  vm.runInContext('function OnJsResult(p) { seen.push("js " + p); }', context);
  return { context, asked, tasks, seen, requests, run: (code) => vm.runInContext(code, context) };
}

test('a call sends each argument as its type, its length and its text', () => {
  const p = page(['["i",1]']);
  assert.strictEqual(p.run('__quillonNative("F", ["a:b", 7, 1.5, -0, true, null, undefined, {}])'), 1);
  assert.deepStrictEqual(p.asked[1], ['quillon:native:main', 'f1:Fs3:a:bi1:7d3:1.5d1:0b1:1n0:u0:o0:']);
});

test('a long string goes in a prompt of its own before the call', () => {
  const p = page([]);
  const long = 'x'.repeat(65536);
  p.context.long = long;
  p.run('__quillonNative("F", ["s", long])');
  assert.deepStrictEqual(p.asked.slice(1).map((a) => a[0]), ['quillon:apart', 'quillon:native:main']);
  assert.strictEqual(p.asked[1][1], long);
  assert.strictEqual(p.asked[2][1], 'f1:Fs1:sa0:');
});

test('a pending call is waited for until its answer comes', () => {
  const p = page(['quillon:pending:3', 'quillon:pending:3', '["s","done"]']);
  assert.strictEqual(p.run('__quillonNative("F", [])'), 'done');
  assert.deepStrictEqual(p.asked.slice(2), [['quillon:wait', 'quillon:pending:3'], ['quillon:wait', 'quillon:pending:3']]);
});

test('results run in tasks of their own, in order, after the caller\'s microtasks', async () => {
  const p = page(['["u",null,["OnJsResult","1"],["OnJsResult","2"]]']);
  p.run('__quillonNative("F", []); Promise.resolve().then(function () { seen.push("then"); });');
  assert.deepStrictEqual(p.seen, []);
  await Promise.resolve();
  assert.deepStrictEqual(p.seen, ['then']);
  assert.strictEqual(p.tasks.length, 2);
  p.tasks.shift()();
  assert.deepStrictEqual(p.seen, ['then', 'js 1']);
  p.tasks.shift()();
  assert.deepStrictEqual(p.seen, ['then', 'js 1', 'js 2']);
});

test('calls behind a large result wait until it has been read', () => {
  const p = page(['["u",null,["OnJsResult",null,"quillon-result:1","OnHtmlError"],["OnJsResult","2"]]']);
  // What the page does to XMLHttpRequest later does not reach the channel.
  p.context.XMLHttpRequest.prototype.send = function () { throw new Error('the page\'s send'); };
  p.run('__quillonNative("F", [])');
  p.tasks.shift()();
  p.tasks.shift()();
  assert.deepStrictEqual(p.seen, []);
  assert.strictEqual(p.requests.length, 1);
  p.requests[0].dispatchEvent(new Event('loadend'));
  assert.deepStrictEqual(p.seen, ['js read']);
  p.tasks.shift()();
  assert.deepStrictEqual(p.seen, ['js read', 'js 2']);
});

test('the page reaches only the two functions, which it cannot replace', () => {
  const p = page([]);
  const names = p.run('Object.getOwnPropertyNames(window).filter(function (n) { return /quillon/i.test(n); })');
  assert.deepStrictEqual([...names].sort(), ['__quillonNative', '__quillonResult']);
  p.run('__quillonNative = null; __quillonResult = null;');
  assert.strictEqual(p.run('typeof __quillonNative + typeof __quillonResult'), 'functionfunction');
});

test('a document the browser does not serve gets nothing', () => {
  const p = page([]);
  const context = vm.createContext({ prompt: () => null, scheduler: { postTask() {} }, XMLHttpRequest: p.context.XMLHttpRequest, EventTarget });
  context.window = context;
  context.window.top = context;
  vm.runInContext('(' + source + ')(' + JSON.stringify(settings) + ');', context);
  assert.strictEqual(vm.runInContext('typeof __quillonNative', context), 'undefined');
});
