"""Login flow, frames, pop-ups and downloads of the marketplace simulator.

Every page here is written the way the engine serialises a document
(no doctype, no optional tags left out), so a page's source as the program
reports it equals the body served.

    /login                      the login form (user, password), posting to /login/submit;
                                a click anywhere on it signs in
    /login/keys                 a login form whose one field covers the page: Enter in it
                                submits, and the form sends the keys the field heard ("keys")
    /login/submit  (POST)       sets the session cookie "tb_session" and the persistent
                                cookie "tb_remember", then redirects (302) to
                                /login/done?state=login-done (the done mark "login-done")
    /login/done                 the signed-in page, listing the cookies that came with it
    /login/moved                redirects to a login host that does not resolve (.invalid)
    /login/gone                 404 with an HTML body
    /frames/same                a page with one same-origin sub-frame
    /frames/cross               a page with one cross-origin sub-frame (localhost vs 127.0.0.1)
    /frames/child?name=N&kb=K   the sub-frame's page, K kilobytes longer (default 0)
    /frames/sandboxed?allow=A&kb=K&whole=1
                                a page with one same-origin sub-frame sandboxed to the
                                keywords A (default "allow-scripts"), K kilobytes long; with
                                "whole", the page is sandboxed too (allow-scripts)
    /frames/broken              a page with one sub-frame whose host does not resolve
    /popups?how=H&to=U&when=W   a page that asks for a pop-up of address U in way H (see
                                POPUP_WAYS); "to" defaults to /popups/target; W is when: "later"
                                (after the load has ended, the default), "load" (in the load
                                handler) or "inline" (while the page is still loading)
    /navigates?to=U             a page that goes to U from its own load handler
    /popups/target              where the pop-ups go
    /download                   a file sent as an attachment
"""

import html
import json
import secrets
import urllib.parse

from marketplace import route

DONE_MARK = "login-done"
SESSION_COOKIE = "tb_session"
REMEMBER_COOKIE = "tb_remember"
UNRESOLVABLE_LOGIN = "http://login.marketplace.invalid/login"
UNRESOLVABLE_FRAME = "http://frame.marketplace.invalid/child"
DOWNLOAD_NAME = "quillon-orders.csv"
DOWNLOAD_BODY = b"order,amount\r\nquillon-download-7f3a,128.00\r\n"

# The sign-in button covers the whole page, so that a click anywhere in the
# login window signs in.
LOGIN_PAGE = (
    '<html><head><meta charset="utf-8"><title>marketplace login</title></head>'
    '<body><h1 id="page">login page</h1>'
    '<form id="login" method="post" action="/login/submit">'
    '<input name="user" type="hidden" value="buyer"><input name="password" type="hidden" value="secret">'
    '<button type="submit" style="position: fixed; inset: 0px; width: 100%; height: 100%;">sign in</button>'
    '</form></body></html>')

# The field's background is #FDE8C8, so that a test sees when it is painted.
KEYS_LOGIN_PAGE = (
    '<html><head><meta charset="utf-8"><title>marketplace login by keys</title></head>'
    '<body><form id="login" method="post" action="/login/submit">'
    '<input name="user" value="buyer" style="position: fixed; inset: 0px; width: 100%; height: 100%; '
    'border: 0px; background: rgb(253, 232, 200);">'
    '<input name="keys" type="hidden" value="">'
    '</form><script>'
    'document.forms.login.user.addEventListener("keydown", function (event) {'
    ' var keys = document.forms.login.keys;'
    ' keys.value = keys.value ? keys.value + " " + event.key : event.key; });'
    '</script></body></html>')

FRAME_PAGE = (
    '<html><head><meta charset="utf-8"><title>frames {kind}</title></head>'
    '<body><h1 id="page">frames {kind}</h1><iframe{attributes} src="{src}"></iframe></body></html>')

CHILD_PAGE = (
    '<html><head><meta charset="utf-8"><title>child {name}</title></head>'
    '<body><p id="page">child frame {name}</p>{padding}</body></html>')

# The ways a page can ask for a new window, each as the script that asks.
POPUP_WAYS = {
    "open": "window.open(TO)",
    "open-features": "window.open(TO, 'pop', 'width=400,height=300')",
    "open-noopener": "window.open(TO, '_blank', 'noopener')",
    "link": "click(link(), {})",
    "link-ctrl": "click(link(), {ctrlKey: true})",
    "link-shift": "click(link(), {shiftKey: true})",
    "form": "form().submit()",
}

POPUP_PAGE = """<html><head><meta charset="utf-8"><title>popups</title><script>
var TO = %(to)s;
function link() {
  var a = document.createElement('a');
  a.href = TO; a.target = '_blank'; a.textContent = 'pop-up link';
  document.body.appendChild(a);
  return a;
}
function form() {
  var f = document.createElement('form');
  f.action = TO; f.method = 'get'; f.target = '_blank';
  document.body.appendChild(f);
  return f;
}
function click(element, modifiers) {
  modifiers.bubbles = true; modifiers.cancelable = true; modifiers.view = window;
  element.dispatchEvent(new MouseEvent('click', modifiers));
}
%(when)s
</script></head><body><h1 id="page">popups %(how)s</h1></body></html>"""

TARGET_PAGE = ('<html><head><meta charset="utf-8"><title>pop-up target</title></head>'
               '<body><h1 id="page">pop-up target</h1></body></html>')


def _cross_origin_host(request):
    """The simulator's other name: localhost for 127.0.0.1 and the reverse."""
    host = request.header("Host")
    name, _, port = host.rpartition(":")
    return "%s:%s" % ("127.0.0.1" if name == "localhost" else "localhost", port)


@route("/login")
def login_form(request):
    request.send(200, LOGIN_PAGE)


@route("/login/keys")
def login_keys_form(request):
    request.send(200, KEYS_LOGIN_PAGE)


@route("/login/submit")
def login_submit(request):
    fields = urllib.parse.parse_qs(request.body.decode("utf-8", "replace"))
    if not fields.get("user", [""])[0]:
        request.send(303, "", headers=[("Location", "/login")])
        return
    token = secrets.token_hex(8)
    request.send(302, "", headers=[
        ("Set-Cookie", "%s=%s; Path=/; HttpOnly" % (SESSION_COOKIE, token)),
        ("Set-Cookie", "%s=%s; Path=/; Max-Age=2592000" % (REMEMBER_COOKIE, token)),
        ("Location", "/login/done?state=" + DONE_MARK),
    ])


@route("/login/done")
def login_done(request):
    cookies = html.escape(request.header("Cookie"))
    request.send(200, '<html><head><meta charset="utf-8"><title>signed in</title></head>'
                      '<body><h1 id="page">signed in</h1><p id="cookies">%s</p></body></html>' % cookies)


@route("/login/moved")
def login_moved(request):
    request.send(302, "", headers=[("Location", UNRESOLVABLE_LOGIN)])


@route("/login/gone")
def login_gone(request):
    request.send(404, '<html><head><meta charset="utf-8"><title>not found</title></head>'
                      '<body><h1 id="page">404 login page gone</h1></body></html>')


@route("/frames/same")
def frames_same(request):
    request.send(200, FRAME_PAGE.format(kind="same", attributes="", src="/frames/child?name=same"))


@route("/frames/cross")
def frames_cross(request):
    src = "http://%s/frames/child?name=cross" % _cross_origin_host(request)
    request.send(200, FRAME_PAGE.format(kind="cross", attributes="", src=src))


@route("/frames/sandboxed")
def frames_sandboxed(request):
    attributes = ' sandbox="%s"' % html.escape(request.arg("allow", "allow-scripts"))
    src = "/frames/child?" + urllib.parse.urlencode({"name": "sandboxed", "kb": request.arg("kb", "0")})
    # With "whole", the page itself is sandboxed too, by its content policy.
    policy = [("Content-Security-Policy", "sandbox allow-scripts")] if request.arg("whole") else []
    request.send(200, FRAME_PAGE.format(kind="sandboxed", attributes=attributes, src=html.escape(src)),
                 headers=policy)


@route("/frames/broken")
def frames_broken(request):
    request.send(200, FRAME_PAGE.format(kind="broken", attributes="", src=UNRESOLVABLE_FRAME))


@route("/frames/child")
def frames_child(request):
    kilobytes = int(request.arg("kb", "0"))
    padding = "<p>%s</p>" % ("京" * (kilobytes * 1024 // 3)) if kilobytes else ""
    request.send(200, CHILD_PAGE.format(name=html.escape(request.arg("name", "child")), padding=padding))


@route("/popups")
def popups(request):
    how = request.arg("how", "open")
    script = POPUP_WAYS.get(how)
    if script is None:
        request.send(400, "<html><body>unknown pop-up way %s</body></html>" % html.escape(how))
        return
    when = POPUP_WHEN.get(request.arg("when", "later"))
    if when is None:
        request.send(400, "<html><body>unknown time %s</body></html>" % html.escape(request.arg("when")))
        return
    to = request.arg("to", "/popups/target")
    request.send(200, POPUP_PAGE % {"to": json.dumps(to).replace("</", "<\\/"), "when": when % script,
                                    "how": html.escape(how)})


POPUP_WHEN = {
    # After the load has ended, so that the page's own load ends first.
    "later": "window.addEventListener('load', function () { setTimeout(function () { %s; }, 0); });",
    "load": "window.addEventListener('load', function () { %s; });",
    "inline": "%s;",
}

NAVIGATES_PAGE = """<html><head><meta charset="utf-8"><title>navigates</title><script>
window.addEventListener('load', function () { location.href = %s; });
</script></head><body><h1 id="page">navigates at load</h1></body></html>"""


@route("/navigates")
def navigates(request):
    to = request.arg("to", "/popups/target")
    request.send(200, NAVIGATES_PAGE % json.dumps(to).replace("</", "<\\/"))


@route("/popups/target")
def popup_target(request):
    request.send(200, TARGET_PAGE)


@route("/download")
def download(request):
    request.send(200, DOWNLOAD_BODY, "text/csv", headers=[
        ("Content-Disposition", 'attachment; filename="%s"' % DOWNLOAD_NAME)])
