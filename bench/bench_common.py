"""What the program's benchmarks share: rounds of the program (A) and its
baseline (B) interleaved A B A B, medians with min-max, one `ratio` line per
measure, and the bare engine (bench/bare_engine) that baselines run in."""

import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402,F401


def options(doc, rounds, **more):
    """The command line of a benchmark whose docstring is `doc`: --binary,
    --rounds (`rounds` by default) and, for each of `more`, an integer option
    of that name and default. Points the harness at the binary and notes the
    machine's load."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--binary", default=harness.BINARY)
    parser.add_argument("--rounds", type=int, default=rounds)
    for name, default in more.items():
        parser.add_argument("--" + name, type=int, default=default)
    parsed = parser.parse_args()
    harness.BINARY = parsed.binary
    load_note()
    return parsed


@contextlib.contextmanager
def program_and_bare_engine(program_binary):
    """The program on the simulator's app page and the bare engine on the
    same page, both loaded: (simulator, bare engine)."""
    with harness.program_on_app_page() as (sim, _):
        bare = BareEngine(bare_engine_binary(program_binary), sim.url("/app/?channel=bare"))
        try:
            bare.wait_loaded()
            yield sim, bare
        finally:
            bare.stop()


def interleaved(rounds, program, baseline):
    """Runs program() and baseline() alternately; their values per round."""
    a, b = [], []
    for _ in range(rounds):
        a.append(program())
        b.append(baseline())
    return a, b


def describe(values, unit):
    return "%10.3f %s (min %.3f, max %.3f, %d rounds)" % (
        statistics.median(values), unit, min(values), max(values), len(values))


def report(name, what, program, baseline_what, baseline, unit="ms"):
    """Prints both sides and, last, `ratio <name> <median program / median baseline>`."""
    print("%s" % what)
    print("  %-44s %s" % ("Quillon", describe(program, unit)))
    print("  %-44s %s" % (baseline_what, describe(baseline, unit)))
    print("ratio %s %.3f" % (name, statistics.median(program) / statistics.median(baseline)), flush=True)


def engine_env(home):
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_RUNTIME_DIR": os.path.join(home, "runtime"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "QT_QPA_PLATFORM": "offscreen"})
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


class BareEngine:
    """bench/bare_engine on `url`, answering commands."""

    def __init__(self, binary, url):
        self.home = tempfile.mkdtemp(prefix="quillon-bare-")
        self.process = subprocess.Popen([binary, url], env=engine_env(self.home), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        start_new_session=True)

    def wait_loaded(self):
        line = self.process.stdout.readline()
        if not line.startswith("loaded"):
            raise RuntimeError("the bare engine did not load its page: %r" % line)

    def command(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        return float(self.process.stdout.readline())

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def bare_engine_binary(program_binary):
    return os.path.join(os.path.dirname(os.path.abspath(program_binary)), "bench", "bare_engine")


def tree_pss_kb(pid):
    """The proportional set size of `pid` and every process under it, in kB."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    total, stack = 0, [pid]
    while stack:
        current = stack.pop()
        stack.extend(children.get(current, []))
        try:
            with open("/proc/%d/smaps_rollup" % current) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def load_note():
    with open("/proc/loadavg") as f:
        print("machine load: %s" % " ".join(f.read().split()[:3]), flush=True)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000
