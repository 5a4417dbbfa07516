// The page's own result functions, beside the module: each call is reported
// to the simulator as an event {kind: 'own', index, name, payload}, numbered
// in the order the page saw them.
var ownCalls = 0;
function record(name, payload) {
  var event = { kind: 'own', index: ownCalls++, name: name, payload: payload };
  fetch('/__event', { method: 'POST', body: JSON.stringify(event) }).catch(function () {});
}
var ownFunctions = {
  OnJsResult: function (payload) { record('OnJsResult', payload); },
  OnLoginResult: function (payload) { record('OnLoginResult', payload); },
  OnHtmlError: function () { record('OnHtmlError', null); },
};
