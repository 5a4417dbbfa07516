// The frame reporter and the pop-up limit in node, each in a context with a
// small fake window: the browser's side is a prompt() that records what it
// is asked and answers as the browser, or a sandbox, would.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

function script(name) {
  return fs.readFileSync(path.join(__dirname, '../../resources/page', name + '.js'), 'utf8');
}

const reporterSettings = { token: 'quillon:frame:t', heard: 'heard', withSources: true };

// A document at `href`; `sandboxed` makes prompt() give null, as a sandbox
// without allow-modals does.
function frame({ top = false, href = 'https://shop.example/a', sandboxed = false, settings = reporterSettings }) {
  const prompts = [], consoleLines = [];
  const context = vm.createContext({
    location: { href },
    document: { documentElement: { outerHTML: '<html><body>' + href + '</body></html>' } },
    console: { debug: (line) => consoleLines.push(line) },
    prompt(message, payload) {
      prompts.push([message, JSON.parse(payload)]);
      return sandboxed ? null : settings.heard;
    },
  });
  const target = new EventTarget();
  context.addEventListener = target.addEventListener.bind(target);
  context.window = context;
  context.window.top = top ? context : {};
  vm.runInContext('(' + script('frame_reporter') + ')(' + JSON.stringify(settings) + ');', context);
  return { prompts, consoleLines, load: () => target.dispatchEvent(new Event('load')) };
}

test('a frame reports its start at once and its end, with its markup, at load', () => {
  const f = frame({});
  assert.deepStrictEqual(f.prompts.map(([message, report]) => [message, report.kind, report.main, report.url]),
                         [['quillon:frame:t', 'start', false, 'https://shop.example/a']]);
  f.load();
  f.load();
  assert.deepStrictEqual(f.prompts.map(([, report]) => [report.kind, report.source]),
                         [['start', ''], ['end', '<html><body>https://shop.example/a</body></html>']]);
  assert.strictEqual(f.prompts[0][1].document, f.prompts[1][1].document);
  assert.deepStrictEqual(f.consoleLines, []);
});

test('without sources asked for, a load end carries no markup', () => {
  const f = frame({ settings: { ...reporterSettings, withSources: false } });
  f.load();
  assert.strictEqual(f.prompts[1][1].source, '');
});

test('a sandboxed sub-frame tries prompt once, then reports through the console', () => {
  const f = frame({ sandboxed: true });
  f.load();
  assert.strictEqual(f.prompts.length, 1);
  const reports = f.consoleLines.map((line) => {
    assert.ok(line.startsWith('quillon:frame:t{'), line);
    return JSON.parse(line.slice('quillon:frame:t'.length));
  });
  assert.deepStrictEqual(reports.map((r) => [r.kind, r.main, r.url]),
                         [['start', false, 'https://shop.example/a'], ['end', false, 'https://shop.example/a']]);
  assert.strictEqual(reports[1].source, '<html><body>https://shop.example/a</body></html>');
});

test('a sandboxed main frame leaves its loads to the engine', () => {
  const f = frame({ top: true, sandboxed: true });
  f.load();
  assert.deepStrictEqual(f.prompts.map(([, report]) => report.kind), ['start']);
  assert.deepStrictEqual(f.consoleLines, []);
});

test('the main frame\'s about:blank reports only its start', () => {
  const f = frame({ top: true, href: 'about:blank' });
  f.load();
  assert.deepStrictEqual(f.prompts.map(([, report]) => report.kind), ['start']);
});

// A document whose engine records each window.open it is asked for; `clock`
// is the time Date.now() gives.
function popupPage(settings) {
  const opened = [], clock = { now: 0 };
  const context = vm.createContext({ Date: { now: () => clock.now } });
  context.window = context;
  context.open = function (url) { opened.push(url); return {}; };
  vm.runInContext('(' + script('refused_popups') + ')(' + JSON.stringify(settings) + ');', context);
  return { opened, clock, open: (url) => vm.runInContext('window.open(' + JSON.stringify(url) + ')', context) };
}

test('a document asks for at most so many pop-ups in a period, then again in the next', () => {
  const p = popupPage({ most: 3, periodMs: 1000 });
  const answers = ['a', 'b', 'c', 'd'].map((url) => p.open(url));
  assert.deepStrictEqual(answers, [null, null, null, null]);
  assert.deepStrictEqual(p.opened, ['a', 'b', 'c']);
  p.clock.now = 999;
  p.open('e');
  assert.deepStrictEqual(p.opened, ['a', 'b', 'c']);
  p.clock.now = 1000;
  p.open('f');
  assert.deepStrictEqual(p.opened, ['a', 'b', 'c', 'f']);
});
