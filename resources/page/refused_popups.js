// Every pop-up the browser refuses still costs the page's process a view made
// and dropped, and hundreds in one script keep the page busy for minutes, so
// a document asks at most settings.most times in settings.periodMs: one more
// than the browser loads in place in that time, so that the browser sees the
// surplus and says so. Then window.open() gives null, as an engine that
// refused the pop-up does.
(function (settings) {
  var open = window.open, now = Date.now, periodStart = -Infinity, asked = 0;
  Object.defineProperty(window, 'open', { configurable: true, writable: true, value: {
    open: function (url, target, features) {
      var time = now();
      if (time - periodStart >= settings.periodMs) { periodStart = time; asked = 0; }
      if (++asked <= settings.most) open.apply(this, arguments);
      return null;
    } }.open });
})
