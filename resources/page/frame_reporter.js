// Runs in an isolated world of every frame: reports the document's start and
// its load end through prompt(settings.token, …), which page scripts cannot
// read; with settings.withSources, a load end carries the document's markup.
(function (settings) {
  var main = window === window.top;
  var documentId = String(Math.random()).slice(2) + String(Date.now());
  function report(kind) {
    var source = settings.withSources && kind === 'end' && document.documentElement
      ? document.documentElement.outerHTML : '';
    prompt(settings.token, JSON.stringify({ kind: kind, main: main, document: documentId, url: location.href,
                                            source: source }));
  }
  report('start');
  // about:blank's load can come after the next navigation has begun, and a
  // prompt then would cancel that navigation: its start says it all.
  if (main && location.href === 'about:blank') return;
  // Added before any page script runs, so it is heard before the page's own
  // load handlers, which may navigate away.
  window.addEventListener('load', function () { report('end'); }, { once: true });
})
