// A page written as a module: its result functions are properties of window
// (a function declaration in a module is not global), and it may use the
// promises of docs/quillon-page.mjs beside them.
import { fetchPage, login, openExplorer, openUrl, openUrlPost, windowShown } from "../../docs/quillon-page.mjs";

window.OnJsResult = (payload) => { console.log(payload.length); };
window.OnLoginResult = function (payload) { console.log(payload.charAt(0)); };
window.OnHtmlError = () => {};

async function modulePage(): Promise<number> {
    const text: string = await fetchPage("http://a/", { referrer: "http://a/", cookie: "k=v", charset: "gbk" });
    const bytes: string = await fetchPage("http://a/");
    for await (const document of login("http://a/login", 800, 600, "login-done")) {
        const source: string = document.source;
        if (source.includes("signed in")) break;
    }
    const shown: boolean = windowShown();
    openUrl("http://a/");
    openUrl("http://a/", "http://a/list");
    openUrlPost("http://a/", "http://a/list", "page=1");
    openExplorer("/home/me/orders.csv");
    return text.length + bytes.length + (shown ? 1 : 0);
}

function refusedModuleUses() {
    // @ts-expect-error payloads are Base64 text
    window.OnJsResult = (payload: number) => { console.log(payload); };
    // @ts-expect-error a charset is text
    fetchPage("http://a/", { charset: 936 });
    // @ts-expect-error an option fetchPage does not have
    fetchPage("http://a/", { referer: "http://a/" });
    // @ts-expect-error login takes the address first, then the size
    login(800, 600, "http://a/login", "login-done");
    // @ts-expect-error windowShown answers yes or no
    const shown: number = windowShown();
    return shown;
}

export { modulePage, refusedModuleUses };
