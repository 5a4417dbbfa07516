// Cases of docs/quillon-page.mjs on the real program, one per load of the
// page, chosen by ?case=; the outcome goes to the simulator as an event
// {kind: 'outcome', value} (or {kind: 'outcome', error}).
import { fetchPage, login, windowShown } from './quillon-page.mjs';

const params = new URLSearchParams(location.search);
const origin = location.origin;

// The page's own functions, assigned once the module has loaded.
if (params.get('own') === 'assigned') Object.assign(window, ownFunctions);

async function settled(promise) {
  try {
    return { value: await promise };
  } catch (error) {
    return { error: error instanceof Error ? error.name + ': ' + error.message : 'not an Error' };
  }
}

const cases = {
  // A fetch the program fails, one that fails before anything is sent, an
  // error status (a body like any other) and arguments that are not text.
  async failing() {
    const refused = await (await fetch('/__refused-port')).text();
    return {
      scheme: await settled(fetchPage('ftp://127.0.0.1/x')),
      refused: await settled(fetchPage('http://127.0.0.1:' + refused.trim() + '/')),
      badCookie: await settled(fetchPage(origin + '/market/crlf', { cookie: 'a\r\nb' })),
      notFound: await settled(fetchPage(origin + '/market/status?code=404')),
      notText: await settled(fetchPage(origin + '/market/crlf', { charset: null })),
    };
  },
  // Two fetches in flight, each with its own decoding.
  async inFlight() {
    const both = [fetchPage(origin + '/market/gbk.html', { charset: 'GBK' }),
                  fetchPage(origin + '/market/bytes?n=300')];
    return Promise.all(both.map(settled));
  },
  // The page's own SetUrl calls between the module's: their results go to
  // the page's own functions, the module's to its promises.
  async mixed() {
    const first = fetchPage(origin + '/market/crlf');
    cef.test.SetUrl(origin + '/market/bytes?n=5', '', '', '');
    const failing = fetchPage('ftp://127.0.0.1/x');
    cef.test.SetUrl('ftp://127.0.0.1/y', '', '', '');
    cef.test.SetUrl(1, '', '', '');  // taken, does nothing, brings no result
    const last = fetchPage(origin + '/market/zeros');
    return [await settled(first), await settled(failing), await settled(last)];
  },
  // The documents of a login that needs no user, up to the signed-in page;
  // after it, the login browser's reports go to the page's own function.
  async login() {
    const sources = [];
    const address = origin + '/navigates?to=' + encodeURIComponent('/login/done?state=login-done');
    for await (const document of login(address, 640, 480, 'login-done')) {
      sources.push(document.source);
      if (document.source.includes('<title>signed in</title>')) break;
    }
    cef.test.OpenUrl(origin + '/popups/target', '', '');
    return { sources, shown: windowShown() };
  },
};

function report(outcome) {
  fetch('/__event', { method: 'POST', body: JSON.stringify(Object.assign({ kind: 'outcome' }, outcome)) });
}
cases[params.get('case')]().then(value => report({ value }), error => report({ error: String(error) }));
