"""The browser build's figures, in headless Chromium through the DevTools
client of the browser tests: each page's time to its first frame, a
Present's main-thread time (bench/web_present.cpp) with SDL's WebGL renderer
and with its software renderer, breakout's frames a second while it plays by
itself, each page's main-thread busy time (DevTools' Performance.getMetrics,
TaskDuration over wall time, and per frame shown) beside breakout's frame
alone (its --autoplay run, unpaced: the drawing and present of each frame and
nothing else), each page's .wasm and .js sizes, raw and gzipped, and the drawing
loops in wasm (-msimd128) under node against the native build's plain loops
(BC_BLEND=plain, BC_ROW_FILL=baseline: no AVX).

usage: web_bench.py PAGES WASM_LOOPS NATIVE_LOOPS [DOC [CONSUMER]]
  WASM_LOOPS, NATIVE_LOOPS  bench/loops_bench.cpp built for node (.js) and natively
  CONSUMER                  the package test's consumer built for the browser
                            from its own folder (scripts/web --prefix): its
                            page's first frame and size too
Prints the figures; with DOC, writes them between DOC's "<!-- web -->" and
"<!-- /web -->" lines. Ends with status 1 and one line for each missed target."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import devtools  # noqa: E402
import page_weights  # noqa: E402

PAGES = ("demo", "sketch", "sprites", "breakout")
ROUNDS = 5

# Counts what reaches the canvas, from the page's first script on: WebGL
# draws (SDL's accelerated renderer) and 2D-canvas puts (its software one),
# one frame for each animation frame in which any happened.
PROBE = """
(() => {
  const probe = window.bcProbe = { first: null, frames: [] };
  let drawn = false;
  function note() {
    if (probe.first === null) probe.first = performance.now();
    drawn = true;
  }
  for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!type) continue;
    for (const name of ['drawArrays', 'drawElements']) {
      const call = type.prototype[name];
      type.prototype[name] = function () { note(); return call.apply(this, arguments); };
    }
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    note();
    return put.apply(this, arguments);
  };
  function tick(now) {
    if (drawn) probe.frames.push(now);
    drawn = false;
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();
"""


def first_frame(browser, url):
    """Milliseconds from the navigation's start to the first frame drawn, and
    from the load event to it."""
    browser.open(url)
    first = browser.wait_for("window.bcProbe && window.bcProbe.first", "a first frame", 30)
    load = browser.evaluate("performance.getEntriesByType('navigation')[0].loadEventEnd")
    return first, first - load


def present_times(browser, url):
    browser.open(url)
    browser.wait_exit(60)
    line = [l for l in browser.output().splitlines() if l.startswith("present ")]
    if not line:
        raise RuntimeError("no present line: %r" % browser.output())
    words = line[0].split()
    return float(words[1]), float(words[2]), words[-1]


def breakout_fps(browser, url, fragment="", seconds=5.0):
    browser.open(url + "breakout.html?watch" + fragment)
    browser.wait_for("window.bcProbe && window.bcProbe.frames.length > 30", "breakout's frames", 30)
    start = browser.evaluate("performance.now()")
    time.sleep(seconds)
    frames = browser.evaluate("window.bcProbe.frames.filter(t => t > %f).length" % start)
    end = browser.evaluate("performance.now()")
    return frames * 1000.0 / (end - start)


def metrics(browser):
    values = browser.call("Performance.getMetrics")["metrics"]
    return {m["name"]: m["value"] for m in values}


def busy(browser, url, seconds=4.0):
    """The page's main-thread busy share of wall time, and its busy
    milliseconds per frame shown, over SECONDS once it runs."""
    browser.open(url)
    browser.wait_for("window.bcProbe && window.bcProbe.frames.length > 30", "the page's frames", 30)
    browser.call("Performance.enable")
    before, start = metrics(browser), browser.evaluate("performance.now()")
    time.sleep(seconds)
    after = metrics(browser)
    frames = browser.evaluate("window.bcProbe.frames.filter(t => t > %f).length" % start)
    browser.call("Performance.disable")
    task = after["TaskDuration"] - before["TaskDuration"]
    wall = after["Timestamp"] - before["Timestamp"]
    return task / wall, task * 1000 / max(frames, 1), frames / wall


def breakout_alone(browser, url, frames=600):
    """Milliseconds of main-thread time per frame of breakout --autoplay,
    which draws and presents as fast as it can: a frame's work alone."""
    browser.open("about:blank")
    browser.call("Performance.enable")
    before = metrics(browser)
    browser.open(url + "breakout.html?seed=7&autoplay=%d" % frames)
    status = browser.wait_exit(120)
    after = metrics(browser)
    browser.call("Performance.disable")
    if status != 0:
        raise RuntimeError("breakout --autoplay exited %d: %s" % (status, browser.output()))
    return (after["TaskDuration"] - before["TaskDuration"]) * 1000 / frames


def sizes(pages, names=PAGES):
    return [(page,) + page_weights.weigh(pages, page) for page in names]


def loops(command, env):
    """Each case's nanoseconds a call, by bench/loops_bench.cpp."""
    out = subprocess.run(command, env=dict(os.environ, **env), stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=600, check=True).stdout
    return dict((line.rsplit(" ", 1)[0], float(line.rsplit(" ", 1)[1]))
                for line in out.splitlines() if line.strip())


def main():
    pages, wasm_loops, native_loops = sys.argv[1:4]
    doc = sys.argv[4] if len(sys.argv) > 4 else None
    consumer = sys.argv[5] if len(sys.argv) > 5 else None
    wasm = loops(["/usr/bin/node", "--no-experimental-fetch", wasm_loops], {})
    native = loops([native_loops], {"BC_BLEND": "plain", "BC_ROW_FILL": "baseline"})
    server = devtools.Server(pages)
    misses = []
    try:
        with devtools.Browser() as browser:
            browser.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            firsts = {page: [first_frame(browser, server.url + page + ".html" +
                                         ("?sheet.png" if page == "sprites" else ""))
                             for _ in range(ROUNDS)] for page in PAGES}
            presents = {}
            for name, fragment in (("WebGL (SDL's default here)", ""),
                                   ("software (SDL_RENDER_DRIVER=software)",
                                    "&SDL_RENDER_DRIVER=software")):
                runs = [present_times(browser, server.url + "present.html#SDL_EMSCRIPTEN_ASYNCIFY=0" +
                                      fragment) for _ in range(3)]
                presents[name] = (min(r[0] for r in runs), min(r[1] for r in runs), runs[0][2])
            if consumer:
                consumer_server = devtools.Server(consumer)
                try:
                    firsts["consumer"] = [first_frame(browser, consumer_server.url + "consumer.html")
                                          for _ in range(ROUNDS)]
                finally:
                    consumer_server.close()
            fps = [breakout_fps(browser, server.url) for _ in range(3)]
            # Interleaved rounds, the best of each: the machine may be shared.
            busy_pages = (("demo", "demo.html"), ("sketch", "sketch.html"),
                          ("sprites", "sprites.html?sheet.png"), ("breakout `?watch`", "breakout.html?watch"))
            busy_runs = {name: [] for name, _ in busy_pages}
            alone_runs = []
            for _ in range(3):
                for name, page in busy_pages:
                    busy_runs[name].append(busy(browser, server.url + page))
                alone_runs.append(breakout_alone(browser, server.url))
            fps_software = breakout_fps(browser, server.url, "#SDL_RENDER_DRIVER=software")
    finally:
        server.close()
    size_rows = sizes(pages)
    if consumer:
        size_rows += sizes(consumer, ("consumer",))
    browser_version = os.popen(devtools.CHROMIUM + " --version 2>/dev/null").read().strip()
    model = "this machine"
    try:
        with open("/proc/cpuinfo") as f:
            model = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
        model += " (%d cores)" % os.cpu_count()
    except (OSError, StopIteration):
        pass

    lines = ["", "Headless %s on %s (software WebGL through SwiftShader), the pages of "
             "`scripts/web` served on 127.0.0.1; `bench/web_bench.py`, median of %d loads."
             % (browser_version or "Chromium", model, ROUNDS), "",
             "| page | first frame after navigation start | after the load event | .wasm + .js | gzipped |",
             "| --- | --- | --- | --- | --- |"]
    for page, raw, packed in size_rows:
        start = statistics.median(f[0] for f in firsts[page])
        after_load = statistics.median(f[1] for f in firsts[page])
        label = "consumer (a project of its own, on `scripts/web --prefix`)" if page == "consumer" else page
        lines.append("| %s | %.0f ms | %.0f ms | %.0f KiB | %.0f KiB |"
                     % (label, start, after_load, raw / 1024, packed / 1024))
        if after_load > 1000:
            misses.append("%s: first frame %.0f ms after load, target ≤ 1000 ms" % (page, after_load))
    # What the pages weigh against their targets, and the libraries in each.
    lines += ["", "| page | .wasm + .js gzipped | target | holds | the libraries of its own it carries |",
              "| --- | --- | --- | --- | --- |"]
    for page in PAGES + ("game",):
        packed = page_weights.weigh(pages, page)[1]
        target = page_weights.TARGETS.get(page)
        holds = "" if target is None else "yes" if packed <= target else "**no**"
        lines.append("| %s | %d bytes | %s | %s | %s |"
                     % (page, packed, "≤ %d bytes" % target if target else "", holds,
                        ", ".join(page_weights.carried(pages, page)) or "none"))
        if target is not None and packed > target:
            misses.append("%s's page: %d bytes gzipped, target ≤ %d" % (page, packed, target))
    lines += ["", "| measure | figure | target | holds |", "| --- | --- | --- | --- |"]
    for name, (median, p90, renderer) in presents.items():
        holds = "yes" if median <= 1.5 else "**no**"
        lines.append("| `Present` main-thread time, %s renderer `%s`: median, 90th percentile | "
                     "%.2f ms, %.2f ms | ≤ 1.5 ms | %s |" % (name, renderer, median, p90, holds))
    best = min(presents.values())[0]
    if best > 1.5:
        misses.append("Present: %.2f ms at best, target ≤ 1.5 ms" % best)
    fps_median = statistics.median(fps)
    lines.append("| breakout `?watch`: frames a second shown (WebGL) | %.1f | 60 | %s |"
                 % (fps_median, "yes" if fps_median >= 58 else "**no**"))
    lines.append("| breakout `?watch`: frames a second shown (software renderer) | %.1f | | |"
                 % fps_software)
    if fps_median < 58:
        misses.append("breakout: %.1f frames a second, target 60" % fps_median)
    # A frame of breakout alone, without FrameClock's wait: what showing a
    # frame costs the page (the demo's busy time a frame: a Present, the
    # browser showing it and an SDL_Delay, which never spun) plus breakout's
    # own drawing (its unpaced --autoplay frame less a Present alone).
    autoplay = min(alone_runs)
    shown = min(r[1] for r in busy_runs["demo"])
    present_alone = presents["WebGL (SDL's default here)"][0]
    alone = shown + max(autoplay - present_alone, 0)
    lines += ["", "Main-thread busy time, from DevTools' `Performance.getMetrics` (TaskDuration over "
              "wall time, 4 s of each page once it runs; best of 3 interleaved rounds). Breakout's "
              "frame alone, without `FrameClock`'s wait, is the cost of showing a frame (the demo's "
              "busy time a frame: a `Present`, the browser showing it and an `SDL_Delay`, %.2f ms) "
              "plus breakout's drawing (its unpaced `--autoplay` frame, %.2f ms, less a `Present` "
              "alone, %.2f ms): %.2f ms. A page paced by `FrameClock` (breakout `?watch`) must be "
              "busy at most that plus 1 ms a frame:" % (shown, autoplay, present_alone, alone), "",
              "| page | busy share of wall time | busy per frame shown | frames a second | target | holds |",
              "| --- | --- | --- | --- | --- | --- |"]
    for name, runs in busy_runs.items():
        share, per_frame, rate = min(runs, key=lambda r: r[1])
        target = holds = ""
        if "watch" in name:
            target = "≤ %.2f ms" % (alone + 1)
            holds = "yes" if per_frame <= alone + 1 else "**no**"
            if per_frame > alone + 1:
                misses.append("breakout ?watch: %.2f ms busy a frame, target ≤ %.2f ms"
                              % (per_frame, alone + 1))
        lines.append("| %s | %.2f | %.2f ms | %.1f | %s | %s |"
                     % (name, share, per_frame, rate, target, holds))
    lines += ["", "The drawing loops (`bench/loops_bench.cpp`, best of 15 rounds of 20 ms), in wasm "
              "with `-msimd128 -mbulk-memory` under node %s against the native Release build's "
              "plain loops (`BC_BLEND=plain BC_ROW_FILL=baseline`); target ≤ 1.5×:"
              % subprocess.run(["/usr/bin/node", "--version"], capture_output=True,
                               text=True).stdout.strip(), "",
              "| case | wasm | native plain | wasm / native | holds |", "| --- | --- | --- | --- | --- |"]
    for case, wasm_ns in wasm.items():
        ratio = wasm_ns / native[case]
        holds = "yes" if ratio <= 1.5 else "**no**"
        if ratio > 1.5:
            misses.append("wasm %s: %.2f× the native plain loop, target ≤ 1.5×" % (case, ratio))
        lines.append("| %s | %.0f ns | %.0f ns | %.2f | %s |" % (case, wasm_ns, native[case], ratio, holds))
    lines.append("")
    text = "\n".join(lines)
    print(text)
    if doc:
        with open(doc) as f:
            old = f.read()
        start, end = old.index("<!-- web -->"), old.index("<!-- /web -->")
        with open(doc, "w") as f:
            f.write(old[:start + len("<!-- web -->")] + "\n" + text + old[end:])
    for miss in misses:
        print("missed: " + miss, file=sys.stderr)
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
