// Declarations of docs/quillon-page.mjs, the optional module of promises over
// Quillon's page functions (docs/cef.d.ts declares the functions themselves).

/** The options of a SetUrl fetch; each is "" when left out. */
export interface FetchOptions {
    /** Sent as "Referer"; "" sends none. */
    referrer?: string;
    /** Stored first, for the address, as the value of a cookie named "Cookies". */
    cookie?: string;
    /** "gbk" (any case): the body is converted from GBK and decoded as UTF-8. */
    charset?: string;
}

/** A document that finished loading in the login browser. */
export interface LoginDocument {
    /** Its source (`outerHTML` at its load event), up to its first U+0000. */
    source: string;
}

/**
 * Fetches `url` with `cef.test.SetUrl`. Resolves with the body as text: the
 * UTF-8 text converted from GBK when `charset` is "gbk", otherwise the bytes
 * as they came, one character (U+0000 to U+00FF) per byte (every LF removed
 * either way). Rejects with an Error when the program reports `OnHtmlError`,
 * and with a TypeError, without fetching, when an argument is not text.
 */
export function fetchPage(url: string, options?: FetchOptions): Promise<string>;

/**
 * Calls `cef.test.Login` and yields each document that then finishes loading
 * in the login browser (every frame, about:blank first). The program tells
 * neither a document's address nor when the login window hides, so the
 * iteration ends only when the caller stops it (`break`) or another login starts.
 */
export function login(url: string, width: number, height: number, doneMark: string): AsyncIterableIterator<LoginDocument>;

/** `cef.test.WindowShow() === 1`: the main window is not minimised. */
export function windowShown(): boolean;

/** `cef.test.OpenUrl(url, referrer, "")`; the login browser reports what loads. */
export function openUrl(url: string, referrer?: string): void;

/** `cef.test.OpenUrlPost(url, referrer, body)`; the login browser reports the answer. */
export function openUrlPost(url: string, referrer?: string, body?: string): void;

/** `cef.test.OpenExplorer(target)`: opens a file, folder or address with the desktop. */
export function openExplorer(target: string): void;
