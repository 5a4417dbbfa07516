"""Marketplace pages and faults for fetches and requests: GBK pages, odd bodies,
slow, stalled, reset and refused connections, redirects, error statuses.

    /market/gbk.html            a page declared GBK, in GBK, with Chinese text
    /market/large?mb=N[&gbk=1]  N MB of generated text (GBK Chinese text with gbk=1)
    /market/crlf                "a\\r\\nb\\r\\nc\\r\\n"
    /market/zeros               a body with zero bytes, CR LF and a lone LF
    /market/bytes?n=N           N bytes of every value but LF, in a fixed cycle
    /market/slow?ms=T&parts=K   a small body sent in K parts over about T ms
    /market/gate?name=G[&then=N]  dots until a test opens the gate (/__gate-open?name=G), then "gate opened"
                                (and N more bytes when given)
    /market/stall[?at=start]    headers and part of a body, or nothing at all, then silence
    /market/reset[?at=start]    a reset (RST) after part of the body, or before any answer
    /market/short?length=N      claims N bytes (1000 unless given), sends five, and ends the connection in order
    /market/redirect?to=U&code=C  a redirect to U (302 unless C)
    /market/redirect-bytes?to=U a 302 whose Location is the bytes U escapes, as they are (GBK included)
    /market/hops?n=N            N redirects in a row, ending at /market/bytes?n=10
    /market/loop?n=K            redirects for ever
    /market/status?code=C       status C with an HTML body
    /market/set-cookie?name=N&value=V[&max_age=S]  sets a cookie N=V for the whole site,
                                kept S seconds when given (a persistent cookie)
    /market/cookies?n=K[&max_age=S]  K cookies c0=v ... c<K-1>=v, each on a Set-Cookie line of its
                                own, for /market (lines kept short: 6,500 fit in a head of 256 KB)
    /__refused-port             a port on 127.0.0.1 where nothing listens
"""

import socket
import struct
import threading
import urllib.parse

from marketplace import route

GBK_TEXT = ("<!DOCTYPE html>\r\n<html><head><meta charset=\"gbk\"><title>淘宝市场 订单</title></head>\r\n"
            "<body><h1>已买到的宝贝</h1>\r\n<p>订单号 2024 · 交易成功 · 价格 ￥128.00</p>\r\n"
            "<p>中文字符：简体、繁體、符号《》【】</p></body></html>\r\n")
BYTE_CYCLE = bytes(b for b in range(256) if b != 0x0A)
STALL_LIMIT = 600  # seconds a stalled answer waits at most for its client to go away

# A socket bound to a port but never listening: connections to it are refused.
_refused = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
_refused.bind(("127.0.0.1", 0))

_gates = {}
_gates_lock = threading.Lock()


def _gate(name):
    with _gates_lock:
        return _gates.setdefault(name, threading.Event())


def _start_body(request, length, content_type="text/plain; charset=utf-8"):
    request.send_response(200)
    request.send_header("Content-Type", content_type)
    request.send_header("Content-Length", str(length))
    request.send_header("Cache-Control", "no-store")
    request.end_headers()
    request.wfile.flush()


def _reset(request):
    """Ends the connection with a TCP reset instead of an orderly close."""
    request.close_connection = True
    request.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    request.connection.close()


def _stall(request):
    """Sends nothing more until the client goes away (or the limit passes)."""
    request.close_connection = True
    request.connection.settimeout(STALL_LIMIT)
    try:
        while request.connection.recv(4096):
            pass
    except OSError:
        pass


def large_body(megabytes, gbk):
    if gbk:
        line_format = "第%08d行，淘宝订单数据：宝贝名称、价格￥%d.00、交易成功。\r\n"
        encode = lambda i: (line_format % (i, i % 1000)).encode("gbk")  # noqa: E731
    else:
        encode = lambda i: b"line %08d of generated marketplace data, nothing but ASCII.\r\n" % i  # noqa: E731
    size = megabytes << 20
    parts, total, i = [], 0, 0
    while total < size:
        line = encode(i)
        parts.append(line)
        total += len(line)
        i += 1
    return b"".join(parts)


_large_cache = {}


@route("/market/gbk.html")
def gbk_page(request):
    request.send(200, GBK_TEXT.encode("gbk"), "text/html; charset=GBK")


@route("/market/large")
def large(request):
    key = (int(request.arg("mb", "20")), request.arg("gbk") == "1")
    body = _large_cache.get(key)
    if body is None:
        body = _large_cache[key] = large_body(*key)
    request.send(200, body, "text/plain; charset=GBK" if key[1] else "text/plain")


@route("/market/crlf")
def crlf(request):
    request.send(200, b"a\r\nb\r\nc\r\n", "text/plain")


@route("/market/zeros")
def zeros(request):
    request.send(200, b"A\x00B\r\n\x00C\nD\x00", "application/octet-stream")


@route("/market/bytes")
def some_bytes(request):
    count = int(request.arg("n", "100"))
    body = (BYTE_CYCLE * (count // len(BYTE_CYCLE) + 1))[:count]
    request.send(200, body, "application/octet-stream")


@route("/market/slow")
def slow(request):
    parts = max(1, int(request.arg("parts", "5")))
    pause = float(request.arg("ms", "1000")) / 1000 / parts
    piece = b"slow part\r\n"
    _start_body(request, parts * len(piece))
    for _ in range(parts):
        threading.Event().wait(pause)
        request.wfile.write(piece)
        request.wfile.flush()


@route("/market/gate")
def gate(request):
    """A dot every half second, so that the transfer is slow but never idle,
    then "gate opened" once a test opens the gate."""
    request.send_response(200)
    request.send_header("Content-Type", "text/plain")
    request.send_header("Transfer-Encoding", "chunked")
    request.end_headers()

    def chunk(data):
        request.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        request.wfile.flush()
    opened = _gate(request.arg("name"))
    for _ in range(STALL_LIMIT * 2):
        if opened.wait(0.5):
            break
        chunk(b".")
    chunk(b"gate opened")
    extra = int(request.arg("then", "0"))
    if extra:
        chunk(b"x" * extra)
    chunk(b"")


@route("/market/bad-chunk")
def bad_chunk(request):
    """A chunked body whose second chunk-size line (?size=) is no size."""
    request.send_response(200)
    request.send_header("Content-Type", "text/plain")
    request.send_header("Transfer-Encoding", "chunked")
    request.end_headers()
    request.wfile.write(b"2\r\nok\r\n" + request.arg("size", "zz").encode("latin-1") + b"\r\nmore\r\n0\r\n\r\n")
    request.close_connection = True


@route("/__gate-open")
def gate_open(request):
    _gate(request.arg("name")).set()
    request.send(204, b"")


def _first_part(request, text):
    """Unless ?at=start, promises 1000 bytes and sends only `text` of them."""
    if request.arg("at") != "start":
        _start_body(request, 1000)
        request.wfile.write(text)
        request.wfile.flush()


@route("/market/stall")
def stall(request):
    _first_part(request, b"the first part of a body that never ends")
    _stall(request)


@route("/market/reset")
def reset(request):
    _first_part(request, b"the first part of a body cut short")
    _reset(request)


@route("/market/short")
def short(request):
    request.close_connection = True
    _start_body(request, int(request.arg("length", "1000")))
    request.wfile.write(b"hello")
    request.wfile.flush()


@route("/__refused-port")
def refused_port(request):
    request.send_json(_refused.getsockname()[1])


@route("/market/redirect")
def redirect(request):
    code = int(request.arg("code", "302"))
    request.send(code, b"moved", "text/plain", headers=[("Location", request.arg("to"))])


@route("/market/redirect-bytes")
def redirect_bytes(request):
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(request.path).query, encoding="latin-1")
    # Header values go out as Latin-1: each character is the byte it stands for.
    request.send(302, b"moved", "text/plain", headers=[("Location", query["to"][0])])


@route("/market/hops")
def hops(request):
    left = int(request.arg("n", "3"))
    target = "/market/hops?n=%d" % (left - 1) if left > 1 else "/market/bytes?n=10"
    request.send(302, b"moved", "text/plain", headers=[("Location", target)])


@route("/market/loop")
def loop(request):
    target = "/market/loop?n=%d" % (int(request.arg("n", "0")) + 1)
    request.send(302, b"moved", "text/plain", headers=[("Location", target)])


@route("/market/status")
def status(request):
    code = int(request.arg("code", "404"))
    body = "<html><body><h1>%d</h1><p>error page body of the marketplace</p></body></html>" % code
    request.send(code, body)


@route("/market/set-cookie")
def set_cookie(request):
    name, value = request.arg("name", "login"), request.arg("value", "yes")
    cookie = "%s=%s; Path=/" % (name, urllib.parse.quote(value))
    if request.arg("max_age"):
        cookie += "; Max-Age=%d" % int(request.arg("max_age"))
    request.send(200, "<html><body>cookie %s set</body></html>" % name, headers=[("Set-Cookie", cookie)])


@route("/market/cookies")
def cookies(request):
    attributes = "; Max-Age=%d" % int(request.arg("max_age")) if request.arg("max_age") else ""
    count = int(request.arg("n", "1"))
    request.send(200, "%d cookies" % count, "text/plain",
                 headers=[("Set-Cookie", "c%d=v%s" % (i, attributes)) for i in range(count)])
