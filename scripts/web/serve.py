#!/usr/bin/python3
"""Serves the browser version's site on this machine only: serve.py SITE [--port N].

The port is a free one unless given; the address to open is printed. Ctrl-C stops it.
"""

import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                             ".js": "text/javascript"})

    def end_headers(self):
        # A new build must reach the page at its next load: always revalidate.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=0, help="0 (the default) takes a free port")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.site, "index.html")):
        print(f"serve.py: no site in {args.site} (make web builds it)", file=sys.stderr)
        return 1
    handler = functools.partial(Handler, directory=args.site)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    print(f"Selva Slots is served at http://127.0.0.1:{server.server_address[1]}/ "
          "(Ctrl-C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
