# Loopback servers for the HTTP client tests, all on 127.0.0.1:
#   plain   HTTP/1.1: /ok, /missing (404), /big (450,000 bytes chunked in 8,192-byte pieces),
#           /stall (answers nothing for 30 s), /trickle (headers and ten bytes of a body of
#           1,000, then nothing for 30 s), /auth (echoes the Authorization header),
#           /pause (answers after 0.5 s), /image.png and /image.jpg (bytes given in files),
#           /redirect?URL (302 to URL), /size?N (a body of N bytes);
#           a request for an absolute URL (a proxy request) is answered with
#           "proxied <request line>", or with the image when the path ends in .png
#   secure  the same over TLS with a certificate signed by the test CA (argv[2], argv[3])
#   self    the same over TLS with a self-signed certificate (argv[4], argv[5])
# Prints "plain secure self refused" ports on one line, then serves until stdin closes.
import http.server
import socket
import ssl
import sys
import threading
import time

folder = sys.argv[1]


def read(name):
    with open(folder + "/" + name, "rb") as f:
        return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, status=200, kind="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path.startswith("http://") or path.startswith("https://"):
            if path.split("?")[0].endswith(".png"):
                self.send_body(read("image.png"), kind="image/png")
            else:
                self.send_body(("proxied " + self.requestline).encode())
            return
        if path == "/ok":
            self.send_body(b"hello")
        elif path == "/missing":
            self.send_body(b"not here", status=404)
        elif path == "/big":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            body = bytes((i * 7) % 251 for i in range(450000))
            for start in range(0, len(body), 8192):
                piece = body[start:start + 8192]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/stall":
            time.sleep(30)
        elif path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(30)
        elif path == "/pause":
            time.sleep(0.5)
            self.send_body(b"late")
        elif path.startswith("/redirect?"):
            self.send_response(302)
            self.send_header("Location", path.split("?", 1)[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path.startswith("/size?"):
            self.send_body(b"s" * int(path.split("?", 1)[1]))
        elif path == "/auth":
            self.send_body(self.headers.get("Authorization", "none").encode())
        elif path.startswith("/image.png"):
            self.send_body(read("image.png"), kind="image/png")
        elif path.startswith("/image.jpg"):
            self.send_body(read("image.jpg"), kind="image/jpeg")
        else:
            self.send_body(b"?", status=404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def serve(context=None):
    server = Server(("127.0.0.1", 0), Handler)
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


plain = serve()
secure = serve(tls(sys.argv[2], sys.argv[3]))
self_signed = serve(tls(sys.argv[4], sys.argv[5]))
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
refused = probe.getsockname()[1]
probe.close()
print(plain, secure, self_signed, refused, flush=True)
sys.stdin.read()
