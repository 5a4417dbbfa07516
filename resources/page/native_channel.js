// The channel of the extension's functions declared native (engine/qt/native_channel.cpp,
// engine/qt/channel_protocol.h): runs in the page's main world of every frame
// at document creation, before any script of the page, so the prompt and JSON
// functions it keeps are the engine's own. Given its settings (the prompt
// messages), it says hello and, when served, defines __quillonNative, through
// which those functions call the browser, and in a top
// document __quillonResult, which pulls the results waiting in the browser.
(function (settings) {
  var ask = window.prompt.bind(window), top = window === window.top;
  if (ask(settings.hello, top ? settings.topDocument : settings.subDocument) !== settings.yes) return;
  var parse = JSON.parse, same = Object.is;
  var report = window.reportError.bind(window), complain = console.error.bind(console);
  var globalEval = window.eval, marker = top ? settings.mainFrameCall : settings.call;
  // A large result is read from the browser; what the page does to
  // XMLHttpRequest later does not reach these.
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  var Request = XMLHttpRequest, open = uncurry(Request.prototype.open), send = uncurry(Request.prototype.send);
  var listen = uncurry(EventTarget.prototype.addEventListener);
  var status = uncurry(Object.getOwnPropertyDescriptor(Request.prototype, 'status').get);
  var text = uncurry(Object.getOwnPropertyDescriptor(Request.prototype, 'responseText').get);
  // Each item is a type letter, the length of its text, a colon and the text,
  // so that a long string crosses without any escaping.
  function item(tag, text) { return tag + text.length + ':' + text; }
  function typed(v) {
    switch (typeof v) {
      case 'string': return item('s', v);
      case 'number': return item(((v | 0) === v && !same(v, -0)) ? 'i' : 'd', String(v));
      case 'boolean': return item('b', v ? '1' : '0');
      case 'undefined': return item('u', '');
      default: return item(v === null ? 'n' : 'o', '');
    }
  }
  // The page's global function as a script naming it finds it (let and const
  // too); by its window property where the page's policy forbids eval.
  function global(name) {
    try { return globalEval(name); } catch (e) { if (name in window) return window[name]; throw e; }
  }
  // Runs the page's function `name`, with `argument` when given; what it
  // throws is the page's, and stops nothing of ours.
  function invoke(name, withArgument, argument) {
    try { var f = global(name); if (withArgument) f(argument); else f(); } catch (e) { report(e); }
  }
  // Calls run in the order they came, each in a task of its own, as a
  // script the browser queues would: after the script that made them has
  // ended with its microtasks, and ahead of what the page queues later. A
  // large argument is read without blocking the page (a blocking read takes
  // twice as long), and the calls behind it wait for it. One task is
  // posted per call; those that run while a read goes on are posted again
  // once it is over. No method of the page's arrays is used.
  var waiting = [], first = 0, end = 0, reading = false, posted = 0;
  var postTask = scheduler.postTask.bind(scheduler), urgent = { priority: 'user-blocking' };
  function step() { --posted; if (!reading && first < end) next(); }
  function soon() { while (!reading && posted < end - first) { ++posted; postTask(step, urgent); } }
  function next() {
    var c = waiting[first];
    waiting[first++] = undefined;
    if (first === end) first = end = 0;
    if (c.length < 3) invoke(c[0], c.length > 1, c[1]); else read(c);
  }
  // [name, null, address, notice]: one that cannot be read is told of, and
  // its argument is given empty.
  function read(c) {
    var request = new Request(), over = false;
    function done() {
      if (over) return;
      over = true;
      reading = false;
      var argument = status(request) === 200 ? text(request) : null;
      if (argument === null) {
        complain('The result for ' + c[0] + ' could not be read: it is given empty.');
        if (c[3]) invoke(c[3], false);
        argument = '';
      }
      invoke(c[0], true, argument);
      soon();
    }
    reading = true;
    try { listen(request, 'loadend', done); open(request, 'GET', c[2], true); send(request); } catch { done(); }
  }
  // [name], [name, argument], or [name, null, address, notice].
  function run(c) { waiting[end++] = c; soon(); }
  // Results wait in the browser until this document asks for them: the
  // script that says they are there carries none of them, so a document of
  // another origin that has taken this one's place learns nothing.
  if (top) Object.defineProperty(window, '__quillonResult', { value: function () {
    var reply = ask(settings.results, settings.topDocument);
    if (typeof reply !== 'string' || reply === '') return;
    var calls = parse(reply);
    for (var i = 0; i < calls.length; ++i) run(calls[i]);
  }});
  Object.defineProperty(window, '__quillonNative', { value: function (name, args) {
    var call = item('f', name), apart = -1;
    for (var i = 0; i < args.length; ++i) {
      var a = args[i];
      if (typeof a === 'string' && a.length >= 65536 && (apart < 0 || a.length > args[apart].length)) apart = i;
    }
    for (var j = 0; j < args.length; ++j) call += j === apart ? item('a', '') : typed(args[j]);
    if (apart >= 0 && ask(settings.apart, args[apart]) === null) return undefined;
    var reply = ask(marker, call);
    while (typeof reply === 'string' && reply.lastIndexOf(settings.pending, 0) === 0) reply = ask(settings.wait, reply);
    if (reply === null || reply === '') return undefined;
    var answer = parse(reply);
    // Results that came during the call run once its script has ended.
    for (var r = 2; r < answer.length; ++r) run(answer[r]);
    return answer[0] === 'u' ? undefined : answer[1];
  }});
})
