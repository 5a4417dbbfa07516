// Runs in an isolated world of every frame: reports the document's start and
// its load end through prompt(settings.token, …), which page scripts cannot
// read; with settings.withSources, a load end carries the document's markup.
(function (settings) {
  var main = window === window.top;
  var documentId = String(Math.random()).slice(2) + String(Date.now());
  // A sandbox without allow-modals makes prompt() give null at once. Such a
  // sub-frame reports through this world's console instead, which page
  // scripts cannot read either; it arrives later than a prompt would. The
  // engine tells of the main frame's loads itself.
  var promptIgnored = false;
  function report(kind) {
    var source = settings.withSources && kind === 'end' && document.documentElement
      ? document.documentElement.outerHTML : '';
    var text = JSON.stringify({ kind: kind, main: main, document: documentId, url: location.href, source: source });
    if (!promptIgnored && prompt(settings.token, text) === settings.heard) return;
    promptIgnored = true;
    if (!main) console.debug(settings.token + text);
  }
  report('start');
  // about:blank's load can come after the next navigation has begun, and a
  // prompt then would cancel that navigation: its start says it all.
  if (main && location.href === 'about:blank') return;
  // Added before any page script runs, so it is heard before the page's own
  // load handlers, which may navigate away.
  window.addEventListener('load', function () { report('end'); }, { once: true });
})
