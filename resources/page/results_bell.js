// Queued in the main frame when results wait in the browser: a served
// document, whose channel defined __quillonResult, then pulls them. It
// carries none of them, so whatever other document runs it learns nothing.
(function (settings) {
  if (typeof window.__quillonResult === 'function') window.__quillonResult();
})
