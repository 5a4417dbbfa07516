// The demo page's script: calls each of cef.test's six functions and shows
// what the program sends back. docs/cef.d.ts declares what it may call and
// what it must define; the tests check this file against it.

// --- What the program calls ------------------------------------------------------

/** Every result and mark, in the order the page saw them (the tests read it). */
var events = /** @type {PageEvent[]} */ ([]);
/** Rounds waiting for an event. */
var waiters = /** @type {{ matches: (event: PageEvent) => boolean, resolve: (event: PageEvent) => void }[]} */ ([]);

/** @param {string} payload Base64 of the fetched body. */
function OnJsResult(payload) { report('result', 'OnJsResult', payload); }
/** @param {string} payload Base64 of a login-browser frame's source, or empty. */
function OnLoginResult(payload) { report('result', 'OnLoginResult', payload); }
function OnHtmlError() { report('result', 'OnHtmlError', null); }

/** @param {string} name */
function mark(name) { report('mark', name, null); }

/**
 * @typedef {{ kind: 'result' | 'mark', name: string, payload: string | null, url: string, channel: string }} PageEvent
 * @param {PageEvent['kind']} kind
 * @param {string} name
 * @param {string | null} payload
 */
function report(kind, name, payload) {
  var event = { kind: kind, name: name, payload: payload, url: location.href, channel: channel };
  events.push(event);
  fetch('/__event', { method: 'POST', body: JSON.stringify(event) }).catch(function () {});
  waiters = waiters.filter(function (waiter) {
    if (!waiter.matches(event)) return true;
    waiter.resolve(event);
    return false;
  });
  show(event);
}

/**
 * The text of a payload: Base64 of UTF-8 bytes.
 * @param {string} payload
 */
function decode(payload) {
  try {
    var bytes = Uint8Array.from(atob(payload), function (c) { return c.charCodeAt(0); });
    return new TextDecoder('utf-8').decode(bytes);
  } catch (e) { return '(not Base64) ' + payload; }
}

// --- The log ---------------------------------------------------------------------

/**
 * @param {string} className
 * @param {string} text
 */
function logLine(className, text) {
  var list = document.getElementById('log');
  if (!list) return;
  var item = document.createElement('li');
  item.className = className;
  item.textContent = text;
  item.title = text;
  list.appendChild(item);
  // Once a frame, however many lines came: a page can get a thousand results in a row.
  if (scrollPending) return;
  scrollPending = true;
  requestAnimationFrame(function () {
    scrollPending = false;
    if (list) list.scrollTop = list.scrollHeight;
  });
}
var scrollPending = false;

/**
 * What a document's source says, in a line: its title or its text.
 * @param {string} source
 */
function summary(source) {
  if (!/^\s*</.test(source)) return source;
  // A blank between elements keeps the words of neighbouring elements apart.
  var page = new DOMParser().parseFromString(source.replace(/></g, '> <'), 'text/html');
  var text = (page.body ? page.body.textContent || '' : '').replace(/\s+/g, ' ').trim();
  return (page.title ? '[' + page.title + '] ' : '') + (text || source);
}

/** @param {PageEvent} event */
function show(event) {
  if (event.kind === 'mark') {
    logLine('mark', '— ' + event.name);
    return;
  }
  if (event.payload === null) {
    logLine('error', event.name + '()');
    return;
  }
  // Payloads can be tens of megabytes: only their start is decoded for the line.
  var payload = event.payload;
  var bytes = payload.length / 4 * 3 - (payload.endsWith('==') ? 2 : payload.endsWith('=') ? 1 : 0);
  logLine('result', event.name + "('" + payload.slice(0, 12) + (payload.length > 12 ? '…' : '') + "')  "
    + (bytes ? bytes + ' bytes → ' + summary(decode(payload.slice(0, 8000))).slice(0, 300) : '(empty)'));
}

/**
 * @param {string} name
 * @param {unknown[]} args
 */
function logCall(name, args) {
  logLine('call', 'cef.test.' + name + '(' + args.map(function (a) { return JSON.stringify(a); }).join(', ') + ')');
}

/** @param {unknown} value */
function logReturn(value) {
  logLine('returned', '   returned ' + (value === undefined ? 'undefined' : JSON.stringify(value)));
}

// --- The six functions -----------------------------------------------------------

function windowShow() {
  logCall('WindowShow', []);
  var shown = cef.test.WindowShow();
  logReturn(shown);
  return shown;
}

/**
 * @param {string} url
 * @param {string} referrer
 * @param {string} cookie
 * @param {string} charset
 */
function setUrl(url, referrer, cookie, charset) {
  logCall('SetUrl', [url, referrer, cookie, charset]);
  logReturn(cef.test.SetUrl(url, referrer, cookie, charset));
}

/**
 * @param {number} width
 * @param {number} height
 * @param {string} url
 * @param {string} doneMark
 */
function login(width, height, url, doneMark) {
  logCall('Login', [width, height, url, doneMark]);
  logReturn(cef.test.Login(width, height, url, doneMark));
}

/**
 * @param {string} url
 * @param {string} referrer
 */
function openUrl(url, referrer) {
  logCall('OpenUrl', [url, referrer, '']);
  logReturn(cef.test.OpenUrl(url, referrer, ''));
}

/**
 * @param {string} url
 * @param {string} referrer
 * @param {string} body
 */
function openUrlPost(url, referrer, body) {
  logCall('OpenUrlPost', [url, referrer, body]);
  logReturn(cef.test.OpenUrlPost(url, referrer, body));
}

/** @param {string} target */
function openExplorer(target) {
  logCall('OpenExplorer', [target]);
  logReturn(cef.test.OpenExplorer(target));
}

// --- One round -------------------------------------------------------------------

/**
 * The next event that `matches`.
 * @param {(event: PageEvent) => boolean} matches
 * @returns {Promise<PageEvent>}
 */
function nextEvent(matches) {
  return new Promise(function (resolve) { waiters.push({ matches: matches, resolve: resolve }); });
}

/**
 * The next OnLoginResult whose source holds `text`.
 * @param {string} text
 */
function loginSourceWith(text) {
  return nextEvent(function (event) {
    return event.name === 'OnLoginResult' && event.payload !== null && decode(event.payload).indexOf(text) >= 0;
  });
}

/** @param {string} text */
function setStatus(text) {
  var status = document.getElementById('status');
  if (status) status.textContent = text;
}

/**
 * WindowShow, a GBK SetUrl, a Login that ends when the user has signed in
 * (the done mark), then OpenUrl and OpenUrlPost with the login's cookies.
 */
async function runRound() {
  var origin = location.origin;
  mark('round start');
  windowShow();

  var fetched = nextEvent(function (event) { return event.name === 'OnJsResult'; });
  setUrl(origin + '/market/gbk.html', origin + '/', 'session=demo', 'gbk');
  await fetched;

  var loginPage = loginSourceWith('<form id="login"');
  var signedIn = loginSourceWith('<h1 id="page">signed in</h1>');
  login(800, 600, origin + '/login', 'login-done');
  await loginPage;
  setStatus('Sign in: click in the login window.');
  mark('sign in now');
  await signedIn;
  setStatus('');

  var opened = loginSourceWith('/echo?from=OpenUrl');
  openUrl(origin + '/echo?from=OpenUrl', origin + '/app/');
  await opened;

  var posted = loginSourceWith('/echo?from=OpenUrlPost');
  openUrlPost(origin + '/echo?from=OpenUrlPost', origin + '/app/', JSON.stringify({ q: '订单', page: 1 }));
  await posted;
  mark('round done');
}

// --- The form --------------------------------------------------------------------

/** @param {string} id */
function field(id) {
  var element = document.getElementById(id);
  return element instanceof HTMLInputElement ? element : document.createElement('input');
}

/**
 * @param {string} id
 * @param {() => unknown} action
 */
function onClick(id, action) {
  var button = document.getElementById(id);
  if (button) button.addEventListener('click', function () { action(); });
}

function setUpForm() {
  var origin = location.origin;
  /** @type {Record<string, string>} */
  var defaults = {
    'seturl-url': origin + '/market/gbk.html', 'seturl-referrer': origin + '/', 'seturl-cookie': 'session=demo',
    'seturl-charset': 'gbk',
    'login-width': '800', 'login-height': '600', 'login-url': origin + '/login', 'login-mark': 'login-done',
    'openurl-url': origin + '/echo?from=OpenUrl', 'openurl-referrer': origin + '/app/',
    'openurlpost-url': origin + '/echo?from=OpenUrlPost', 'openurlpost-referrer': origin + '/app/',
    'openurlpost-body': JSON.stringify({ q: '订单', page: 1 }),
    'openexplorer-target': origin + '/market/gbk.html',
  };
  Object.keys(defaults).forEach(function (id) { field(id).value = defaults[id]; });

  if (typeof cef === 'undefined') {
    document.querySelectorAll('button').forEach(function (button) { button.disabled = true; });
    setStatus('No cef.test here: the program serves it to its start address\'s origin only.');
    return;
  }
  onClick('call-WindowShow', windowShow);
  onClick('call-SetUrl', function () {
    setUrl(field('seturl-url').value, field('seturl-referrer').value, field('seturl-cookie').value,
      field('seturl-charset').value);
  });
  onClick('call-Login', function () {
    login(parseInt(field('login-width').value, 10), parseInt(field('login-height').value, 10),
      field('login-url').value, field('login-mark').value);
  });
  onClick('call-OpenUrl', function () { openUrl(field('openurl-url').value, field('openurl-referrer').value); });
  onClick('call-OpenUrlPost', function () {
    openUrlPost(field('openurlpost-url').value, field('openurlpost-referrer').value, field('openurlpost-body').value);
  });
  onClick('call-OpenExplorer', function () { openExplorer(field('openexplorer-target').value); });
  onClick('run-round', runRound);
  onClick('clear-log', function () {
    var list = document.getElementById('log');
    if (list) list.textContent = '';
  });
}
document.addEventListener('DOMContentLoaded', setUpForm);

// --- What the tests use ----------------------------------------------------------

var params = new URLSearchParams(location.search);
var channel = params.get('channel') || 'main';
// Tells this page from an earlier one of the same channel, which may have
// gone with a command it never answered.
var instance = String(Math.random()).slice(2);
// Tests of the first load: ?go= leaves for an address while the page is still
// loading; ?frame= adds a sub-frame (an advert, say) to the first load.
var go = params.get('go');
if (go) location.href = go;
/** @param {string} address */
function addFrameOnLoad(address) {
  document.addEventListener('DOMContentLoaded', function () {
    var frame = document.createElement('iframe');
    frame.src = address;
    document.body.appendChild(frame);
  });
}
var frameAddress = params.get('frame');
if (frameAddress) addFrameOnLoad(frameAddress);

// Tests (and scripts/run) drive the page from the simulator: run each queued
// script and send back its outcome.
async function serveCommands() {
  for (;;) {
    try {
      var response = await fetch('/__next-command?channel=' + channel + '&instance=' + instance);
      if (response.status !== 200) continue;
      var command = await response.json();
      /** @type {{ id: number, type?: string, value?: unknown, error?: string }} */
      var outcome = { id: command.id };
      try {
        var value = (0, eval)(command.code);
        outcome.type = typeof value;
        outcome.value = value === undefined ? null : value;
      } catch (e) {
        outcome.error = String(e);
      }
      await fetch('/__command-result', { method: 'POST', body: JSON.stringify(outcome) });
    } catch (e) {
      await new Promise(function (resolve) { setTimeout(resolve, 200); });
    }
  }
}
serveCommands();
