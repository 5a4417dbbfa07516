"""The demo that scripts/run starts without a config.ini: the app page runs one
round through the page's functions (WindowShow, a GBK SetUrl, a Login that
ends by its done mark, OpenUrl and OpenUrlPost) and shows each call and result
in its log; without a display, scripts/run drives that round before its
screenshot."""

import base64
import json
import os
import subprocess
import tempfile
import unittest

from harness import BINARY, HERE, ProgramTestCase, wait_for
from login_results import served_page

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))


def echoed(sources, path):
    """What the simulator's echo page reported for `path`, from the engine's
    document of it (the JSON as the text of a <pre>)."""
    source = [s for s in sources if '"path": "%s"' % path in s][0]
    text = source[source.index("{"):source.rindex("}") + 1]
    return json.loads(text.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))


class DemoRoundTest(ProgramTestCase):
    window_manager = True

    def wait_mark(self, name, timeout=60):
        wait_for(lambda: any(e["name"] == name for e in self.sim.events() if e["kind"] == "mark"), timeout,
                 what="the page's mark " + name)

    def test_one_round_through_the_functions_shows_every_result(self):
        self.sim.run("runRound(); 0")
        self.wait_mark("sign in now")
        login, (x, y, width, height) = self.program.wait_window("登录")
        self.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        self.wait_mark("round done")
        self.assertEqual(self.program.window_ids("登录"), [], "the done mark hid the login window")

        events = json.loads(self.sim.value("JSON.stringify(events)"))
        names = [e["name"] for e in events]
        self.assertEqual(names[:3], ["round start", "OnJsResult", "OnLoginResult"])
        self.assertNotIn("OnHtmlError", names)
        sources = [base64.b64decode(e["payload"]).decode("utf-8") for e in events if e["name"] == "OnLoginResult"]
        self.assertEqual(len(sources) % 2, 0, "each load end gives a pair")
        self.assertEqual(sources.count(""), len(sources) // 2)

        # SetUrl: the GBK page arrives as UTF-8.
        body = base64.b64decode(events[1]["payload"]).decode("utf-8")
        self.assertIn("已买到的宝贝", body)
        # Login: the login page, then the signed-in page at the done mark.
        self.assertIn(served_page(self.sim, "/login"), sources)
        done = [s for s in sources if '<h1 id="page">signed in</h1>' in s]
        self.assertEqual(len(done), 1)
        # OpenUrl (window hidden) and OpenUrlPost: requests in the login browser, with its cookies.
        get = echoed(sources, "/echo?from=OpenUrl")
        post = echoed(sources, "/echo?from=OpenUrlPost")
        self.assertEqual((get["method"], post["method"]), ("GET", "POST"))
        self.assertEqual(json.loads(post["body"].encode("latin-1").decode("utf-8")), {"q": "订单", "page": 1})
        for request in (get, post):
            self.assertIn("tb_session=", request["cookies"])
            self.assertIn("origin", [name.lower() for name, _ in request["headers"]])

        # The page shows each call, what it returned and each result.
        log = json.loads(self.sim.value(
            "JSON.stringify(Array.from(document.querySelectorAll('#log li'), function (li) { return li.textContent; }))"))
        calls = [line.split("(")[0] for line in log if line.startswith("cef.test.")]
        self.assertEqual(calls, ["cef.test.WindowShow", "cef.test.SetUrl", "cef.test.Login", "cef.test.OpenUrl",
                                 "cef.test.OpenUrlPost"])
        self.assertIn("   returned 1", log)
        self.assertTrue(any(line.startswith("OnJsResult(") and "已买到的宝贝" in line for line in log), log)
        self.assertTrue(any(line.startswith("OnLoginResult(") and "signed in" in line for line in log), log)


class ScriptsRunTest(unittest.TestCase):
    def test_without_a_display_the_demo_runs_its_round_before_the_screenshot(self):
        build = os.path.dirname(os.path.abspath(BINARY))
        if os.path.exists(os.path.join(build, "config.ini")):
            self.skipTest("a config.ini in the build folder: scripts/run shows that page, not the demo")
        home = tempfile.mkdtemp(prefix="quillon-run-")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update({"QUILLON_BUILD_DIR": build, "HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                    "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "XDG_CONFIG_HOME": os.path.join(home, "config")})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        shot = os.path.join(build, "screenshot.png")
        if os.path.exists(shot):
            os.remove(shot)
        result = subprocess.run([os.path.join(ROOT, "scripts", "run")], env=env, capture_output=True, text=True,
                                timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr[-3000:])
        self.assertIn("Demo round: WindowShow, SetUrl (GBK), Login (signed in), OpenUrl and OpenUrlPost",
                      result.stdout)
        self.assertIn("Screenshot of the screen: " + shot, result.stdout)
        size = subprocess.run(["identify", "-format", "%wx%h", shot], capture_output=True, text=True)
        self.assertEqual(size.stdout, "1280x800")


if __name__ == "__main__":
    unittest.main()
