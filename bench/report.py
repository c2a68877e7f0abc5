#!/usr/bin/env python3
"""Turns the benchmark runs into docs/PERFORMANCE.md's results and its chart.

usage: report.py [--frames=FRAMES.json] [--audio=AUDIO.json] [--replay=REPLAY.json]
                 [--recording=RECORDING.json] TOOLKIT.json SWEEP.json PROCESS.json PERFORMANCE.md
                 CHART.png SWEEP.png [MORE.json...]

Exits with status 1, after one line on standard error for each, when a
target is missed.

TOOLKIT.json and SWEEP.json are Google Benchmark's JSON output of
toolkit_bench and sweep_bench (with interleaved repetitions: every ratio is
taken between the best rounds of ours and of its peer, from the same run);
PROCESS.json is process_bench's output (with breakout's rows when it ran), FRAMES.json frame_bench's,
AUDIO.json audio_bench's, REPLAY.json replay_bench's, RECORDING.json recording_size's; each
MORE.json (text_bench's, blit_bench's, region_bench's, rotate_bench's, curves_bench's, font_bench's, triangles_bench's, imgui_bench's, game_bench's, offset_bench's) adds its cases to TOOLKIT.json's. The results go
between the <!-- results --> and <!-- /results --> lines of PERFORMANCE.md;
the chart is drawn by gnuplot.
"""
import json
import os
import platform
import subprocess
import sys
import tempfile

# (group/case, peer, target ratio or None, what the target means)
TARGETS = [
    ("Clear/640x480", "memset", 1.05, "≤ 1.05× memset"),
    ("Clear/640x480", "fill_n", None, ""),
    ("FillRect/640x480", "best", 1.00, "≤ 1.0× the faster peer"),
    ("FillRect/100x100", "best", 1.00, "≤ 1.0× the faster peer"),
    ("FillRect/8x8", "best", 1.00, "≤ 1.0× the faster peer"),
    ("FillRect/1x480", "best", 1.00, "≤ 1.0× the faster peer"),
    ("DrawLine/horizontal", "SDL", 1.00, "≤ 1.0× SDL"),
    ("DrawLine/vertical", "SDL", 1.00, "≤ 1.0× SDL"),
    ("DrawLine/diagonal", "SDL", 1.00, "≤ 1.0× SDL"),
    ("DrawLine/shallow", "SDL", None, ""),
    ("DrawLine/steep", "SDL", None, ""),
    ("DrawLine/random", "SDL", 0.60, "≤ 0.6× SDL"),
    ("DrawLine/far", "SDL", None, ""),
    ("DrawRect/random", "SDL", 0.60, "≤ 0.6× SDL"),
    ("FillCircle/r200", "rows", 1.10, "≤ 1.1× FillRect of the same rows"),
    ("FillCircle/r200", "rect", 1.20, "≤ 1.2× one FillRect of as many pixels"),
    ("FillCircle/r200", "SDL2_gfx", 1.00, "ahead of SDL2_gfx's filled circle"),
    ("DrawCircle/r100", "midpoint", 0.80, "≤ 0.8× a plain midpoint loop"),
    ("DrawCircle/r100", "SDL2_gfx", 1.00, "ahead of SDL2_gfx's circle"),
    ("FillTriangle/quarter", "rows", 1.10, "≤ 1.1× FillRect of the same rows"),
    ("FillTriangle/half", "rect", 1.20, "≤ 1.2× one FillRect of as many pixels"),
    ("FillTriangle/random", "SDL", 1.00, "ahead of SDL_RenderGeometry"),
    ("DrawCircle/far", "on-screen", 1.20, "≤ 1.2× an on-screen circle of as many pixels"),
    ("DrawCircle/far", "same-pixels-as-line", 1.20, "≤ 1.2× DrawLine over the very same pixels"),
    ("FillCircle/far", "rows", 1.20, "≤ 1.2× FillRect of the same rows"),
    ("FillTriangle/far", "on-screen", 1.20, "≤ 1.2× an on-screen triangle of as many pixels"),
    ("Present/640x480", "SDL", 1.02, "≤ 1.02× direct SDL calls"),
    ("Present/640x480", "SDL-16-byte-aligned", None, "(the upload from a 16-byte-aligned buffer)"),
    ("Text/640x480", "Clear", 4.00, "≤ 4× Clear of the same canvas"),
    ("Text/640x480", "SDL2_gfx", 0.10, "≤ 0.1× SDL2_gfx's stringRGBA"),
    ("Text/640x480-background", "transparent", 1.50, "≤ 1.5× the same text without a background"),
    ("Font/640x480-16px", "SDL2_ttf", 0.50, "≤ 0.5× SDL2_ttf's TTF_RenderUTF8_Blended and its blit"),
    ("Blit/copy-640x480", "memcpy", 1.05, "≤ 1.05× memcpy of the same rows"),
    ("Blit/copy-64x64-sprites", "memcpy", 1.05, "≤ 1.05× memcpy of the same rows"),
    ("Blit/blend-640x480", "pixman", 0.90, "≤ 0.9× pixman OVER (premultiplied)"),
    ("Blit/blend-640x480", "SDL", 0.60, "≤ 0.6× SDL_BlitSurface BLEND"),
    ("Blit/blend-64x64-sprites", "pixman", 0.90, "≤ 0.9× pixman OVER (premultiplied)"),
    ("Blit/blend-64x64-sprites", "SDL", 0.60, "≤ 0.6× SDL_BlitSurface BLEND"),
    ("Blit/mask-640x480", "SDL-colour-key", 1.00, "≤ 1.0× SDL's colour-key blit"),
    ("Blit/x3-320x240", "SDL_BlitScaled", 1.00, "≤ 1.0× SDL_BlitScaled"),
    ("BlitRotated/256x256-30deg-x1.5", "rotozoomSurface", 0.50, "≤ 0.5× SDL2_gfx rotozoomSurface (and its blit)"),
    ("BlitRotated/256x256-30deg-x1.5", "SDL_RenderCopyEx", 0.50, "≤ 0.5× SDL's software SDL_RenderCopyEx"),
    ("BlitRotated/256x256-30deg-x1.5-smooth", "rotozoomSurface", 0.50, "≤ 0.5× rotozoomSurface smooth (and its blit)"),
    ("BlitRotated/per-covered-pixel", "Blit", 3.00, "≤ 3× a Blend Blit of as many pixels"),
    ("FillRect/translucent-640x480", "blend-blit", 1.00, "≤ 1.0× the same Blend blit"),
    ("Image/FillRect", "screen", 1.02, "≤ 1.02× the same call on the screen"),
    ("Image/DrawLine", "screen", 1.02, "≤ 1.02× the same call on the screen"),
    ("Image/DrawRect", "screen", 1.02, "≤ 1.02× the same call on the screen"),
    ("Image/DrawCircle", "screen", 1.02, "≤ 1.02× the same call on the screen"),
    ("Image/FillCircle", "screen", 1.02, "≤ 1.02× the same call on the screen"),
    ("Image/FillTriangle", "screen", 1.02, "≤ 1.02× the same call on the screen"),
    ("Image/SetPixel", "screen", None, "(against the unchecked Screen::SetPixel)"),
    ("FillPolygon/16-gon", "fan", 1.15, "≤ 1.15× its fan of FillTriangles"),
    ("FillPolygon/16-gon", "SDL2_gfx", 0.30, "≤ 0.3× SDL2_gfx's filledPolygonRGBA"),
    ("FloodFill/640x480", "two-Clears", 2.00, "≤ 2× two Clears of the canvas"),
    ("FloodFill/maze", "OpenCV", 1.00, "at or ahead of OpenCV's floodFill, per filled pixel"),
    ("Offset/SetPixel", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("Offset/FillRect16x16", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("Offset/DrawLine100", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("Offset/FillCircle20", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("Offset/FillTriangle", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("Offset/DrawText12", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("Offset/Blit32x32", "shifted", 1.01, "≤ 1.01× the hand-shifted call"),
    ("FillEllipse/200x120", "rows", 1.10, "≤ 1.1× FillRect of its own rows"),
    ("FillEllipse/200x120", "SDL2_gfx", 0.30, "≤ 0.3× SDL2_gfx's filledEllipseRGBA"),
    ("DrawThickLine/random-500", "SDL2_gfx", 0.30, "≤ 0.3× SDL2_gfx's thickLineRGBA"),
    ("DrawLineAA/random-500", "SDL2_gfx", 0.30, "≤ 0.3× SDL2_gfx's aalineRGBA"),
    ("TileMap/copy-640x480-16px", "by-hand", 1.15, "≤ 1.15× the same 1,200 Blits by hand"),
    ("TileMap/blend-640x480-16px", "by-hand", 1.15, "≤ 1.15× the same 1,200 Blits by hand"),
    ("TileMap/load-256x256-4-zlib", "inflate", None, "(zlib's share: the four layers inflated alone)"),
    ("Triangles/shaded-640x480", "SDL", 1.00, "≤ 1.0× SDL_RenderGeometry (software)"),
    ("Triangles/textured-640x480", "SDL", 1.00, "≤ 1.0× SDL_RenderGeometry (software)"),
    ("Triangles/quad-256x256", "blit", 1.50, "≤ 1.5× a tinted Blend Blit of the same pixels"),
    ("Triangles/flat-half", "rows", 1.20, "≤ 1.2× FillRect of FillTriangle's rows"),
    ("Triangles/flat-half", "FillTriangle", 1.20, "≤ 1.2× the integer FillTriangle itself"),
    ("Triangles/flat-half-off-grid", "rows", 1.20, "≤ 1.2× FillRect of FillTriangle's rows (corners off the grid)"),
    ("ImGui/demo-640x480", "SDL", 1.00, "≤ 1.0× the same draw data through SDL_RenderGeometry"),
    ("Overlaps/10000-circle-rect", "float", None, "(against the plain float test)"),
    ("SpritesOverlap/64x64", "copy-blit", 2.00, "≤ 2× a 64 × 64 copy Blit"),
]

# Peers a benchmark may be built without (its row then says so).
OPTIONAL_PEERS = {("FloodFill/maze", "OpenCV"): "libopencv-dev",
                  ("Font/640x480-16px", "SDL2_ttf"): "libsdl2-ttf-dev"}


def best_rounds(path):
    """Each case's best round ("min", which the benchmarks add), or its
    median where a run has no such statistic."""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        kind = b.get("aggregate_name")
        if kind == "min" or (kind == "median" and b["run_name"] not in out):
            out[b["run_name"]] = b
    return data.get("context", {}), out


def ns(bench):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[bench.get("time_unit", "ns")]
    return bench["real_time"] * scale


def fmt_ns(value):
    if value >= 1e6:
        return f"{value / 1e6:.2f} ms"
    if value >= 1e3:
        return f"{value / 1e3:.1f} µs"
    return f"{value:.1f} ns"


SWEEP_SIZES = ["16x16", "64x64", "100x100", "320x240", "640x480", "641x481", "1280x720", "1920x1080",
               "3840x2160", "7680x4320", "1x100000", "100000x1"]


def sweep(path, chart, misses):
    """The per-size table and the ns-per-pixel chart; misses are appended."""
    context, runs = best_rounds(path)
    rows = ["| size | Clear / memset | FillRect / best peer | half FillRect / best peer | "
            "Present / SDL | Clear ns/px |", "| --- | --- | --- | --- | --- | --- |"]

    def best(what, size):
        return min((ns(runs[f"Sweep/{what}/{size}/{p}"]), p) for p in ("pixman", "SDL"))

    def cell(ratio, target, label):
        holds = ratio <= target
        if not holds:
            misses.append(f"{label}: {ratio:.2f}, target ≤ {target}×")
        return f"{ratio:.2f}" + ("" if holds else " **no**")

    points = []
    for size in SWEEP_SIZES:
        w, h = (int(v) for v in size.split("x"))
        pixels = w * h
        clear, memset = ns(runs[f"Sweep/Clear/{size}/ours"]), ns(runs[f"Sweep/Clear/{size}/memset"])
        c = cell(clear / memset, 1.05, f"Clear {size} vs memset")
        cells = [c]
        for what in ("FillRect", "FillRect-half"):
            ours = ns(runs[f"Sweep/{what}/{size}/ours"])
            peer_ns, peer = best(what, size)
            cells.append(cell(ours / peer_ns, 1.00, f"{what} {size} vs {peer}") + f" ({peer})")
        present = runs.get(f"Sweep/Present/{size}/ours")
        direct = runs.get(f"Sweep/Present/{size}/SDL")
        if present and direct and not present.get("error_occurred") and not direct.get("error_occurred"):
            cells.append(cell(ns(present) / ns(direct), 1.02, f"Present {size} vs SDL"))
        else:
            cells.append("(no texture this size)")
        rows.append(f"| {size} | " + " | ".join(cells) + f" | {clear / pixels:.3f} |")
        if w > 1 and h > 1:
            fill_peer = {p: ns(runs[f"Sweep/FillRect/{size}/{p}"]) / pixels for p in ("pixman", "SDL")}
            points.append((pixels * 4, clear / pixels, memset / pixels,
                           ns(runs[f"Sweep/FillRect/{size}/ours"]) / pixels, fill_peer["pixman"],
                           fill_peer["SDL"]))

    caches = [(c["level"], c["size"]) for c in context.get("caches", []) if c.get("type") != "Instruction"]
    marks = "\n".join(
        f'set arrow from {size},graph 0 to {size},graph 1 nohead dt 2 lc rgb "#888888"\n'
        f'set label "L{level} {size // 1024} KiB" at {size},graph 0.95 rotate by 90 right tc rgb "#666666"'
        for level, size in caches)
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as data:
        for p in sorted(points):
            data.write(" ".join(f"{v:.6g}" for v in p) + "\n")
    script = f"""
set terminal pngcairo size 1000,560 font "sans,10" noenhanced
set output "{chart}"
set title "nanoseconds per pixel against the buffer's size (whole-screen fills)"
set logscale x 2
set xlabel "buffer size (bytes)"
set format x "%.0s%cB"
set ylabel "ns per pixel"
set grid
set key top left
{marks}
plot "{data.name}" using 1:2 with linespoints lw 2 title "Screen::Clear", \\
     "{data.name}" using 1:3 with linespoints title "memset", \\
     "{data.name}" using 1:4 with linespoints lw 2 title "FillRect", \\
     "{data.name}" using 1:5 with linespoints title "pixman_fill", \\
     "{data.name}" using 1:6 with linespoints title "SDL_FillRect"
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.unlink(data.name)
    cache_text = ", ".join(f"L{level} {size // 1024} KiB" for level, size in caches)
    return ["", f"Every size, same run ({cache_text or 'caches unknown'}), best of the interleaved rounds; "
            "targets: Clear ≤ 1.05× memset, FillRect of the whole screen and of its centred half (at 641 × 481 "
            "with rows at every alignment) ≤ 1.0× the faster of pixman and SDL, Present ≤ 1.02× the same SDL "
            "calls made directly:", "",
            *rows, "", f"![ns per pixel against size]({os.path.basename(chart)})", ""]


FRAME_PERIOD_MS = 1000 / 60
# (mode, measure, holds(result), what the target means), for FrameClock; the
# missed count also where frames overrun for certain.
FRAME_TARGETS = [
    ("idle", "mean_ms", lambda r: abs(r["mean_ms"] - FRAME_PERIOD_MS) <= 0.05, "within 0.05 ms of 16.667"),
    ("idle", "sd_ms", lambda r: r["sd_ms"] <= 0.2, "≤ 0.2 ms"),
    ("idle", "worst_ms", lambda r: r["worst_ms"] <= 17.7, "≤ 17.7 ms"),
    ("idle", "drift_ms", lambda r: abs(r["drift_ms"]) <= 1.0, "within 1 ms"),
    ("idle", "wait_cpu", lambda r: r["wait_cpu"] <= 0.10, "≤ 10 % of the waiting time"),
    ("busy", "sd_ms", lambda r: r["sd_ms"] <= 0.5, "≤ 0.5 ms"),
    ("busy", "drift_ms", lambda r: abs(r["drift_ms"]) <= 2.0, "within 2 ms"),
    ("busy", "missed", lambda r: r["missed"] == r["missed_truth"], "the count worked out from the readings"),
    ("busy", "missed, overruns", lambda r: r["missed"] == r["missed_truth"],
     "the count worked out from the readings"),
]


def frames(path, misses):
    """frame_bench's loops side by side, and FrameClock's targets; misses are appended."""
    with open(path) as f:
        run = json.load(f)
    out = ["", "### Frame pacing", "",
           f"{run['frames']} frames at {run['rate']} fps, each with 4–8 ms of busy work (the same random "
           "durations for every loop), `FrameClock` beside an `input.Delay(16)` loop, a loop that delays "
           "the whole milliseconds left to a fixed deadline, and SDL2_gfx's `SDL_framerateDelay`. "
           "\"busy\": pinned to two cores (" + ", ".join(str(c) for c in run.get("busy_cpus", [])) +
           ") beside two spinning processes pinned to the same two. Wait CPU is the CPU time spent "
           "waiting over the time spent waiting.", "",
           "| mode | loop | mean | sd | worst | drift | wait CPU | missed |",
           "| --- | --- | --- | --- | --- | --- | --- | --- |"]
    for mode in ("idle", "busy"):
        for loop, r in run.get(mode, {}).items():
            missed = "" if r["missed"] < 0 else f"{r['missed']} (readings: {r['missed_truth']})"
            out.append(f"| {mode} | {loop} | {r['mean_ms']:.3f} ms | {r['sd_ms']:.3f} ms | "
                       f"{r['worst_ms']:.2f} ms | {r['drift_ms']:+.3f} ms | {100 * r['wait_cpu']:.1f} % | "
                       f"{missed} |")
    out += ["", "| FrameClock | measured | target | holds |", "| --- | --- | --- | --- |"]
    for mode, measure, holds, meaning in FRAME_TARGETS:
        key, _, variant = measure.partition(", ")
        r = run[mode]["FrameClock" + (", " + variant if variant else "")]
        value = f"{100 * r[key]:.1f} %" if key == "wait_cpu" else (
            f"{r[key]} (readings: {r['missed_truth']})" if key == "missed" else f"{r[key]:.3f} ms")
        ok = holds(r)
        if not ok:
            misses.append(f"FrameClock {mode} {measure}: {value}, target {meaning}")
        out.append(f"| {mode} {measure} | {value} | {meaning} | {'yes' if ok else '**no**'} |")
    return out + [""]


def audio(path, misses):
    """audio_bench's figures, and the sound's targets; misses are appended."""
    with open(path) as f:
        run = json.load(f)
    buffer_ms = run["buffer_ms"]
    rows = [("whole process, device open and silent", f"{run['cpu_percent_silent']:.2f} % of a core", "", None),
            ("whole process, 32 looping voices", f"{run['cpu_percent_32_voices']:.2f} % of a core", "", None),
            ("mixing 32 voices (the difference)", f"{run['mixing_cpu_percent']:.2f} % of a core", "≤ 5 %",
             run["mixing_cpu_percent"] <= 5),
            ("plain loop summing 32 voices, clipped", f"{run['plain_loop_cpu_percent']:.2f} % of a core", "", None),
            ("whole process, 32 looping voices and a streamed 44.1 kHz music",
             f"{run['cpu_percent_32_voices_and_music']:.2f} % of a core", "≤ 5 %",
             run["cpu_percent_32_voices_and_music"] - run["cpu_percent_silent"] <= 5),
            ("whole process, 32 looping voices and a streamed 44.1 kHz Ogg Vorbis music",
             f"{run['cpu_percent_32_voices_and_ogg_music']:.2f} % of a core", "≤ 5 %",
             run["cpu_percent_32_voices_and_ogg_music"] - run["cpu_percent_silent"] <= 5),
            ("Play to output, median", f"{run.get('delay_ms_median', 0):.1f} ms", "", None),
            ("Play to output, worst", f"{run.get('delay_ms_worst', 0):.1f} ms",
             f"≤ two buffers ({2 * buffer_ms:.1f} ms)", run["within_two_buffers"])]
    for name, label in (("wav", "WAV"), ("flac", "FLAC"), ("ogg", "OGG Vorbis"), ("mp3", "MP3")):
        rows.append((f"decoding {label} at 44.1 kHz into 48 kHz, per second of audio",
                     f"{run[f'decode_{name}_44k1_ms_per_s']:.2f} ms", "", None))
    for name, label in (("soxr_hq", "libsoxr high quality (what Sound uses)"), ("soxr_vhq", "libsoxr very high quality"),
                        ("samplerate_sinc_best", "libsamplerate best sinc"),
                        ("samplerate_sinc_medium", "libsamplerate medium sinc"),
                        ("samplerate_sinc_fastest", "libsamplerate fastest sinc")):
        rows.append((f"resampling 44.1 to 48 kHz stereo, {label}, per second of audio",
                     f"{run[f'resample_{name}_ms_per_s']:.2f} ms, error {run[f'resample_{name}_error_db']:.0f} dB below a sine",
                     "", None))
    out = ["", "### Sound", "",
           f"`audio_bench` through SDL's disk audio driver, {run['seconds_per_round']:g}-second rounds, "
           f"a device buffer of {run['buffer_frames']} frames ({buffer_ms:.1f} ms); CPU is the process's "
           f"CPU time over the wall time, the delay is from `Play` to the first sample's arrival in the "
           f"driver's output ({run['plays']} plays).", "",
           "| | measured | target | holds |", "| --- | --- | --- | --- |"]
    for label, value, target, holds in rows:
        if holds is False:
            misses.append(f"sound, {label}: {value}, target {target}")
        mark = "" if holds is None else ("yes" if holds else "**no**")
        out.append(f"| {label} | {value} | {target} | {mark} |")
    return out + [""]


def replay(path):
    """replay_bench's figures: recording's cost a frame, and capturing's."""
    _, runs = best_rounds(path)
    plain, recorded = ns(runs["Door/plain"]), ns(runs["Door/recording"])
    rows = [("one breakout frame's media traffic (an empty poll, 24 clock readings), straight to SDL",
             fmt_ns(plain)),
            ("the same through the door, recording (each value written down, the frame written and "
             "flushed)", fmt_ns(recorded)),
            ("recording's cost a frame (the difference)", fmt_ns(recorded - plain)),
            ("GIF capture, a 640 x 480 frame of breakout's few colours (`GifWriter::Add`)",
             fmt_ns(ns(runs["Capture/gif/few colours"]))),
            ("GIF capture, a noisy frame (its own palette from giflib's quantizer)",
             fmt_ns(ns(runs["Capture/gif/noisy"]))),
            ("PNG capture, one frame (`BC_CAPTURE`)", fmt_ns(ns(runs["Capture/png"])))]
    out = ["", "### Record and capture", "", "`replay_bench`, the best of its interleaved rounds.", "",
           "| measure | figure |", "| --- | --- |"]
    out += [f"| {label} | {value} |" for label, value in rows]
    return out + [""]


def recording(path, misses):
    """recording_size's figures, and the recordings' targets; misses are appended."""
    with open(path) as f:
        run = json.load(f)
    rows = [("breakout `--watch` (60 frames a second)", run["breakout"], 16000),
            ("the sketch idle", run["sketch"], 6000)]
    if "wine_breakout" in run:
        rows.append(("breakout `--watch` under Wine (breakout.exe)", run["wine_breakout"], 16000))
    out = ["", "### Recording sizes", "",
           f"`recording_size`: each program recorded headless (`SDL_VIDEODRIVER=offscreen`) for "
           f"{run['seconds']} s at the same time, ended by its quit request; the bytes a minute are "
           "the file's size over those seconds.", "",
           "| recording | frames | bytes | a minute | target | holds |", "| --- | --- | --- | --- | --- | --- |"]
    for label, r, target in rows:
        ok = r["bytes_a_minute"] <= target and not r.get("damaged")
        if not ok:
            misses.append(f"recording, {label}: {r['bytes_a_minute'] / 1000:.1f} KB a minute, "
                          f"target ≤ {target // 1000} KB")
        out.append(f"| {label} | {r['frames']} | {r['bytes']} | {r['bytes_a_minute'] / 1000:.1f} KB | "
                   f"≤ {target // 1000} KB | {'yes' if ok else '**no**'} |")
    if "wine_breakout" in run:
        ratio = run["wine_breakout"]["bytes_a_minute"] / run["breakout"]["bytes_a_minute"]
        ok = 0.8 <= ratio <= 1.2
        if not ok:
            misses.append(f"recording, breakout under Wine / on Linux = {ratio:.2f}, target 0.8 to 1.2")
        out.append(f"| breakout, under Wine / on Linux | | | {ratio:.2f} | 0.8 to 1.2 | "
                   f"{'yes' if ok else '**no**'} |")
    return out + [""]


def main():
    frames_json = None
    audio_json = None
    recording_json = None
    replay_json = None
    args = []
    for arg in sys.argv[1:]:
        if arg.startswith("--frames="):
            frames_json = arg[len("--frames="):]
        elif arg.startswith("--audio="):
            audio_json = arg[len("--audio="):]
        elif arg.startswith("--recording="):
            recording_json = arg[len("--recording="):]
        elif arg.startswith("--replay="):
            replay_json = arg[len("--replay="):]
        else:
            args.append(arg)
    toolkit_json, sweep_json, process_json, doc, chart, sweep_chart = args[:6]
    misses = []
    frame_rows = frames(frames_json, misses) if frames_json else []
    frame_rows += audio(audio_json, misses) if audio_json else []
    frame_rows += replay(replay_json) if replay_json else []
    frame_rows += recording(recording_json, misses) if recording_json else []
    sweep_rows = sweep(sweep_json, sweep_chart, misses)
    context, runs = best_rounds(toolkit_json)
    for more in args[6:]:
        runs.update(best_rounds(more)[1])
    with open(process_json) as f:
        process = json.load(f)

    rows, bars = [], []
    for case, peer, target, meaning in TARGETS:
        ours = runs[f"{case}/ours"]
        if (case, peer) in OPTIONAL_PEERS and f"{case}/{peer}" not in runs:
            rows.append(f"| {case} | {fmt_ns(ns(ours))} | {peer}: not built (needs "
                        f"{OPTIONAL_PEERS[(case, peer)]}) | | {meaning} | |")
            continue
        if peer == "best":
            candidates = [(ns(runs[f"{case}/{p}"]), p) for p in ("pixman", "SDL")]
            peer_ns, peer_name = min(candidates)
        else:
            peer_ns, peer_name = ns(runs[f"{case}/{peer}"]), peer
        ratio = ns(ours) / peer_ns
        holds = "" if target is None else ("yes" if ratio <= target else "**no**")
        if holds == "**no**":
            misses.append(f"{case}: ours / {peer_name} = {ratio:.2f}, target {meaning}")
        rows.append(f"| {case} | {fmt_ns(ns(ours))} | {peer_name} {fmt_ns(peer_ns)} | "
                    f"{ratio:.2f} | {meaning} | {holds} |")
        bars.append((f"{case} vs {peer_name}", ratio, target if target else 0))

    # Loading a 256 x 256 map of four zlib layers: under 20 ms, whatever the peer.
    load = ns(runs["TileMap/load-256x256-4-zlib/ours"]) / 1e6
    rows.append(f"| TileMap/load-256x256-4-zlib | {load:.2f} ms | | | < 20 ms | "
                f"{'yes' if load < 20 else '**no**'} |")
    if load >= 20:
        misses.append(f"TileMap/load-256x256-4-zlib: {load:.2f} ms, target < 20 ms")

    # Far-off-screen lines against their on-screen part: time per pixel written.
    far, near = runs["DrawLine/far/ours"], runs["DrawLine/random/ours"]
    far_px, near_px = far["pixels"], near["pixels"]  # pixels per second
    per_pixel = near_px / far_px
    rows.append(f"| DrawLine/far, per pixel | {1e9 / far_px:.2f} ns/px | on-screen random "
                f"{1e9 / near_px:.2f} ns/px | {per_pixel:.2f} | ≤ 1.0× (no cost off screen) | "
                f"{'yes' if per_pixel <= 1.0 else '**no**'} |")
    bars.append(("DrawLine far vs on-screen, per pixel", per_pixel, 1.0))
    if per_pixel > 1.0:
        misses.append(f"DrawLine/far per pixel: {per_pixel:.2f}, target ≤ 1.0×")

    # Text: glyphs per second (the benchmarks count glyphs as items).
    for case in ("Text/640x480/ours", "Text/640x480/SDL2_gfx", "Text/640x480-background/ours"):
        rate = runs[case].get("items_per_second", 0)
        rows.append(f"| {case.rsplit('/', 1)[0]}, glyphs per second ({case.rsplit('/', 1)[1]}) | "
                    f"{rate / 1e6:.1f} million | | | | |")
    # Text in a Font (16-pixel DejaVu Sans): glyphs per second, and one
    # glyph's first draw (shaped, rendered and placed) and a cached one's.
    for case in ("Font/640x480-16px/ours", "Font/640x480-16px/crisp", "Font/640x480-16px/built-in",
                 "Font/640x480-16px/SDL2_ttf"):
        if case in runs:
            rate = runs[case].get("glyphs", 0) / ns(runs[case]) * 1e9
            rows.append(f"| {case.rsplit('/', 1)[0]}, glyphs per second ({case.rsplit('/', 1)[1]}) | "
                        f"{rate / 1e6:.1f} million | | | | |")
    for case, label in (("Font/first-glyph/smooth", "a new glyph's first draw, smooth"),
                        ("Font/first-glyph/crisp", "a new glyph's first draw, crisp"),
                        ("Font/cached-glyph/smooth", "a cached glyph drawn alone")):
        if case in runs:
            rows.append(f"| Font, {label} | {fmt_ns(ns(runs[case]))} | | | | |")

    ours_p, minimal_p = process["ours"], process["minimal"]
    process_rows = []
    for key, label, target in (("cpu_per_frame_us", "CPU time per frame (µs)", 1.05),
                               ("first_frame_ms", "time to first frame (ms)", None),
                               ("peak_rss_kib", "peak resident memory (KiB)", 1.05)):
        ratio = ours_p[key] / minimal_p[key]
        holds = "" if target is None else ("yes" if ratio <= target else "**no**")
        meaning = f"≤ {target}×" if target else ""
        if holds == "**no**":
            misses.append(f"program {label}: ours / minimal = {ratio:.3f}, target {meaning}")
        process_rows.append(f"| {label} | {ours_p[key]:g} | {minimal_p[key]:g} | {ratio:.3f} | "
                            f"{meaning} | {holds} |")
        bars.append((f"program {label.split(' (')[0]}", ratio, target if target else 0))
    # Breakout playing by itself at its 60 fps, beside the demo at its 50: no
    # target, only the demo's figure and the ratio to it.
    breakout = process.get("breakout")
    if breakout:
        for key, label in (("fps", "frames a second"), ("cpu_per_frame_us", "CPU time per frame (µs)"),
                           ("peak_rss_kib", "peak resident memory (KiB)")):
            process_rows.append(f"| breakout: {label} | {breakout[key]:g} | | | the demo's: {ours_p[key]:g} "
                                f"({breakout[key] / ours_p[key]:.2f}×) | |")

    # Both present paths beside the window's own surface (no renderer), the
    # cheapest SDL has: the default path within 1.5x of it, in no more
    # memory than the OpenGL path.
    surface, opengl = process.get("surface"), process.get("ours-opengl")
    if surface and opengl:
        for name, run, target in (("ours", ours_p, 1.5), ("ours with OpenGL asked for", opengl, None)):
            ratio = run["cpu_per_frame_us"] / surface["cpu_per_frame_us"]
            holds = "" if target is None else ("yes" if ratio <= target else "**no**")
            meaning = f"≤ {target}× the window surface's" if target else ""
            if holds == "**no**":
                misses.append(f"program CPU time per frame: {name} / window surface = {ratio:.2f}, "
                              f"target {meaning}")
            process_rows.append(f"| {name}: CPU time per frame (µs) | {run['cpu_per_frame_us']:g} | "
                                f"window surface {surface['cpu_per_frame_us']:g} | {ratio:.2f} | "
                                f"{meaning} | {holds} |")
        ratio = ours_p["peak_rss_kib"] / opengl["peak_rss_kib"]
        holds = "yes" if ratio <= 1.0 else "**no**"
        if holds != "yes":
            misses.append(f"program peak resident memory: ours / OpenGL path = {ratio:.2f}, target ≤ 1.0×")
        process_rows.append(f"| ours: peak resident memory (KiB) | {ours_p['peak_rss_kib']:g} | "
                            f"OpenGL path {opengl['peak_rss_kib']:g} | {ratio:.2f} | ≤ the OpenGL path's | "
                            f"{holds} |")
    for name in ("breakout", "sprites"):
        run, gl = process.get(name), process.get(name + "-opengl")
        if run and gl:
            process_rows.append(f"| {name}: CPU time per frame (µs), either path | {run['cpu_per_frame_us']:g} | "
                                f"OpenGL {gl['cpu_per_frame_us']:g} | "
                                f"{run['cpu_per_frame_us'] / gl['cpu_per_frame_us']:.2f} | | |")

    cpu = context.get("host_name", platform.node())
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            model = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    extensions = ""
    try:
        with open("/proc/cpuinfo") as f:
            flags = next(l.split(":", 1)[1].split() for l in f if l.startswith("flags"))
        wanted = ("sse4_2", "avx", "avx2", "fma", "avx512f", "avx512bw", "avx512vl", "erms", "fsrm")
        extensions = " ".join(x for x in wanted if x in flags)
    except (OSError, StopIteration):
        pass
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    machine = (f"Measured on {model or platform.processor()} ({context.get('num_cpus', os.cpu_count())} "
               f"cores, {context.get('mhz_per_cpu', '?')} MHz), {platform.system()} {platform.release()}, "
               f"{compiler}, CMake Release build (-O3); vector extensions: {extensions or 'unknown'}. "
               f"Best of {next(iter(runs.values())).get('repetitions', '?')} interleaved rounds.")

    results = ["", machine, "",
               "| case | ours | peer | ours / peer | target | holds |",
               "| --- | --- | --- | --- | --- | --- |", *rows, "",
               "The whole program under Xvfb against `bench/minimal_circle` (the same SDL calls, no toolkit), "
               "and the breakout example playing by itself (`--watch`, paced by `FrameClock`) in the same rounds:",
               "", "| measure | ours | minimal | ours / minimal | target | holds |",
               "| --- | --- | --- | --- | --- | --- |", *process_rows, "",
               "![Ratios ours / peer](performance.png)", "", "### Every screen size", *sweep_rows,
               *frame_rows]

    with open(doc) as f:
        text = f.read()
    start, end = text.index("<!-- results -->"), text.index("<!-- /results -->")
    text = text[: start + len("<!-- results -->")] + "\n" + "\n".join(results) + text[end:]
    with open(doc, "w") as f:
        f.write(text)

    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as data:
        for i, (label, ratio, target) in enumerate(bars):
            data.write(f'{i} "{label}" {ratio:.4f} {target:.4f}\n')
    script = f"""
set terminal pngcairo size 1000,{120 + 24 * len(bars)} font "sans,10" noenhanced
set output "{chart}"
set title "ours / peer (lower is faster); marks show the targets"
set style fill solid 0.8
set boxwidth 0.6 relative
set yrange [{len(bars) - 0.2}:-0.8]
set xrange [0:*]
set grid xtics
unset key
set ytics nomirror
plot "{data.name}" using (0.5*$3):1:(0.5*$3):(0.3):yticlabels(2) with boxxyerrorbars lc rgb "#4477aa", \\
     "{data.name}" using ($4 > 0 ? $4 : 1/0):1 with points pt 2 ps 1.5 lc rgb "#cc3311"
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.unlink(data.name)

    for miss in misses:
        print(f"missed target: {miss}", file=sys.stderr)
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
