// Promises over Quillon's page functions: an optional ES module for pages
// shown in Quillon. docs/page-api.md describes the functions it is built on;
// docs/quillon-page.d.mts declares it for TypeScript (the name under which
// TypeScript finds the declarations of an .mjs file).
//
//     import { fetchPage, login, windowShown } from './quillon-page.mjs';
//
// It uses only cef.test's six functions and the three result functions.
// Results are matched to calls by their order, which the program keeps, so
// the module counts every call that brings results, the page's own direct
// calls of cef.test included (it wraps them, changing nothing they do).
// Results it did not ask for go on to the page's own result functions.

const RESULT_FUNCTIONS = ['OnJsResult', 'OnLoginResult', 'OnHtmlError'];

/** @type {any} */
const test = typeof cef === 'undefined' ? undefined : cef.test;

// The functions as the program defined them, before any wrapping.
const native = test && { ...test };

// One entry per SetUrl that took its arguments, in call order: the module's
// own ({resolve, reject, charset, failed}) or null for the page's.
const fetches = [];

// The login whose documents the module is reporting, if any (see login()).
let activeLogin = null;

// The page's own result functions (as defined before or after loading us).
const pageFunctions = {};

function isText(value) { return typeof value === 'string'; }
function isInt32(value) { return typeof value === 'number' && (value | 0) === value && !Object.is(value, -0); }

// The checks the program makes: a call that fails them does nothing and
// sends no result, so it must not be counted.
function setUrlTakes(url, referrer, cookie, charset) {
  return isText(url) && isText(referrer) && isText(cookie) && isText(charset);
}
function loginTakes(width, height, url, doneMark) {
  return isInt32(width) && isInt32(height) && isText(url) && isText(doneMark);
}

function requireNative() {
  if (!native) throw new Error('cef.test is not available: this page is not the app page of Quillon');
}

function utf8(payload) {
  return new TextDecoder('utf-8').decode(Uint8Array.from(atob(payload), c => c.charCodeAt(0)));
}

function decode(payload, charset) {
  return charset.toLowerCase() === 'gbk' ? utf8(payload) : atob(payload);
}

// A result the module did not ask for; dropped when the page has no function
// for it (a page using only the module asks for none).
function toPage(name, args) {
  const own = pageFunctions[name];
  if (typeof own === 'function') own.apply(window, args);
}

const dispatch = {
  OnHtmlError() {
    const head = fetches[0];
    if (head) head.failed = true;
    else toPage('OnHtmlError', arguments);
  },
  OnJsResult(payload) {
    const head = fetches.shift();
    if (!head) toPage('OnJsResult', arguments);
    else if (head.failed) head.reject(new Error('SetUrl failed: ' + head.url));
    else head.resolve(decode(payload, head.charset));
  },
  OnLoginResult(payload) {
    if (!activeLogin) toPage('OnLoginResult', arguments);
    else if (payload !== '') activeLogin.add({ source: utf8(payload) });
  },
};

// The program calls a result function by its global name. Ours stand in
// for the page's: an accessor keeps a function the page assigns later as the
// page's own; a function declaration's binding, which cannot become an
// accessor, gets ours by assignment.
function install(name) {
  const ours = dispatch[name];
  const current = Object.getOwnPropertyDescriptor(window, name);
  if (current && (current.value === ours || current.get === getters[name])) return;
  if (current && 'value' in current) pageFunctions[name] = current.value;
  if (!current || current.configurable) {
    Object.defineProperty(window, name, {
      get: getters[name],
      set(value) { pageFunctions[name] = value; },
      configurable: true,
      enumerable: true,
    });
  } else {
    window[name] = ours;
  }
}
const getters = Object.fromEntries(RESULT_FUNCTIONS.map(name => [name, () => dispatch[name]]));

function installAll() { RESULT_FUNCTIONS.forEach(install); }

// The page's own calls keep their places in the order of results.
if (test) {
  test.SetUrl = function (url, referrer, cookie, charset) {
    if (setUrlTakes(url, referrer, cookie, charset)) {
      installAll();
      fetches.push(null);
    }
    return native.SetUrl(url, referrer, cookie, charset);
  };
  test.Login = function (width, height, url, doneMark) {
    if (loginTakes(width, height, url, doneMark) && activeLogin) activeLogin.end();
    return native.Login(width, height, url, doneMark);
  };
  installAll();
}

/**
 * Fetches `url` with SetUrl: a promise of its body as text (UTF-8, converted
 * from GBK when `charset` is "gbk"; otherwise the bytes as they came, one
 * character per byte), rejected with an Error when the fetch fails.
 */
export function fetchPage(url, { referrer = '', cookie = '', charset = '' } = {}) {
  try {
    requireNative();
    if (!setUrlTakes(url, referrer, cookie, charset)) throw new TypeError('fetchPage takes text only');
  } catch (error) {
    return Promise.reject(error);
  }
  return new Promise((resolve, reject) => {
    // Registered before the call: its results may come as soon as it returns.
    installAll();
    fetches.push({ url, charset, failed: false, resolve, reject });
    native.SetUrl(url, referrer, cookie, charset);
  });
}

/**
 * Shows the login window on `url` and reports the documents that load in
 * the login browser, as an async iterator of {source}. The program reports
 * no address with a document and does not tell the page when the login
 * window hides, so the iteration goes on until the caller stops it (break)
 * or another Login starts.
 */
export function login(url, width, height, doneMark) {
  requireNative();
  if (!loginTakes(width, height, url, doneMark)) throw new TypeError('login takes an address, two 32-bit integers and a mark');
  if (activeLogin) activeLogin.end();
  const documents = [];
  const waiting = [];
  const current = {
    ended: false,
    add(document) {
      if (waiting.length) waiting.shift()({ value: document, done: false });
      else documents.push(document);
    },
    end() {
      current.ended = true;
      if (activeLogin === current) activeLogin = null;
      while (waiting.length) waiting.shift()({ value: undefined, done: true });
    },
  };
  installAll();
  activeLogin = current;
  native.Login(width, height, url, doneMark);
  return {
    [Symbol.asyncIterator]() { return this; },
    next() {
      if (documents.length) return Promise.resolve({ value: documents.shift(), done: false });
      if (current.ended) return Promise.resolve({ value: undefined, done: true });
      return new Promise(resolve => waiting.push(resolve));
    },
    return() {
      current.end();
      return Promise.resolve({ value: undefined, done: true });
    },
  };
}

/** Whether the main window is shown (not minimised). */
export function windowShown() {
  requireNative();
  return native.WindowShow() === 1;
}

/** Loads `url` in the login browser (see cef.test.OpenUrl). */
export function openUrl(url, referrer = '') {
  requireNative();
  native.OpenUrl(url, referrer, '');
}

/** POSTs `body` to `url` in the login browser (see cef.test.OpenUrlPost). */
export function openUrlPost(url, referrer = '', body = '') {
  requireNative();
  native.OpenUrlPost(url, referrer, body);
}

/** Opens a file, folder or address with the desktop (see cef.test.OpenExplorer). */
export function openExplorer(target) {
  requireNative();
  native.OpenExplorer(target);
}
