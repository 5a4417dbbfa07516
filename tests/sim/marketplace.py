#!/usr/bin/env python3
"""Marketplace simulator: an HTTP server on 127.0.0.1 for Quillon's tests and demo.

It serves the app page that drives the program's page functions, marketplace
pages, an echo endpoint and faults, and keeps a log of every request that the
tests read. Test control endpoints start with /__.

    python3 marketplace.py [--port N] [--port-file PATH]
"""

import argparse
import json
import os
import queue
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")
# The optional page module, served under its name in every folder, as a page
# author puts it beside the page.
PAGE_MODULE = os.path.join(HERE, "..", "..", "docs", "quillon-page.mjs")


class State:
    """What the tests see: the request log, the page's events, and the
    commands waiting for the app page to run."""

    def __init__(self):
        self.lock = threading.Condition()
        self.requests = []
        self.events = []
        self.channels = {}
        self.command_results = {}
        self.next_command = 1
        # Per channel: the command handed out last, and the page (instance)
        # that took it.
        self.handed_out = {}
        # Pages a test publishes: path -> (content type, body).
        self.published = {}

    def log_request(self, entry):
        with self.lock:
            entry["seq"] = len(self.requests)
            self.requests.append(entry)
            self.lock.notify_all()

    def add_event(self, event):
        with self.lock:
            event["seq"] = len(self.events)
            self.events.append(event)
            self.lock.notify_all()

    def channel(self, name):
        with self.lock:
            return self.channels.setdefault(name, queue.Queue())

    def add_command(self, channel, code):
        with self.lock:
            command_id = self.next_command
            self.next_command += 1
        self.channel(channel).put({"id": command_id, "code": code})
        return command_id

    def take_command(self, channel, instance, timeout):
        """The next command for a page of `channel`. A command that went to
        another page of the channel and never got its result (that page has
        gone: its process died, or it was replaced) goes to this one."""
        with self.lock:
            handed = self.handed_out.get(channel)
            if handed and handed[1] != instance and handed[0]["id"] not in self.command_results:
                self.handed_out[channel] = (handed[0], instance)
                return handed[0]
        try:
            command = self.channel(channel).get(timeout=timeout)
        except queue.Empty:
            return None
        with self.lock:
            self.handed_out[channel] = (command, instance)
        return command

    def set_command_result(self, command_id, result):
        with self.lock:
            self.command_results[command_id] = result
            self.lock.notify_all()

    def wait_command_result(self, command_id, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while command_id not in self.command_results:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return None
                self.lock.wait(remaining)
            return self.command_results[command_id]


STATE = State()
ROUTES = {}


def route(path):
    def register(function):
        ROUTES[path] = function
        return function
    return register


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "Marketplace/1.0"
    # Header lines and body go out as separate writes; without this each small
    # answer waits for the client's delayed acknowledgement (about 40 ms).
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.dispatch("GET")

    def do_POST(self):
        self.dispatch("POST")

    def do_HEAD(self):
        self.dispatch("HEAD")

    def dispatch(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        self.body = self.rfile.read(length) if length else b""
        parsed = urllib.parse.urlsplit(self.path)
        self.route_path = parsed.path
        self.query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        if not self.route_path.startswith("/__"):
            STATE.log_request({
                "method": method,
                "path": self.path,
                "host": self.headers.get("Host", ""),
                "headers": [[k, v] for k, v in self.headers.items()],
                "cookies": self.headers.get("Cookie", ""),
                "body": self.body.decode("latin-1"),
                "time": time.time(),
            })
        handler = ROUTES.get(self.route_path)
        if self.route_path in STATE.published:
            handler = serve_published
        elif handler is None:
            handler = serve_file
        try:
            handler(self)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def header(self, name):
        return self.headers.get(name, "")

    def arg(self, name, default=""):
        return self.query.get(name, [default])[0]

    def send(self, status, body, content_type="text/html; charset=utf-8", headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, value, status=200):
        self.send(status, json.dumps(value), "application/json")


CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css",
    ".txt": "text/plain; charset=utf-8",
}


def content_type_of(path):
    return CONTENT_TYPES.get(os.path.splitext(path)[1], "application/octet-stream")


def serve_published(request):
    with STATE.lock:
        content_type, body = STATE.published[request.route_path]
    request.send(200, body, content_type)


def serve_file(request):
    relative = os.path.normpath(request.route_path.lstrip("/")) or "index.html"
    if relative.startswith(".."):
        request.send(404, "<html><body><h1>404 Not Found</h1></body></html>")
        return
    path = os.path.join(PAGES, relative)
    if os.path.basename(relative) == os.path.basename(PAGE_MODULE):
        path = PAGE_MODULE
    if os.path.isdir(path):
        path = os.path.join(path, "index.html")
    if not os.path.isfile(path):
        request.send(404, "<html><body><h1>404 Not Found</h1><p>%s</p></body></html>" % request.route_path)
        return
    with open(path, "rb") as f:
        request.send(200, f.read(), content_type_of(path))


# --- Test control -----------------------------------------------------------

@route("/__log")
def control_log(request):
    since = int(request.arg("since", "0"))
    with STATE.lock:
        request.send_json(STATE.requests[since:])


@route("/__events")
def control_events(request):
    since = int(request.arg("since", "0"))
    with STATE.lock:
        request.send_json(STATE.events[since:])


@route("/__event")
def control_add_event(request):
    STATE.add_event(json.loads(request.body.decode("utf-8")))
    request.send(204, b"")


@route("/__publish")
def control_publish(request):
    """A test serves a text of its own at ?path= (the guide's examples)."""
    path = request.arg("path")
    with STATE.lock:
        # A folder's address serves its index page.
        STATE.published[path] = (content_type_of(path + "index.html" if path.endswith("/") else path), request.body)
    request.send(204, b"")


@route("/__command")
def control_command(request):
    """A test queues a script for the app page and waits for its outcome."""
    code = request.body.decode("utf-8")
    timeout = float(request.arg("timeout", "60"))
    command_id = STATE.add_command(request.arg("channel", "main"), code)
    result = STATE.wait_command_result(command_id, timeout)
    if result is None:
        request.send_json({"error": "timeout"}, 504)
    else:
        request.send_json(result)


@route("/__next-command")
def control_next_command(request):
    """The app page long-polls here for the next script to run."""
    command = STATE.take_command(request.arg("channel", "main"), request.arg("instance"), 1.0)
    if command is None:
        request.send(204, b"")
        return
    request.send_json(command)


@route("/__command-result")
def control_command_result(request):
    result = json.loads(request.body.decode("utf-8"))
    STATE.set_command_result(result["id"], result)
    request.send(204, b"")


# --- Marketplace --------------------------------------------------------------

@route("/app-moved")
def app_moved(request):
    """The app's address redirects to where the app now lives (?to=)."""
    request.send(302, "", headers=[("Location", request.arg("to"))])


@route("/echo")
def echo(request):
    """Returns what arrived: method, header lines, cookies and body."""
    request.send_json({
        "method": request.command,
        "path": request.path,
        "headers": [[k, v] for k, v in request.headers.items()],
        "cookies": request.header("Cookie"),
        "body": request.body.decode("latin-1"),
    })


# Each area of the marketplace registers its routes with @route (on this very
# module, also when it runs as the main program).
sys.modules.setdefault("marketplace", sys.modules[__name__])
import login_routes  # noqa: E402,F401
import fetch_routes  # noqa: E402,F401
import guide_routes  # noqa: E402,F401


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that goes away mid-answer is part of the tests, not an error.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", help="write the port here once listening")
    options = parser.parse_args()
    server = Server(("127.0.0.1", options.port), Handler)
    port = server.server_address[1]
    if options.port_file:
        with open(options.port_file + ".tmp", "w") as f:
            f.write(str(port))
        os.replace(options.port_file + ".tmp", options.port_file)
    print("marketplace simulator on http://127.0.0.1:%d/" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
