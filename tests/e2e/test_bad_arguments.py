"""The six functions given what no page should give them: each call has its
defined outcome and the program keeps serving the page."""

import json
import unittest

from harness import ProgramTestCase, wait_for

# Values a page may pass, as script expressions.
ODD_VALUES = [
    "''", "'\\u0000a\\u0000'", "'\\ud800'", "'\\udfffx\\ud800'", "'😀 \\u20ac \\u0e01'", "null", "undefined",
    "{toString: function () { throw new Error('no'); }}", "Symbol('s')", "10n", "[1, 2]", "function () {}",
    "-0", "NaN", "2147483648", "-2147483649", "1.5",
]
FUNCTIONS = {"SetUrl": 4, "Login": 4, "OpenUrl": 3, "OpenUrlPost": 3, "OpenExplorer": 1, "WindowShow": 0}


class BadArgumentsTest(ProgramTestCase):
    def assert_serving(self):
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)
        self.assertIsNone(self.program.process.poll())

    def call(self, name, arguments):
        """Calls cef.test.<name> with argument expressions; the outcome's type."""
        code = "(function () { try { return typeof cef.test.%s(%s); } catch (e) { return 'threw ' + e; } })()" % (
            name, ", ".join(arguments))
        return self.sim.value(code)

    def test_odd_values_in_every_place_of_every_function(self):
        for name, count in FUNCTIONS.items():
            if name == "OpenExplorer":
                continue  # it hands its text to the desktop, which would open it
            for value in ODD_VALUES:
                for place in range(max(count, 1)):
                    arguments = ["'http://127.0.0.1:1/'"] * count
                    if count:
                        arguments[place] = value
                    with self.subTest(name=name, value=value, place=place):
                        expected = "number" if name == "WindowShow" else "undefined"
                        self.assertEqual(self.call(name, arguments), expected)
        self.assert_serving()

    def test_wrong_counts(self):
        for name, count in FUNCTIONS.items():
            for wrong in {0, 1, count + 1, 7} - {count}:
                with self.subTest(name=name, count=wrong):
                    expected = "number" if name == "WindowShow" else "undefined"
                    self.assertEqual(self.call(name, ["'x'"] * wrong), expected)
        self.assert_serving()

    def test_a_fifty_megabyte_string_crosses_and_is_refused(self):
        outcome = self.sim.run("typeof cef.test.OpenUrlPost('x'.repeat(50 << 20), 'r', 5)", timeout=120)
        self.assertEqual(outcome["value"], "undefined")
        self.assert_serving()

    def test_calls_from_inside_a_result_function(self):
        self.sim.run("""window.inner = [];
            window.OnJsResult = function (payload) {
              inner.push(cef.test.WindowShow());
              if (inner.length === 1) cef.test.SetUrl(location.origin + '/market/crlf', '', '', '');
            }; cef.test.SetUrl(location.origin + '/market/crlf', '', '', ''); 0""")
        wait_for(lambda: self.sim.value("inner.length") == 2, what="both results")
        self.assertEqual(self.sim.value("JSON.stringify(inner)"), "[1,1]")
        self.assert_serving()

    def test_a_thousand_set_url_calls_in_a_loop_all_give_their_result_in_order(self):
        self.sim.run("""window.got = [];
            window.OnJsResult = function (payload) { got.push(atob(payload)); };
            for (var i = 0; i < 1000; ++i) cef.test.SetUrl(location.origin + '/echo?n=' + i, '', '', ''); 0""",
                     timeout=300)
        wait_for(lambda: self.sim.value("got.length") == 1000, timeout=120, what="a thousand results")
        paths = json.loads(self.sim.value("JSON.stringify(got.map(function (b) { return JSON.parse(b).path; }))"))
        self.assertEqual(paths, ["/echo?n=%d" % i for i in range(1000)])
        self.assert_serving()

    def test_set_url_from_a_timer_while_another_is_pending(self):
        self.sim.run("""window.order = [];
            window.OnJsResult = function (payload) { order.push(JSON.parse(atob(payload)).path); };
            setTimeout(function () { cef.test.SetUrl(location.origin + '/echo?timer', '', '', ''); }, 0);
            cef.test.SetUrl(location.origin + '/market/slow?ms=300&parts=3', '', '', ''); 0""")
        wait_for(lambda: self.sim.value("order.length") == 1, what="the timer's result")
        self.assertEqual(json.loads(self.sim.value("JSON.stringify(order)")), ["/echo?timer"])
        self.assert_serving()


if __name__ == "__main__":
    unittest.main()
