"""A page of the engine's debugging server (--remote-debugging-port), to
evaluate expressions in through the DevTools protocol: for pages that the
simulator cannot reach. Standard library only: a WebSocket client of the
little the protocol needs (text frames, one connection)."""

import base64
import json
import os
import socket
import struct
import urllib.parse
import urllib.request

from harness import wait_for


class DevToolsPage:
    def __init__(self, port, address_prefix):
        """The first page whose address starts with `address_prefix`, once the
        debugging server lists it."""
        def target():
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as response:
                    targets = json.loads(response.read().decode("utf-8"))
            except OSError:
                return None
            return next((t for t in targets if t.get("type") == "page" and t["url"].startswith(address_prefix)),
                        None)
        self.target = wait_for(target, what="a debugging target at " + address_prefix)
        address = urllib.parse.urlsplit(self.target["webSocketDebuggerUrl"])
        self.socket = socket.create_connection((address.hostname, address.port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode("ascii")
        self.socket.sendall(("GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                             % (address.path, address.netloc, key)).encode("ascii"))
        reply = b""
        while b"\r\n\r\n" not in reply:
            chunk = self.socket.recv(4096)
            if not chunk:
                raise ConnectionError("the debugging server closed the connection")
            reply += chunk
        head, self.buffer = reply.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise ConnectionError(head.decode("latin-1"))
        self.last_id = 0

    def close(self):
        self.socket.close()

    def evaluate(self, expression):
        """The value of `expression` in the page."""
        self.last_id += 1
        self.send(json.dumps({"id": self.last_id, "method": "Runtime.evaluate",
                              "params": {"expression": expression, "returnByValue": True}}))
        while True:
            message = json.loads(self.receive())
            if message.get("id") == self.last_id:
                result = message["result"]
                if "exceptionDetails" in result:
                    raise AssertionError("%s threw: %r" % (expression, result["exceptionDetails"]))
                return result["result"].get("value")

    def send(self, text):
        payload = text.encode("utf-8")
        # A client's frames are masked (RFC 6455, 5.3).
        mask = os.urandom(4)
        if len(payload) < 126:
            header = struct.pack("!BB", 0x81, 0x80 | len(payload))
        elif len(payload) < 1 << 16:
            header = struct.pack("!BBH", 0x81, 0x80 | 126, len(payload))
        else:
            header = struct.pack("!BBQ", 0x81, 0x80 | 127, len(payload))
        self.socket.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def read(self, count):
        while len(self.buffer) < count:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise ConnectionError("the debugging server closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive(self):
        """One whole text message (its frames joined)."""
        message = b""
        while True:
            first, second = self.read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", self.read(2))[0]
            elif length == 127:
                length = struct.unpack("!Q", self.read(8))[0]
            payload = self.read(length)
            if first & 0x0F in (0x8, 0x9, 0xA):
                if first & 0x0F == 0x8:
                    raise ConnectionError("the debugging server closed the connection")
                continue
            message += payload
            if first & 0x80:
                return message.decode("utf-8")
