// The page's own result functions declared as a classic page declares them.
function OnJsResult(payload) { ownFunctions.OnJsResult(payload); }
function OnLoginResult(payload) { ownFunctions.OnLoginResult(payload); }
function OnHtmlError() { ownFunctions.OnHtmlError(); }
