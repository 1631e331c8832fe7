#!/usr/bin/env python3
"""Serves the page's folder on loopback for make web-serve: PORT FOLDER.

A port that is taken, or that cannot be had, is said in one line, and the
address is named only once the server holds its port.
"""
import errno
import functools
import http.server
import sys


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            print(f"make web-serve: port {port} is taken: choose another with WEB_PORT=...",
                  file=sys.stderr)
        else:
            print(f"make web-serve: cannot serve on port {port}: {error.strerror}",
                  file=sys.stderr)
        return 1
    print(f"R.O.V. OS: http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
