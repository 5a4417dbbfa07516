"""SetUrl's HTTP client on the built program: the trace line of each way a
fetch fails, a proxy that asks for the credentials its address carries, the
bytes of a redirect's address, and a claimed length that is not memory."""

import base64
import http.server
import threading
import urllib.parse

from test_page_requests import FETCH_TIMEOUT, PageRequestsTestCase

FAILED = "str   =   fetch failed: %s\n "


class FailureTracesTest(PageRequestsTestCase):
    """Every failed SetUrl gives the page OnHtmlError and the empty result, and
    the trace one line naming why."""

    request_settings = "FetchDeadline=6\nMaxBodyMB=1\n"

    def test_each_failure_names_its_reason(self):
        refused_port = self.sim.get_json("/__refused-port")
        rows = [
            ("ftp://127.0.0.1:%d/" % self.sim.port, FAILED % "address refused"),
            ("http://no-such-host.invalid/", FAILED % "host not found"),
            ("http://127.0.0.1:%d/" % refused_port, FAILED % "connection refused"),
            (self.sim.url("/market/stall"), FAILED % "time-out"),
            (self.sim.url("/market/gate?name=drip"), "str   =   fetch deadline passed\n "),
            (self.sim.url("/market/large?mb=3"), "str   =   body over 1 MB refused\n "),
            (self.sim.url("/market/bad-chunk?size=zz"), FAILED % "broken framing"),
            (self.sim.url("/market/short"), FAILED % "broken framing"),
            (self.sim.url("/market/reset"), FAILED % "connection broken"),
            ("https://127.0.0.1:%d/market/crlf" % self.sim.port, FAILED % "TLS failure"),
            (self.sim.url("/market/loop"), FAILED % "too many redirects"),
            (self.sim.url("/market/redirect?to=file:///etc/passwd"), FAILED % "redirect refused"),
        ]
        for url, line in rows:
            with self.subTest(url=url):
                before = self.program.output().count(line)
                self.assert_transport_error(url, timeout=FETCH_TIMEOUT + 15)
                self.program.wait_output(line)
                self.assertEqual(self.program.output().count(line), before + 1)
        # A fetch that succeeds says nothing of failing.
        self.assertEqual(self.fetch(self.sim.url("/market/crlf")), b"a\rb\rc\r")
        self.assertEqual(self.program.output().count("fetch failed: "),
                         len([line for _, line in rows if line.startswith("str   =   fetch failed: ")]))

    def test_a_redirect_address_goes_out_as_its_bytes(self):
        # GBK sites redirect with their own bytes in Location: "中" is D6 D0.
        location = urllib.parse.quote(b"/echo?q=\xd6\xd0&r=1")
        self.fetch(self.sim.url("/market/redirect-bytes?to=" + location))
        self.one_request("/echo?q=%D6%D0&r=1")


class ClaimedLengthTest(PageRequestsTestCase):
    """A length the server claims is no memory: with a large limit, a claim far
    past anything the machine has, then five bytes, is a failed fetch."""

    request_settings = "MaxBodyMB=1000000\n"

    def test_a_huge_claim_fails_the_fetch_and_the_program_runs_on(self):
        self.assert_transport_error(self.sim.url("/market/short?length=999999999999"))
        self.program.wait_output(FAILED % "broken framing")
        self.assertIsNone(self.program.process.poll())
        self.assertEqual(self.fetch(self.sim.url("/market/crlf")), b"a\rb\rc\r")
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)


class Proxy(http.server.ThreadingHTTPServer):
    """An HTTP proxy on the loopback that answers every request itself, and only
    with the credentials it was made with; it keeps the requests' heads."""

    def __init__(self, user, password):
        self.credentials = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
        self.heads = []

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, fmt, *args):
                pass

            def do_GET(self):
                proxy = self.server
                proxy.heads.append((self.requestline, dict(self.headers.items())))
                if self.headers.get("Proxy-Authorization") != proxy.credentials:
                    body = b"<html>proxy login page</html>"
                    self.send_response(407)
                    self.send_header("Proxy-Authenticate", 'Basic realm="office"')
                else:
                    body = b"through the proxy to " + self.path.encode()
                    self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        super().__init__(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.shutdown()
        self.server_close()


class ProxyTestCase(PageRequestsTestCase):
    """http_proxy names the office proxy with a user and password; the proxy
    takes `proxy_password`."""

    proxy_password = "s3cret:x"

    def program_environment(self):
        self.proxy = Proxy("ann", self.proxy_password)
        self.addCleanup(self.proxy.stop)
        # The engine goes around any proxy for the loopback, where the app page is.
        return {"http_proxy": "http://ann:s3cret%%3Ax@127.0.0.1:%d" % self.proxy.server_address[1]}


class ProxyCredentialsTest(ProxyTestCase):
    def test_the_proxy_gets_its_credentials(self):
        self.assertEqual(self.fetch("http://shop.example/item?id=7"),
                         b"through the proxy to http://shop.example/item?id=7")
        request_line, headers = self.proxy.heads[-1]
        self.assertEqual(request_line, "GET http://shop.example/item?id=7 HTTP/1.1")
        self.assertEqual(headers["Proxy-Authorization"], self.proxy.credentials)
        self.assertNotIn("Proxy-Connection", headers)
        self.assertNotIn("Accept", headers)


class RefusingProxyTest(ProxyTestCase):
    proxy_password = "another"

    def test_a_proxy_that_refuses_the_credentials_fails_the_fetch(self):
        # Its login page is no marketplace data.
        self.assert_transport_error("http://shop.example/item?id=8")
        self.program.wait_output(FAILED % "proxy 407")
        self.assertTrue(self.proxy.heads)
