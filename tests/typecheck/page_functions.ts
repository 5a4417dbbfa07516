// The demo page's script defines each function the program calls, typed as
// the declarations say.
const demoPageFunctions: CefPageFunctions = { OnJsResult, OnLoginResult, OnHtmlError };
