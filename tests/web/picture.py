"""picture.py PAGES PAGE OUT WIDTH HEIGHT: serves PAGES on 127.0.0.1, opens
PAGE (a path with its query string) in headless Chromium, waits for the
program's end, and saves the page's top-left WIDTH x HEIGHT as the PNG file
OUT. For scripts/pictures."""

import base64
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

pages, page, out = sys.argv[1:4]
width, height = int(sys.argv[4]), int(sys.argv[5])
server = devtools.Server(pages)
try:
    with devtools.Browser() as browser:
        browser.open(server.url + page)
        status = browser.wait_exit(120)
        if status != 0:
            sys.exit("picture.py: %s exited %d: %s" % (page, status, browser.output()))
        shot = browser.call("Page.captureScreenshot", format="png",
                            clip={"x": 0, "y": 0, "width": width, "height": height, "scale": 1})
        with open(out, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
finally:
    server.close()
