// Quillon's page API: what a page shown in Quillon may call, and the functions
// it must define for the results. See docs/page-api.md for the behaviour.
//
// Use it from TypeScript, or from JavaScript checked by TypeScript (`// @ts-check`,
// or `checkJs`), by adding this file to the compilation or with
// `/// <reference path="cef.d.ts" />`.

/**
 * The six native functions. They exist only in the main browser, in documents
 * of the start address's origin (and of where its first load ended after
 * redirects); anywhere else `typeof cef === "undefined"`.
 *
 * Every call is synchronous. Results come later, as calls of the page's own
 * {@link CefPageFunctions}, always in the main browser's top document, and
 * never before the call that caused them has returned.
 */
interface CefTest {
    /**
     * Fetches `url` with a GET outside the browsers (own cookie store, system
     * proxy), sending "Referer: <referrer>" (when not empty) and a fixed
     * User-Agent. Blocks the calling script until the transfer is over.
     *
     * Results: `OnJsResult(base64)` with the body (every LF removed; turned
     * from GBK into UTF-8 when `charset` is "gbk" in any letter case), or,
     * after a transport error, `OnHtmlError()` then `OnJsResult("")`.
     *
     * @param url http or https address; other characters travel as their GBK bytes.
     * @param referrer Referer header value; empty sends none.
     * @param cookie Stored first, for `url`, as the value of a cookie named "Cookies";
     *   attributes (`; Path=/; Max-Age=...`) apply. Empty stores nothing.
     * @param charset "gbk" (any case) converts the body from GBK; anything else leaves it as it came.
     * @returns undefined. Any argument not a string: nothing happens and no result comes.
     */
    SetUrl(url: string, referrer: string, cookie: string, charset: string): void;

    /**
     * Shows the login window at `width` × `height` (cut to the screen), centred,
     * and loads about:blank, then `url`, in the login browser. The window
     * hides by itself once an address of the login browser contains
     * `doneMark` ("" matches every address).
     *
     * Results: for every load that ends in the login browser (each frame, any
     * status), `OnLoginResult("")` at once, then `OnLoginResult(base64)` with
     * that document's source in UTF-8.
     *
     * @param width 32-bit integer, in pixels.
     * @param height 32-bit integer, in pixels.
     * @param url Address to load; engine addresses (chrome:, devtools:, view-source:, javascript:) are refused.
     * @param doneMark Case-sensitive text looked for in each new address, as sent or as readable.
     * @returns undefined. Width or height not an integer, or url or doneMark not a string: nothing happens.
     */
    Login(width: number, height: number, url: string, doneMark: string): void;

    /**
     * Loads `url` in the login browser. While the login window is shown, a plain
     * navigation; while it is hidden, a GET carrying "origin" (the configured
     * buyer-trade origin) and "Referer: <referrer>" header lines.
     *
     * Results: `OnLoginResult` pairs as for {@link Login}.
     *
     * @param url Address to load; engine addresses are refused.
     * @param referrer Referer for the hidden-window request; empty sends none.
     * @param unused Never read, but must be a string.
     * @returns undefined. Any argument not a string: nothing happens.
     */
    OpenUrl(url: string, referrer: string, unused: string): void;

    /**
     * POSTs `body` (as UTF-8) to `url` in the login browser, with "Accept:
     * application/json, text/javascript, *\/*; q=0.01", "origin" and
     * "Referer" header lines, whether or not the login window is shown.
     *
     * Results: `OnLoginResult` pairs as for {@link Login}.
     *
     * @param url Address to post to; engine addresses are refused.
     * @param referrer Referer header value; empty sends none.
     * @param body Request body.
     * @returns undefined. Any argument not a string: nothing happens.
     */
    OpenUrlPost(url: string, referrer: string, body: string): void;

    /**
     * Opens a file, folder or address with the desktop's opener (xdg-open):
     * text with a scheme as that address, an absolute path as a file, a bare
     * "www." address as a web address. Never through a shell.
     *
     * @param target Not a string: opens nothing.
     * @returns undefined; no result call follows.
     */
    OpenExplorer(target: string): void;

    /** 1 unless the main window is minimised, then 0. Changes nothing. */
    WindowShow(): 0 | 1;
}

/**
 * The functions the page defines at global scope (plain `function` declarations,
 * or properties of `window`), which the program calls with the results.
 * Payloads are standard Base64 (RFC 4648, with "=" padding, no line breaks).
 */
interface CefPageFunctions {
    /** The body fetched by a SetUrl; "" after a transport error or for an empty body. */
    OnJsResult(payload: string): void;
    /** A login-browser document's source as UTF-8 (up to its first U+0000), or "" at each load end. */
    OnLoginResult(payload: string): void;
    /** A SetUrl fetch failed; its `OnJsResult("")` follows. */
    OnHtmlError(): void;
}

declare var cef: {
    readonly test: CefTest;
};

/**
 * The result functions as properties of `window`, for a page written as a
 * module (`window.OnJsResult = (payload) => …`), where a function declaration
 * is not global. A classic script may declare them as global functions.
 */
interface Window {
    OnJsResult?: CefPageFunctions["OnJsResult"];
    OnLoginResult?: CefPageFunctions["OnLoginResult"];
    OnHtmlError?: CefPageFunctions["OnHtmlError"];
}
