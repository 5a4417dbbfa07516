// A classic script that assigns its result functions to window, checked
// without the demo page (whose function declarations would make them global).

window.OnJsResult = function (payload) { document.title = payload.slice(0, 8); };
window.OnLoginResult = (payload) => { document.title = payload.toLowerCase(); };
window.OnHtmlError = function () { document.title = 'failed'; };

// @ts-expect-error OnLoginResult takes text
window.OnLoginResult = function (/** @type {boolean} */ flag) { document.title = String(flag); };
