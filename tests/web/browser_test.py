"""The browser build in a real browser: build/web served on 127.0.0.1 (a free
port), Debian's Chromium headless driven through the DevTools protocol, the
pixels taken from screenshots of the page (SDL's WebGL canvas reads back
blank through getImageData).

usage: browser_test.py PAGES DESKTOP_BREAKOUT DEMO_PICTURE [CONSUMER CONSUMER_PICTURE]
  PAGES             build/web
  DESKTOP_BREAKOUT  the desktop build's breakout, for the same game's frame and
                    to replay a page's recording (its build's
                    tools/bresenham-circle-compare compares the frames)
  DEMO_PICTURE      the desktop demo's picture (docs/screenshot.png)
  CONSUMER          the package test's consumer (tests/package/consumer) built
                    for the browser against scripts/web --prefix: its folder
  CONSUMER_PICTURE  the consumer.png its desktop build saved

Ends with "web: N passed, N failed" and status 1 when any check failed."""

import base64
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import page_weights  # noqa: E402

pages, desktop_breakout, demo_picture = (os.path.abspath(a) for a in sys.argv[1:4])
# The toolkit's frame compare program, in the same build as that breakout.
desktop_compare = os.path.join(os.path.dirname(desktop_breakout), "..", "..", "tools",
                               "bresenham-circle-compare")
consumer, consumer_picture = ((os.path.abspath(a) for a in sys.argv[4:6]) if len(sys.argv) > 5
                              else (None, None))
checks = []


def check(function):
    checks.append(function)
    return function


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


@check
def pages_carry_only_the_libraries_they_use(browser, url):
    # No sound file, no decoder: the demo, the sketch, the sprites and
    # breakout (whose sounds are tones); no Font, no FreeType or HarfBuzz.
    uses = {"demo": (), "sketch": page_weights.FONTS, "sprites": (), "breakout": (),
            "game": page_weights.FONTS + page_weights.SOUND}
    wrong = []
    for page, used in uses.items():
        extra = [name for name in page_weights.carried(pages, page) if name not in used]
        if extra:
            wrong.append("%s carries %s" % (page, ", ".join(extra)))
    expect(not wrong, "; ".join(wrong))
    # The demo's page and the game's (a font, a sound file, a music) within their weights.
    for page, target in page_weights.TARGETS.items():
        raw, packed = page_weights.weigh(pages, page)
        expect(packed <= target, "the %s's page is %d bytes gzipped, over its %d" % (page, packed, target))


@check
def demo_shows_the_desktop_picture(browser, url):
    with open(demo_picture, "rb") as f:
        want = devtools.read_png(f.read())
    browser.open(url + "demo.html")
    end = time.monotonic() + 20
    while True:
        got = browser.screenshot(0, 0, want.width, want.height)
        wrong = got.differences(want)
        if wrong == 0:
            break
        if time.monotonic() > end:
            raise AssertionError("%d pixels differ from the desktop demo's after 20 s" % wrong)
        time.sleep(0.1)
    expect(browser.title() == "Bresenham circle", "title: %r" % browser.title())


@check
def breakout_autoplay_ends_on_the_desktop_frame(browser, url):
    with tempfile.TemporaryDirectory() as folder:
        desktop = subprocess.run(
            [desktop_breakout, "--seed", "7", "--autoplay", "600", "--out", "last.png"],
            cwd=folder, env=dict(os.environ, SDL_VIDEODRIVER="offscreen"),
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        expect(desktop.returncode == 0, "desktop breakout: status %d %s"
               % (desktop.returncode, desktop.stdout + desktop.stderr))
        with open(os.path.join(folder, "last.png"), "rb") as f:
            want = devtools.read_png(f.read())
    browser.open(url + "breakout.html?seed=7&autoplay=600")
    status = browser.wait_exit(120)
    expect(status == 0, "exited %d: %s" % (status, browser.output()))
    expect(browser.output() == desktop.stdout,
           "printed %r, the desktop %r" % (browser.output(), desktop.stdout))
    got = browser.screenshot(0, 0, want.width, want.height)
    wrong = got.differences(want)
    expect(wrong == 0, "the last frame on the canvas: %d pixels differ from the desktop's" % wrong)
    # The saved frame, offered as a download, is the same picture.
    saved = browser.evaluate("""(async () => {
        const link = document.querySelector('#files a');
        if (!link) return null;
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        let text = '';
        for (const b of bytes) text += String.fromCharCode(b);
        return [link.download, btoa(text)];
    })()""")
    expect(saved is not None and saved[0] == "breakout.png", "no download of breakout.png: %r"
           % (saved and saved[0]))
    wrong = devtools.read_png(base64.b64decode(saved[1])).differences(want)
    expect(wrong == 0, "the downloaded breakout.png: %d pixels differ from the desktop's" % wrong)


# The sketch: a 320 x 240 buffer shown at 3x; paper above a 14-row status strip.
SKETCH_SCALE, SKETCH_PAPER = 3, (320, 240 - 14)
INK, PAPER = (20, 20, 20), (250, 248, 240)


def sketch_paper(browser):
    """The paper's buffer pixels, read at each 3 x 3 block's centre."""
    width, height = SKETCH_PAPER
    shot = browser.screenshot(0, 0, width * SKETCH_SCALE, height * SKETCH_SCALE)
    return {(x, y): shot.rgb(x * SKETCH_SCALE + 1, y * SKETCH_SCALE + 1)
            for y in range(height) for x in range(width)}


def wait_paper(browser, condition, what, timeout=15):
    end = time.monotonic() + timeout
    while True:
        paper = sketch_paper(browser)
        if condition(paper):
            return paper
        if time.monotonic() > end:
            raise devtools.Timeout("%s within %d s" % (what, timeout))
        time.sleep(0.1)


@check
def sketch_draws_along_a_drag_saves_and_c_clears(browser, url):
    browser.open(url + "sketch.html")
    wait_paper(browser, lambda p: all(c == PAPER for c in p.values()), "blank paper")
    (x1, y1), (x2, y2) = (20, 20), (100, 50)
    at = lambda x, y: (x * SKETCH_SCALE + 1, y * SKETCH_SCALE + 1)  # noqa: E731
    browser.mouse("mouseMoved", *at(x1, y1))
    browser.mouse("mousePressed", *at(x1, y1), buttons=1, button="left")
    steps = 16
    for i in range(1, steps + 1):
        x = x1 + (x2 - x1) * i // steps
        y = y1 + (y2 - y1) * i // steps
        browser.mouse("mouseMoved", *at(x, y), buttons=1, button="left")
        time.sleep(0.02)
    browser.mouse("mouseReleased", *at(x2, y2), buttons=0, button="left")
    paper = wait_paper(browser, lambda p: p[(x1, y1)] == INK and p[(x2, y2)] == INK,
                       "ink at both ends of the drag")
    ink = [xy for xy, c in paper.items() if c != PAPER]
    expect(all(paper[xy] == INK for xy in ink), "colours other than ink and paper")
    # Every column of the path inked within a pixel of the line, and nothing
    # farther from it than that.
    for x in range(x1, x2 + 1):
        y = y1 + (x - x1) * (y2 - y1) / (x2 - x1)
        expect(any(paper.get((x, round(y) + d)) == INK for d in (-1, 0, 1)),
               "column %d of the drag not inked near y %.1f" % (x, y))
    for x, y in ink:
        on_line = y1 + (x - x1) * (y2 - y1) / (x2 - x1)
        expect(x1 <= x <= x2 and abs(y - on_line) <= 1.5, "ink off the path at (%d, %d)" % (x, y))
    # S saves sketch.png: the page offers it as a download.
    browser.press("s", "KeyS", 83, "s")
    browser.wait_for("[...document.querySelectorAll('#files a')].some(a => a.download == 'sketch.png')",
                     "sketch.png offered for download after S", 10)
    browser.press("c", "KeyC", 67, "c")
    wait_paper(browser, lambda p: all(c == PAPER for c in p.values()), "the paper cleared by C")


@check
def sketch_draws_with_two_fingers_at_their_buffer_pixels(browser, url):
    # --log: the page prints each drawing call, so the positions the program
    # got are read exactly, beside the picture.
    browser.open(url + "sketch.html?--log")
    browser.wait_for("document.getElementById('output').textContent.includes('ready')",
                     "the sketch ready", 20)
    browser.evaluate("window.mouseDowns = 0; document.getElementById('canvas')"
                     ".addEventListener('mousedown', () => { window.mouseDowns++; }); true")
    expect(browser.evaluate("getComputedStyle(document.getElementById('canvas')).touchAction")
           == "none", "the canvas lets the page scroll or zoom under a finger")
    at = lambda x, y: (x * SKETCH_SCALE + 1, y * SKETCH_SCALE + 1)  # noqa: E731
    a, b = [(20, 30), (60, 30)], [(200, 150), (250, 100)]  # each finger's start and end
    browser.touch("touchStart", [(1, *at(*a[0])), (2, *at(*b[0]))])
    time.sleep(0.1)
    steps = 4
    path = []
    for i in range(1, steps + 1):
        pa = (a[0][0] + (a[1][0] - a[0][0]) * i // steps, a[0][1] + (a[1][1] - a[0][1]) * i // steps)
        pb = (b[0][0] + (b[1][0] - b[0][0]) * i // steps, b[0][1] + (b[1][1] - b[0][1]) * i // steps)
        browser.touch("touchMove", [(1, *at(*pa)), (2, *at(*pb))])
        path.append((pa, pb))
        time.sleep(0.1)
    browser.touch("touchEnd", [])
    paper = wait_paper(browser, lambda p: all(p[xy] == INK for xy in a + b),
                       "ink at both ends of both fingers' strokes")
    log = browser.output().split("\n")
    dots = [tuple(int(v) for v in line.split()[1:3]) for line in log if line.startswith("dot ")]
    expect(sorted(dots) == sorted([a[0], b[0]]), "the fingers came down at %r, not %r"
           % (dots, [a[0], b[0]]))
    ends = {tuple(int(v) for v in line.split()[3:5]) for line in log if line.startswith("line ")}
    expect(a[1] in ends and b[1] in ends, "the strokes end at %r, not at %r and %r"
           % (sorted(ends), a[1], b[1]))
    def distance(p, segment):
        (x1, y1), (x2, y2) = segment
        t = max(0, min(1, ((p[0] - x1) * (x2 - x1) + (p[1] - y1) * (y2 - y1)) /
                       ((x2 - x1) ** 2 + (y2 - y1) ** 2)))
        return ((p[0] - x1 - t * (x2 - x1)) ** 2 + (p[1] - y1 - t * (y2 - y1)) ** 2) ** 0.5
    off = [xy for xy, c in paper.items() if c == INK and min(distance(xy, a), distance(xy, b)) > 1.5]
    expect(not off, "ink off the two strokes at %r" % off[:5])
    # A tap: one dot, and the browser's own mouse events held back (SDL's
    # single click from the finger is the only one).
    browser.touch("touchStart", [(3, *at(150, 200))])
    browser.touch("touchEnd", [])
    wait_paper(browser, lambda p: p[(150, 200)] == INK, "ink where the tap was")
    taps = [line for line in browser.output().split("\n") if line.startswith("dot 150 200 ")]
    expect(len(taps) == 1, "the tap drew %d dots" % len(taps))
    expect(browser.evaluate("window.mouseDowns") == 0, "the browser sent its own mouse events "
           "for a tap: %r" % browser.evaluate("window.mouseDowns"))


PADDLE_WIDTH = 80


def paddle_left(shot):
    """The paddle's left edge: the first bright pixel of its middle row."""
    for x in range(shot.width):
        if sum(shot.rgb(x, 445)) > 600:
            return x
    return None


def breakout_at_its_first_frame(browser, url):
    """Breakout's page opened and drawn: a screenshot's maker, the serve
    prompt's band of a shot (darkened while it waits for a serve), the
    paddle's left edge and the band as it waits."""
    browser.open(url + "breakout.html")
    shot = lambda: browser.screenshot(0, 0, 640, 480)  # noqa: E731
    band = lambda s: s.rgb(4, 310)  # noqa: E731
    end = time.monotonic() + 15
    while (first := paddle_left(shot())) is None:
        expect(time.monotonic() < end, "breakout's first frame within 15 s")
        time.sleep(0.1)
    return shot, band, first, band(shot())


@check
def breakout_answers_the_arrows_and_space(browser, url):
    shot, band, first, waiting = breakout_at_its_first_frame(browser, url)
    browser.press("ArrowRight", "ArrowRight", 39, hold=0.4)
    end = time.monotonic() + 10
    while (right := paddle_left(shot())) is None or right <= first:
        expect(time.monotonic() < end, "the paddle moved right by the Right arrow (at %s)" % right)
        time.sleep(0.1)
    browser.press("ArrowLeft", "ArrowLeft", 37, hold=0.2)
    end = time.monotonic() + 10
    while (left := paddle_left(shot())) is None or left >= right:
        expect(time.monotonic() < end, "the paddle moved left by the Left arrow (at %s)" % left)
        time.sleep(0.1)
    expect(band(shot()) == waiting, "the serve prompt went away before Space")
    browser.press(" ", "Space", 32, " ")
    end = time.monotonic() + 10
    while band(shot()) == waiting:
        expect(time.monotonic() < end, "Space served (the prompt's band gone)")
        time.sleep(0.1)


def page_bytes(browser, expression):
    """The bytes of the Uint8Array (or its promise) EXPRESSION gives in the page."""
    text = browser.evaluate("""(async () => {
        const bytes = await (%s);
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        return btoa(text);
    })()""" % expression)
    return base64.b64decode(text)


@check
def a_recording_made_in_the_page_replays_on_the_desktop_to_its_frames(browser, url):
    # Played by keys in the page, recorded (BC_RECORD in the query) and each
    # frame captured there; the recording's download replayed by the desktop
    # build headless, its frames captured and compared, pixel for pixel.
    browser.open(url + "breakout.html?seed=5&BC_RECORD=breakout.replay#BC_CAPTURE=frames")
    offered = "[...document.querySelectorAll('#files a')].find(a => a.download == 'breakout.replay')"
    browser.wait_for("!!" + offered, "the recording offered while the game runs", 15)
    end = time.monotonic() + 15
    while paddle_left(browser.screenshot(0, 0, 640, 480)) is None:
        expect(time.monotonic() < end, "breakout's first frame within 15 s")
        time.sleep(0.1)
    browser.press("ArrowRight", "ArrowRight", 39, hold=0.3)
    browser.press(" ", "Space", 32, " ")
    time.sleep(0.8)
    browser.press("ArrowLeft", "ArrowLeft", 37, hold=0.3)
    # A click while it runs takes the run so far (the download itself held
    # back: the bytes are read from the link).
    fetched = "fetch(link.href).then(r => r.arrayBuffer()).then(b => new Uint8Array(b))"
    running = page_bytes(browser, """(() => { const link = %s;
        link.addEventListener('click', e => e.preventDefault(), { once: true });
        link.click();
        return %s; })()""" % (offered, fetched))
    browser.press("Escape", "Escape", 27)
    status = browser.wait_exit(20)
    expect(status == 0, "exited %d: %r" % (status, browser.output()))
    recording = page_bytes(browser, "(() => { const link = %s; return %s; })()" % (offered, fetched))
    expect(len(running) > 16 and len(recording) > len(running) and recording.startswith(running),
           "the recording while it ran (%d bytes) is not the start of the whole one (%d bytes)"
           % (len(running), len(recording)))
    names = browser.evaluate("FS.readdir('frames').filter(n => n.endsWith('.png')).sort()")
    expect(len(names) >= 30, "the page captured %d frames" % len(names))
    last = browser.screenshot(0, 0, 640, 480)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "breakout.replay")
        with open(path, "wb") as f:
            f.write(recording)
        frames = os.path.join(folder, "frames")
        desktop = subprocess.run(
            [desktop_breakout, "--seed", "5"], cwd=folder,
            env=dict(os.environ, SDL_VIDEODRIVER="offscreen", BC_REPLAY=path, BC_CAPTURE=frames),
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        expect(desktop.returncode == 0 and desktop.stderr == "",
               "the desktop's replay: status %d %s"
               % (desktop.returncode, (desktop.stdout + desktop.stderr).strip()))
        replayed = sorted(n for n in os.listdir(frames) if n.endswith(".png"))
        expect(replayed == names, "the desktop replayed %d frames, the page showed %d"
               % (len(replayed), len(names)))
        # The page's frames as the golden ones of the toolkit's own compare
        # program (the two builds' PNG files differ in their compression).
        golden = os.path.join(folder, "page")
        os.mkdir(golden)
        for name in names:
            with open(os.path.join(golden, name), "wb") as f:
                f.write(page_bytes(browser, "FS.readFile('frames/%s')" % name))
        compared = subprocess.run([desktop_compare, golden, frames], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=60)
        expect(compared.returncode == 0, "the replay's frames against the page's: %s"
               % " / ".join(compared.stdout.strip().split("\n")[:3]))
        with open(os.path.join(frames, names[-1]), "rb") as f:
            differ = last.differences(devtools.read_png(f.read()))
        expect(differ == 0, "the page's canvas: %d pixels differ from the replay's last frame"
               % differ)
    print("       (%d frames, a recording of %d bytes)" % (len(names), len(recording)))


# The circle lab: the demo's octant of radius 24 around (4, 4) in 8 x 8
# pixels; "step" at the panel's fixed place (400 + 8, the seventh row).
LAB_ZOOM, LAB_CENTRE, LAB_STEP_BUTTON, NEXT = 8, (4, 4), (438, 174), (38, 139, 210)


def demo_octant(radius):
    """PlotOctant's pixels, in its order, as offsets from the centre."""
    pixels, x, y = [], 0, radius
    while True:
        pixels.append((x, y))
        x += 1
        if math.sqrt(x * x + y * y) > radius:
            y -= 1
        if x > y:
            return pixels


@check
def circle_lab_steps_through_the_octant(browser, url):
    if not os.path.exists(os.path.join(pages, "circle-lab.html")):
        return  # built without Dear ImGui
    browser.open(url + "circle-lab.html")
    octant = demo_octant(24)

    def colour(i):
        x, y = octant[i]
        shot = browser.screenshot(0, 0, 400, 480)
        return shot.rgb((LAB_CENTRE[0] + x) * LAB_ZOOM + 4, (LAB_CENTRE[1] + y) * LAB_ZOOM + 4)

    end = time.monotonic() + 20
    while colour(0) != NEXT:
        if time.monotonic() > end:
            raise devtools.Timeout("the octant's first pixel in blue within 20 s")
        time.sleep(0.1)
    for _ in range(3):
        browser.mouse("mouseMoved", *LAB_STEP_BUTTON)
        time.sleep(0.1)
        browser.mouse("mousePressed", *LAB_STEP_BUTTON, buttons=1, button="left")
        time.sleep(0.1)
        browser.mouse("mouseReleased", *LAB_STEP_BUTTON, buttons=0, button="left")
        time.sleep(0.1)
    end = time.monotonic() + 10
    while colour(3) != NEXT:
        if time.monotonic() > end:
            raise devtools.Timeout("three steps taken within 10 s")
        time.sleep(0.1)
    expect(all(colour(i) == INK for i in range(3)), "the three stepped pixels are not in ink")


@check
def breakout_follows_a_finger_and_a_tap_serves(browser, url):
    shot, band, _, waiting = breakout_at_its_first_frame(browser, url)
    # The paddle's centre goes under the finger, wherever it moves.
    for x in (150, 450):
        browser.touch("touchStart" if x == 150 else "touchMove", [(1, x, 420)])
        end = time.monotonic() + 10
        while (left := paddle_left(shot())) is None or abs(left + PADDLE_WIDTH // 2 - x) > 1:
            expect(time.monotonic() < end, "the paddle's centre under the finger at %d (its "
                   "left edge at %s)" % (x, left))
            time.sleep(0.1)
    expect(band(shot()) == waiting, "a finger served as it came down")
    browser.touch("touchEnd", [])
    time.sleep(0.3)
    expect(band(shot()) == waiting, "a drag served")
    browser.touch("touchStart", [(2, 300, 200)])
    browser.touch("touchEnd", [])
    end = time.monotonic() + 10
    while band(shot()) == waiting:
        expect(time.monotonic() < end, "a tap served (the prompt's band gone)")
        time.sleep(0.1)


@check
def sprites_runs_with_its_sheet(browser, url):
    browser.open(url + "sprites.html")
    browser.wait_for("/^fps /m.test(document.getElementById('output').textContent)",
                     "sprites' first frame-rate line", 20)
    expect("(exited" not in browser.title(), "sprites ended: %s" % browser.output())
    # The sheet is a file the program reads, not one it writes: no download.
    offered = browser.evaluate("[...document.querySelectorAll('#files a')].map(a => a.download)")
    expect(offered == [], "sprites offers downloads of files it only reads: %r" % offered)


@check
def tiles_loads_its_level_walks_the_box_by_touch_and_the_pillar_stops_it(browser, url):
    # The level, its TSX and PNG and the box's sheet fetched by the page. A
    # finger held at (200, 387) walks the box's middle there (the view at
    # the level's start: the world's point is the screen's); the reset
    # button, tapped, puts it back; Right walks it into the first pillar, as
    # on the desktop.
    browser.open(url + "tiles.html?log&level.tmx")
    browser.wait_for("/^ready$/m.test(document.getElementById('output').textContent)",
                     "tiles' ready line", 20)
    browser.touch("touchStart", [(1, 200.5, 387.5)])
    end = time.monotonic() + 15
    # The finger on the page's pixel is on the buffer's: the box's corner
    # stops at exactly (194, 380).
    while not any((int(x), int(y)) == (194, 380)
                  for x, y in re.findall(r"^stopped at (-?\d+),(-?\d+)$", browser.output(), re.M)):
        expect(time.monotonic() < end, "the box walked to the finger: %r" % browser.output())
        time.sleep(0.1)
    browser.touch("touchEnd", [])
    browser.touch("touchStart", [(2, 592.5, 20.5)])
    browser.touch("touchEnd", [])
    browser.wait_for("/^reset$/m.test(document.getElementById('output').textContent)",
                     "tiles' reset line after a tap on its button", 10)
    end = time.monotonic() + 15
    while "blocked right at 276,380" not in browser.output():
        expect(time.monotonic() < end, "the pillar stopped the box: %r" % browser.output())
        browser.press("ArrowRight", "ArrowRight", 39, hold=0.5)
    expect("(exited" not in browser.title(), "tiles ended: %s" % browser.output())


@check
def a_failure_line_shows_in_the_page(browser, url):
    # A driver SDL does not have, through the page's environment.
    browser.open(url + "demo.html#SDL_VIDEODRIVER=bogus")
    status = browser.wait_exit(20)
    expect(status == 1, "exited %d" % status)
    out = browser.output()
    expect(out.startswith("Error in CSDL::Init : "), "the output: %r" % out)


@check
def a_missing_file_named_in_the_query_is_the_programs_own_error(browser, url):
    browser.open(url + "sprites.html?nosuch.png")
    status = browser.wait_exit(20)
    expect(status == 1, "exited %d: %r" % (status, browser.output()))
    expect(browser.title() == "Sprites (exited 1)", "title: %r" % browser.title())
    out = browser.output()
    expect(out == "sprites: cannot load nosuch.png: missing (no such file)\n",
           "the output: %r" % out)


@check
def breakout_watch_under_virtual_time_finishes_and_shows_the_game(browser, url):
    # The README's command, on the page that paces itself with FrameClock:
    # the browser's clock stands still while the page's code runs, so any
    # spin on the clock would never end.
    profile = tempfile.mkdtemp(prefix="bc-virtual-time-")
    try:
        picture = os.path.join(profile, "page.png")
        command = [devtools.CHROMIUM, "--headless", "--window-size=700,700",
                   "--virtual-time-budget=20000", "--screenshot=" + picture,
                   "--user-data-dir=" + os.path.join(profile, "profile"),
                   "--enable-unsafe-swiftshader", url + "breakout.html?watch"]
        if os.geteuid() == 0:
            command.insert(2, "--no-sandbox")
        start = time.monotonic()
        try:
            subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        except subprocess.TimeoutExpired:
            raise AssertionError("the screenshot did not finish within 120 s") from None
        took = time.monotonic() - start
        expect(os.path.exists(picture), "no screenshot written")
        with open(picture, "rb") as f:
            shot = devtools.read_png(f.read())
        expect(paddle_left(shot) is not None, "no paddle in the picture")
        colours = {shot.rgb(x, y) for y in range(0, 300, 10) for x in range(0, 640, 10)}
        expect(len(colours) >= 4, "the picture has %d colours, not the game's bricks" % len(colours))
        print("       (the virtual-time screenshot took %.1f s)" % took)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def consumer_page(browser):
    """The consumer's page, from its own folder and server."""
    with open(consumer_picture, "rb") as f:
        want = devtools.read_png(f.read())
    server = devtools.Server(consumer)
    try:
        browser.open(server.url + "consumer.html")
        status = browser.wait_exit(30)
        expect(status == 0, "exited %d: %r" % (status, browser.output()))
        expect(browser.title() == "Consumer (exited 0)", "title: %r" % browser.title())
        got = browser.screenshot(0, 0, want.width, want.height)
        wrong = got.differences(want)
        expect(wrong == 0, "%d pixels differ from the desktop consumer's" % wrong)
        # The page's file, with a space and a non-ASCII letter in its name,
        # fetched into the program's folder.
        text = browser.evaluate("new TextDecoder().decode(FS.readFile('files/level one \u00e9.txt'))")
        expect(text == "level one\n", "the fetched file holds %r" % text)
    finally:
        server.close()


@check
def the_query_string_is_the_command_line(browser, url):
    # What the page's script makes of each query, as the program gets it
    # (the table the node test of the script reads too).
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "query_cases.json")) as table:
        cases = [(case["query"], case["arguments"]) for case in json.load(table)]
    wrong = []
    for query, want in cases:
        browser.open(url + "demo.html" + ("?" + query if query else ""))
        got = browser.evaluate("Module.arguments")
        if got != want:
            wrong.append("?%s gave %r, not %r" % (query, got, want))
    expect(not wrong, "; ".join(wrong))
    # The toolkit's variables reach the program's environment, decoded.
    browser.open(url + "demo.html?BC_X=a%20b&x&BC_Y")
    got = browser.wait_for("typeof ENV === 'object' && ENV.BC_X !== undefined && "
                           "[ENV.BC_X, ENV.BC_Y]", "the query's variables in the environment", 10)
    expect(got == ["a b", ""], "?BC_X=a%%20b&x&BC_Y gave the environment %r" % got)


def main():
    if consumer is not None:
        checks.append(lambda browser, url: consumer_page(browser))
        checks[-1].__name__ = "the_consumer_from_its_own_folder_draws_the_desktop_picture"
    server = devtools.Server(pages)
    passed = failed = 0
    try:
        with devtools.Browser() as browser:
            for function in checks:
                start = time.monotonic()
                try:
                    function(browser, server.url)
                    passed += 1
                    print("ok     %s (%.1f s)" % (function.__name__, time.monotonic() - start))
                except Exception as error:  # one line each, then go on
                    failed += 1
                    print("FAILED %s: %s" % (function.__name__, error))
                    if not isinstance(error, (AssertionError, devtools.Timeout)):
                        traceback.print_exc()
                sys.stdout.flush()
    finally:
        server.close()
    print("web: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
