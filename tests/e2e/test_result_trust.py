"""Results are the user's data: they reach the app's own document at the top
of the main browser and nothing else. A page of another origin that has taken
its place (an advert's pop-up loads in place) gets none of them, whether they
come from the login browser or from a frame of the app inside that page, and
none of them waits for the app's page to come back."""

import json
import unittest
import urllib.request

from harness import ProgramTestCase, wait_for

DROPPED = "str   =   %s not sent: the main frame holds no document of the app\n "
LARGE = 2 << 20  # over the size that the page reads rather than receives


class ForeignTopDocumentTest(ProgramTestCase):
    def foreign_url(self, channel):
        return "http://localhost:%d/app/?channel=%s" % (self.sim.port, channel)

    def open_gate(self, name):
        urllib.request.urlopen(self.sim.url("/__gate-open?name=" + name), timeout=10).close()

    def results_of(self, channel):
        return [e for e in self.sim.events() if e["kind"] == "result" and e["channel"] == channel]

    def wait_dropped(self, function, count):
        wait_for(lambda: self.program.output().count(DROPPED % function) >= count,
                 what="%d results of %s to be dropped" % (count, function))

    def advert_pops_up(self, channel):
        """The app page holds an advert frame of another origin, which opens
        a page of its own: the main browser loads it in place."""
        advert = "http://localhost:%d/frames/probe.html" % self.sim.port
        self.sim.run("""var f = document.createElement('iframe');
            f.onload = function () { f.contentWindow.postMessage("window.open(%r), 0", '*'); };
            f.src = %r; document.body.appendChild(f); 0""" % (self.foreign_url(channel), advert))
        self.assertEqual(self.sim.value("typeof cef", channel=channel), "undefined")

    def test_login_browser_results_do_not_reach_a_foreign_page(self):
        # A large signed-in page that finishes loading once the advert has
        # taken over: its load end gives the page two calls, empty (sent as
        # it is) and the source (read by the page).
        self.sim.run("cef.test.OpenUrl(location.origin + '/market/gate?name=signed-in&then=%d', '', ''); 0" % LARGE)
        self.advert_pops_up("foreign")
        self.open_gate("signed-in")
        self.wait_dropped("OnLoginResult", 2)
        self.assertEqual(self.results_of("foreign"), [])
        self.assertEqual(self.sim.value("events.length", channel="foreign"), 0)

    def test_a_top_document_that_cannot_say_hello_gets_nothing_kept(self):
        # The app's own origin, sandboxed by its content policy: its prompts
        # are ignored, so it never says hello, and nothing pulls results.
        self.sim.run("cef.test.OpenUrl(location.origin + '/market/gate?name=mute&then=10', '', ''); 0")
        since = len(self.sim.log())
        self.sim.run("location.href = location.origin + '/frames/sandboxed?whole=1'; 0")
        wait_for(lambda: [r for r in self.sim.log(since) if r["path"].startswith("/frames/child")],
                 what="the sandboxed page to load")
        self.open_gate("mute")
        self.wait_dropped("OnLoginResult", 2)

    def test_results_of_an_app_frame_inside_a_foreign_page_do_not_reach_it(self):
        self.advert_pops_up("foreign")
        self.sim.run("""var f = document.createElement('iframe'); f.src = %r;
            document.body.appendChild(f); 0""" % self.sim.url("/app/?channel=inner"), channel="foreign")
        self.assertEqual(self.sim.value("typeof cef.test.SetUrl", channel="inner"), "function")
        refused = self.sim.get_json("/__refused-port")
        self.sim.run("cef.test.SetUrl(location.origin + '/market/bytes?n=100', '', '', '');"
                     "cef.test.SetUrl(location.origin + '/market/large?mb=2', '', '', '');"
                     "cef.test.SetUrl('http://127.0.0.1:%d/', '', '', '');"
                     "cef.test.OpenUrl(location.origin + '/market/gbk.html', '', ''); 0" % refused,
                     channel="inner")
        # The failed fetch gives OnHtmlError, then the empty result.
        self.wait_dropped("OnJsResult", 3)
        self.wait_dropped("OnHtmlError", 1)
        self.wait_dropped("OnLoginResult", 2)
        self.assertEqual(self.results_of("foreign"), [])
        self.assertEqual(self.results_of("inner"), [])
        self.assertEqual(self.sim.value("events.length", channel="foreign"), 0)

        # Back on the app's page, nothing dropped comes again, and results flow as ever.
        self.sim.run("location.href = %r; 0" % self.sim.url("/app/?channel=back"), channel="foreign")
        self.assertEqual(self.sim.value("typeof cef.test.SetUrl", channel="back"), "function")
        self.sim.run("cef.test.SetUrl(location.origin + '/market/bytes?n=10', '', '', ''); 0", channel="back")
        wait_for(lambda: self.results_of("back"), what="the app page's own result")
        self.assertEqual([(e["name"], len(e["payload"])) for e in self.results_of("back")], [("OnJsResult", 16)])

    def test_the_app_page_still_gets_every_kind_of_result(self):
        refused = self.sim.get_json("/__refused-port")
        self.sim.run("cef.test.OpenUrl(location.origin + '/market/gate?name=own&then=%d', '', '');"
                     "cef.test.SetUrl(location.origin + '/market/large?mb=2', '', '', '');"
                     "cef.test.SetUrl('http://127.0.0.1:%d/', '', '', ''); 0" % (LARGE, refused))
        self.open_gate("own")

        def results():
            seen = json.loads(self.sim.value(
                "JSON.stringify(events.map(function (e) { return [e.name, (e.payload || '').length]; }))"))
            fetched = [e for e in seen if e[0] != "OnLoginResult"]
            signed_in = [e for e in seen if e[0] == "OnLoginResult"]
            return (fetched, signed_in) if len(fetched) >= 3 and len(signed_in) >= 2 else None
        # In the order the page ran them.
        fetched, signed_in = wait_for(results, what="the fetches' and the login browser's results")
        self.assertEqual([name for name, _ in fetched], ["OnJsResult", "OnHtmlError", "OnJsResult"])
        self.assertGreater(fetched[0][1], LARGE)
        self.assertEqual(fetched[2][1], 0)
        self.assertGreater(max(length for _, length in signed_in), LARGE)
        self.assertNotIn("not sent: the main frame", self.program.output())


if __name__ == "__main__":
    unittest.main()
