"""The page's channel to the program: cef.test exists for the app's own page
only, and its calls reach the native functions with their arguments."""

import unittest

from harness import ProgramTestCase, wait_for


class BridgeTest(ProgramTestCase):
    def test_window_show_returns_one_synchronously(self):
        outcome = self.sim.run("cef.test.WindowShow()")
        self.assertEqual((outcome["type"], outcome["value"]), ("number", 1))
        self.program.wait_output("ClientV8ExtensionHandler   =   WindowShow\n ")

    def test_extension_defines_six_functions_with_their_arities(self):
        arities = self.sim.value(
            "JSON.stringify(Object.keys(cef.test).map(function (k) { return [k, cef.test[k].length]; }))")
        self.assertEqual(arities, '[["SetUrl",4],["Login",4],["OpenUrl",3],["OpenUrlPost",3],'
                                  '["OpenExplorer",1],["WindowShow",0]]')

    def test_functions_other_than_window_show_return_undefined(self):
        self.assertEqual(self.sim.run("cef.test.OpenExplorer()")["type"], "undefined")
        self.assertEqual(self.sim.run("cef.test.SetUrl('a', 'b', 'c')")["type"], "undefined")
        self.assertEqual(self.sim.run("cef.test.OpenUrl(1, 2, 3)")["type"], "undefined")

    def test_large_string_argument_reaches_the_program(self):
        # A 1 MB string in a call whose types are wrong: it crosses the channel and is refused.
        outcome = self.sim.run("cef.test.OpenUrlPost('x'.repeat(1 << 20), 'r', 5)")
        self.assertEqual(outcome["type"], "undefined")
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)

    def test_page_of_another_origin_has_no_extension(self):
        other = "http://localhost:%d/app/?channel=other" % self.sim.port
        self.sim.run("setTimeout(function () { location.href = %r; }, 0)" % other)
        self.assertEqual(self.sim.value("typeof cef", channel="other", timeout=60), "undefined")
        # Even the channel's own messages are refused from there.
        reply = self.sim.run("prompt('quillon:native', 'f10:WindowShow')", channel="other")
        self.assertIsNone(reply["value"])
        reply = self.sim.run("prompt('quillon:results', 'top')", channel="other")
        self.assertIsNone(reply["value"])
        self.assertNotIn("ClientV8ExtensionHandler", self.program.output())

    def test_cross_origin_sub_frame_cannot_reach_the_program(self):
        frame = "http://localhost:%d/frames/probe.html" % self.sim.port
        code = """new Promise(function (resolve) {
            var f = document.createElement('iframe');
            window.addEventListener('message', function (e) { resolve(JSON.stringify(e.data)); });
            f.onload = function () {
              f.contentWindow.postMessage("[typeof cef, prompt('quillon:native', 'f10:WindowShow')]", '*');
            };
            f.src = %r;
            document.body.appendChild(f);
        }).then(function (v) { window.probeResult = v; })""" % frame
        self.sim.run(code)
        result = wait_for(lambda: self.sim.value("window.probeResult || ''"), what="the probe frame")
        self.assertEqual(result, '["undefined",null]')
        self.assertNotIn("ClientV8ExtensionHandler", self.program.output())

    def test_login_browser_pages_have_no_extension(self):
        self.sim.run("cef.test.Login(800, 600, location.origin + '/app/?channel=login', 'never-there')")
        self.assertEqual(self.sim.value("typeof cef", channel="login", timeout=60), "undefined")
        self.assertEqual(self.sim.value("typeof __quillonNative", channel="login"), "undefined")

    def test_a_result_runs_in_a_task_of_its_own_after_the_calling_script(self):
        # The result of a fetch made during the call comes with the call's
        # answer; it runs after the caller's `.then` or `await` continuation,
        # and before a timer the caller set after the call.
        continuations = {
            "then": "cef.test.SetUrl(url, '', '', ''); Promise.resolve().then(function () { seen.push('continued'); });",
            "await": "(async function () { cef.test.SetUrl(url, '', '', ''); await null; seen.push('continued'); })();",
        }
        for name, code in continuations.items():
            with self.subTest(name):
                self.sim.run("""var seen = [], url = location.origin + '/market/bytes?n=10', own = OnJsResult;
                    OnJsResult = function (payload) { OnJsResult = own; seen.push('result'); own(payload); };
                    %s setTimeout(function () { seen.push('timer'); }, 0); 0""" % code)
                seen = wait_for(lambda: self.sim.value("seen.length === 3 && seen.join()"), what="the result")
                self.assertEqual(seen, "continued,result,timer")


if __name__ == "__main__":
    unittest.main()
