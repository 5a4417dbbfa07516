// Added to a page of the guide's examples by its test: reports what the page
// shows, each time it changes, as a simulator event {kind: 'shown', text}.
(function () {
  var last = null;
  function report() {
    var text = document.body ? document.body.innerText : '';
    if (text === last) return;
    last = text;
    fetch('/__event', { method: 'POST', body: JSON.stringify({ kind: 'shown', text: text }) })
      .catch(function () {});
  }
  new MutationObserver(report).observe(document, { subtree: true, childList: true, characterData: true });
  report();
})();
