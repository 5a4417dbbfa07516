// Calls and definitions the declarations must refuse. Should one be
// accepted, its @ts-expect-error line fails the check.

function refusedCalls() {
    // @ts-expect-error too few arguments (the page's wrapper would pass undefined)
    cef.test.SetUrl("http://a/", "", "");
    // @ts-expect-error an address that is not a string
    cef.test.OpenUrl(1, "", "");
    // @ts-expect-error a width given as text
    cef.test.Login("800", 600, "http://a/", "done");
    // @ts-expect-error OpenUrlPost takes its body as text
    cef.test.OpenUrlPost("http://a/", "", { q: 1 });
    // @ts-expect-error a function cef.test does not have
    cef.test.SetURL("http://a/", "", "", "");
    // @ts-expect-error SetUrl gives nothing back; results come through OnJsResult
    const body: string = cef.test.SetUrl("http://a/", "", "", "");
    // @ts-expect-error WindowShow gives 0 or 1
    const shown: boolean = cef.test.WindowShow();
    return [body, shown];
}

const refusedPageFunctions: CefPageFunctions = {
    // @ts-expect-error payloads are Base64 text
    OnJsResult(payload: number) {},
    // @ts-expect-error the payload is the only argument
    OnLoginResult(payload: string, more: string) {},
    OnHtmlError() {},
};
