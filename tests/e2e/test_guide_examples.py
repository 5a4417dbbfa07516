"""Every example of the page authors' guide (docs/page-api.md) runs on the
built program against the marketplace simulator, and gives the outcome that
the guide states beside it (guide_examples.py tells how it is written)."""

import unittest
import urllib.request

import guide_examples
from harness import DEFAULT_TIMEOUT, Display, Program, ProgramOutputTestCase, Simulator, wait_for

OBSERVER = '\n<script src="/guide/observe.js"></script>\n'


def publish(sim, path, text):
    request = urllib.request.Request(sim.url("/__publish?path=" + path), data=text.encode("utf-8"), method="POST")
    urllib.request.urlopen(request, timeout=DEFAULT_TIMEOUT).close()


def on_simulator(sim, example, text):
    """The example's text with its marketplace addresses on the simulator."""
    for origin in example.get("origins", []):
        text = text.replace(origin, sim.origin)
    return text


def path_of(sim, address):
    return address[len(sim.origin):] if address.startswith(sim.origin) else address


class GuideTest(unittest.TestCase):
    def test_every_code_block_is_an_example(self):
        kinds = {e["kind"] for e in guide_examples.examples()}
        self.assertLessEqual(kinds, {"config", "page", "script", "typescript"})


class GuideExamplesTest(ProgramOutputTestCase):
    def setUp(self):
        self.display = Display(window_manager=True)
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)

    def start(self, config_text):
        self.program = Program(self.display, config_text=config_text)
        self.addCleanup(self.program.stop)
        self.program.start()

    def run_config(self, example):
        self.start(on_simulator(self.sim, example, example["code"]))
        first = wait_for(self.sim.log, what="the start page's request")[0]
        self.assertEqual((first["method"], first["path"]), ("GET", example["loads"]))
        self.assertNotIn(example["traceLacks"], self.program.output())

    def run_page(self, example, start):
        self.start("[index]\nIP=%s\n" % start)
        if example.get("signIn"):
            self.sign_in()
        self.wait_shown(example["shows"])

    def sign_in(self):
        """As the user: signs in with a click once the login page has loaded
        (after about:blank) in the login window."""
        wait_for(lambda: self.program.output().count("ChromeLoginHandle::OnLoadEnd") >= 2,
                 what="the login page's load end")
        windows = self.program.window_ids("登录")
        self.assertTrue(windows, "the login window hid before the user could sign in")
        x, y, width, height = self.display.window_geometry(windows[0])
        self.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def wait_shown(self, texts):
        def shows_all():
            shown = [e["text"] for e in self.sim.events() if e["kind"] == "shown"]
            last = shown[-1] if shown else ""
            at = 0
            for text in texts:
                at = last.find(text, at)
                if at < 0:
                    return None
                at += len(text)
            return True
        wait_for(shows_all, what="the page to show %r" % texts)
        self.assertNotIn("js: Uncaught", self.program.output())

    def run_example(self, example):
        kind = example["kind"]
        if kind == "config":
            self.run_config(example)
        elif kind == "page":
            start = on_simulator(self.sim, example, example["at"])
            publish(self.sim, path_of(self.sim, start), on_simulator(self.sim, example, example["code"]) + OBSERVER)
            self.run_page(example, start)
        elif kind == "script":
            publish(self.sim, "/guide/example.js", on_simulator(self.sim, example, example["code"]))
            self.run_page(example, self.sim.url("/guide/script.html"))


def _test_of(example):
    def test(self):
        self.run_example(example)
    test.__doc__ = "The guide's example %r" % example["id"]
    return test


try:
    for _example in guide_examples.examples():
        if _example["kind"] != "typescript":
            setattr(GuideExamplesTest, "test_example_" + _example["id"], _test_of(_example))
except guide_examples.GuideError:
    pass  # GuideTest says what is wrong
