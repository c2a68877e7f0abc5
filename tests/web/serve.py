"""serve.py FOLDER [PORT]: serves FOLDER on 127.0.0.1 (PORT 0 or none: a free
port), prints the address and goes on until interrupted."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

server = devtools.Server(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0)
print("serving %s at %sindex.html (Ctrl-C ends)" % (sys.argv[1], server.url), flush=True)
try:
    server.thread.join()
except KeyboardInterrupt:
    server.close()
