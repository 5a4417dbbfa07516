"""Runs inside the fresh Debian root of clean_root_check, as root: starts the
simulator, Xvfb and the installed /usr/bin/Quillon with config.ini in the
user's XDG folder, waits for the simulator's page to load and answer, and
checks that every file the program's processes use belongs to a package that
the package's installation brought (or an Essential one). Then the page has
OpenExplorer open a file and an address, which the desktop's opener, xdg-open,
must hand to the handler the user's desktop settings name (record_opened).

    python3 clean_root_run.py PACKAGES_TXT OUT_FOLDER
"""

import json
import os
import signal
import subprocess
import sys
import time
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import processes  # noqa: E402

HELPER = "/usr/lib/qt6/libexec/QtWebEngineProcess"


def say(text):
    print("check: " + text, flush=True)


def wait_for(condition, what, timeout=90):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SystemExit("check: FAILED: timed out waiting for " + what)
        time.sleep(0.1)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""


def command(port, code):
    """The value of `code` run by the simulator's page."""
    request = urllib.request.Request("http://127.0.0.1:%d/__command?channel=main&timeout=60" % port,
                                     data=code.encode("utf-8"), method="POST")
    with urllib.request.urlopen(request, timeout=65) as response:
        return json.loads(response.read().decode("utf-8"))


def as_path(opened):
    """What the handler was given, a file's address as its path: xdg-open
    hands a file on as a path (Debian 12) or as a file: address (Debian 13)."""
    return urllib.parse.unquote(opened[len("file://"):]) if opened.startswith("file:///") else opened


def name_handler(env):
    """Makes record_opened the user's handler of text files and http addresses."""
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications)
    with open(os.path.join(applications, "quillon-check-opened.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Opened\nExec=%s %%u\n"
                "MimeType=text/plain;x-scheme-handler/http;\n" % os.path.join(HERE, "record_opened"))
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/plain=quillon-check-opened.desktop\n"
                "x-scheme-handler/http=quillon-check-opened.desktop\n")


def main():
    brought = set(read(sys.argv[1]).split())
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    home = "/tmp/quillon-home"
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_RUNTIME_DIR=home + "/run", QTWEBENGINE_DISABLE_SANDBOX="1", QT_QPA_PLATFORM="xcb",
               QUILLON_CHECK_OPENED=home + "/opened.txt")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    started = []
    try:
        port_file = os.path.join(out, "port")
        started.append(subprocess.Popen([sys.executable, os.path.join(HERE, "sim", "marketplace.py"),
                                         "--port-file", port_file], stdout=subprocess.DEVNULL))
        port = int(wait_for(lambda: read(port_file).strip(), "the simulator"))
        start_url = "http://127.0.0.1:%d/app/" % port
        config = os.path.join(env["XDG_CONFIG_HOME"], "quillon", "config.ini")
        os.makedirs(os.path.dirname(config))
        with open(config, "w") as f:
            f.write("[index]\nIP=%s\n" % start_url)

        read_fd, write_fd = os.pipe()
        started.append(subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24",
                                         "-nolisten", "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL))
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            env["DISPLAY"] = ":" + pipe.readline().strip()

        trace_path = os.path.join(out, "trace.txt")
        with open(trace_path, "wb") as trace:
            program = subprocess.Popen(["/usr/bin/Quillon"], env=env, stdout=trace, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        started.append(program)
        wait_for(lambda: "str   =   config.ini %s\n " % config in read(trace_path), "the trace of " + config)
        wait_for(lambda: read(trace_path).count("str   =   %s\n " % start_url) >= 2, "the start page's load end")
        answer = command(port, "typeof cef.test.SetUrl")
        if answer.get("value") != "function":
            raise SystemExit("check: FAILED: the page's functions: %r" % answer)
        say("the start page loaded and its functions answer, on %s" % command(port, "navigator.userAgent")["value"])

        pids = processes.session_processes(program.pid)
        if HELPER not in {processes.executable(pid) for pid in pids}:
            raise SystemExit("check: FAILED: no engine helper %s among %r" % (HELPER, pids))
        owners = processes.owners(processes.used_files(pids, skip=(home + "/",)))
        allowed = brought | processes.essential_packages()
        foreign = {path: package for path, package in owners.items() if package not in allowed}
        unowned = processes.used_files(pids, skip=(home + "/",)) - set(owners)
        with open(os.path.join(out, "used-files.txt"), "w") as f:
            for path in sorted(owners):
                f.write("%s %s\n" % (owners[path], path))
            for path in sorted(unowned):
                f.write("(none) %s\n" % path)
        if foreign:
            raise SystemExit("check: FAILED: files of packages the package did not bring: %r" % foreign)
        say("%d files of %d packages in use, all brought by the package" % (len(owners), len(set(owners.values()))))
        name_handler(env)
        note = os.path.join(home, "note.txt")
        with open(note, "w") as f:
            f.write("A note for OpenExplorer.\n")
        address = "http://127.0.0.1:%d/opened-by-quillon" % port
        for target in (note, address):
            command(port, "cef.test.OpenExplorer(%s)" % json.dumps(target))
        opened = wait_for(lambda: (lambda lines: lines if set(map(as_path, lines)) >= {note, address} else None)(
            read(env["QUILLON_CHECK_OPENED"]).splitlines()), "xdg-open to hand on %s and %s" % (note, address))
        say("OpenExplorer reached the desktop's opener with %s" % " and ".join(opened))

        # For a person to look at; by now the page has long painted.
        with open(os.path.join(out, "screen.xwd"), "wb") as shot:
            subprocess.run(["xwd", "-root", "-silent"], env=env, stdout=shot, check=True)

        os.killpg(program.pid, signal.SIGTERM)
        code = program.wait(timeout=30)
        if code != 0:
            raise SystemExit("check: FAILED: exit code %d after SIGTERM" % code)
        say("closed with 0 on SIGTERM")
    finally:
        # The program last started, with its helpers (its session); then Xvfb and the simulator.
        for process in reversed(started):
            if process.poll() is None:
                if process.args == ["/usr/bin/Quillon"]:
                    os.killpg(process.pid, signal.SIGKILL)
                else:
                    process.kill()
                process.wait()


if __name__ == "__main__":
    main()
