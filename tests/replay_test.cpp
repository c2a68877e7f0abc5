// Record and replay of the real examples: breakout and the sketch under
// Xvfb, played through XTest while recording and capturing, then replayed
// headless (offscreen) while capturing again: the same frames, pixel for
// pixel and as many, the same output and saved picture, in less time. A
// recording killed mid-run replays to its last whole frame; the GIF capture
// decodes (giflib and PIL) to the captured frames; a full disk stops a
// capture or a recording with one line and the program goes on.
#include "media/replay.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png.h"
#include "tests/support/replay_checked.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x11_session.h"
#include "tests/support/xvfb_test.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<std::string> Pngs(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint32_t> Picture(const std::string& path)
{
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadPng(path, pixels, w, h)) pixels.clear();
    return pixels;
}

// The frames both folders hold are the same, pixel for pixel.
void ExpectSameFrames(const std::string& a, const std::string& b)
{
    const std::vector<std::string> inA = Pngs(a), inB = Pngs(b);
    ASSERT_FALSE(inA.empty()) << "no frames in " << a;
    for (std::size_t i = 0; i < inA.size() && i < inB.size(); ++i) {
        ASSERT_EQ(inA[i], inB[i]);
        const std::vector<std::uint32_t> pa = Picture(a + "/" + inA[i]);
        ASSERT_FALSE(pa.empty()) << inA[i];
        ASSERT_TRUE(pa == Picture(b + "/" + inB[i])) << inA[i] << " differs";
    }
}

replay::Summary Summarise(const std::string& path)
{
    const std::string bytes = FileBytes(path);
    replay::Summary summary;
    EXPECT_TRUE(Checked(bytes, summary));
    return summary;
}

struct Timed {
    bool ended = false;
    int status = -1;
    double seconds = 0;
    std::string out, err;
};

Timed Replay(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env)
{
    std::vector<std::string> all = {"SDL_VIDEODRIVER=offscreen", "DISPLAY"};
    all.insert(all.end(), env.begin(), env.end());
    const auto start = Clock::now();
    ChildProgram child(program, args, all);
    Timed run;
    run.ended = child.Wait(std::chrono::seconds(60));
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.status = child.status();
    run.out = child.Out();
    run.err = child.Err();
    return run;
}

class RecordUnderX : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(folder.path().empty());
    }
    static void Pause(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }
    // Two folders of the test's own for a program to run in: where it is
    // played and where it is replayed.
    void PlayedAndReplayed(std::string& here, std::string& there)
    {
        here = folder.path() + "/played";
        there = folder.path() + "/replayed";
        ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(there.c_str(), 0755), 0);
    }

    TempFolder folder{"bc-replay-x"};
};

TEST_F(RecordUnderX, BreakoutPlayedWithKeysAndTheMouseReplaysHeadlessFrameForFrame)
{
    const std::string file = folder.path() + "/breakout.replay";
    const std::string recorded = folder.path() + "/recorded",
                      replayed = folder.path() + "/replayed";
    const auto start = Clock::now();
    ChildProgram program(BC_BREAKOUT, {"--seed", "5", "--mute"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER", "BC_RECORD=" + file,
                          "BC_CAPTURE=" + recorded, "BC_CAPTURE_GIF=" + recorded + ".gif"});
    int w = 0, h = 0;
    ASSERT_FALSE(client.CaptureSettled("Breakout", w, h, std::chrono::seconds(10)).empty())
        << program.Err();
    const XWindowId window = client.CurrentWindow("Breakout");
    client.Focus(window);
    client.MoveTo(window, 300, 200);
    Pause(200);
    ASSERT_TRUE(client.Key("Left", true));
    Pause(300);
    ASSERT_TRUE(client.Key("Left", false));
    ASSERT_TRUE(client.Tap("space"));
    Pause(300);
    ASSERT_TRUE(client.Key("Right", true));
    Pause(400);
    ASSERT_TRUE(client.Key("Right", false));
    for (int x = 200; x <= 440; x += 40) {
        client.MoveTo(window, x, 300);
        Pause(50);
    }
    Pause(500);
    ASSERT_TRUE(client.Tap("Escape"));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10))) << "still running after Escape";
    const double recordSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(program.status(), 0) << program.Out() << program.Err();

    const replay::Summary summary = Summarise(file);
    EXPECT_TRUE(summary.ended);
    EXPECT_EQ(summary.program, "breakout");
    EXPECT_EQ(summary.width, 640);
    EXPECT_EQ(summary.height, 480);
    const std::size_t frames = Pngs(recorded).size();
    EXPECT_EQ(std::int64_t(frames), summary.frames);
    EXPECT_GT(frames, 60u);

    const Timed replay = Replay(
        BC_BREAKOUT, {"--seed", "5", "--mute"},
        {"BC_REPLAY=" + file, "BC_CAPTURE=" + replayed, "BC_CAPTURE_GIF=" + replayed + ".gif"});
    ASSERT_TRUE(replay.ended);
    EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
    EXPECT_EQ(replay.out, program.Out());
    EXPECT_EQ(Pngs(replayed).size(), frames) << "as many frames";
    ExpectSameFrames(recorded, replayed);
    // The GIF too, its delays the recorded times.
    const std::string gif = FileBytes(recorded + ".gif");
    EXPECT_GT(gif.size(), 1000u);
    EXPECT_TRUE(gif == FileBytes(replayed + ".gif")) << "the replay's GIF differs";
    // The frames changed: the paddle moved and the ball was served.
    EXPECT_FALSE(Picture(recorded + "/" + Pngs(recorded).front()) ==
                 Picture(recorded + "/" + Pngs(recorded).back()));

    // Without capturing, faster than it was played.
    const Timed bare = Replay(BC_BREAKOUT, {"--seed", "5", "--mute"}, {"BC_REPLAY=" + file});
    ASSERT_TRUE(bare.ended);
    EXPECT_EQ(bare.status, 0);
    EXPECT_LT(bare.seconds, recordSeconds) << "the replay took longer than the game";
}

TEST_F(RecordUnderX, ASketchDrawnWithADragReplaysToTheSamePicture)
{
    const std::string file = folder.path() + "/sketch.replay";
    std::string here, there;
    ASSERT_NO_FATAL_FAILURE(PlayedAndReplayed(here, there));
    const auto in = [](const std::string& dir) {
        return std::vector<std::string>{"-c", "cd '" + dir + "' && exec '" BC_SKETCH "'"};
    };
    const auto start = Clock::now();
    ChildProgram program("/bin/sh", in(here),
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER", "BC_RECORD=" + file,
                          "BC_CAPTURE=" + here + "/frames"});
    int w = 0, h = 0;
    ASSERT_FALSE(client.CaptureSettled("Sketch", w, h, std::chrono::seconds(10)).empty())
        << program.Err();
    const XWindowId window = client.CurrentWindow("Sketch");
    client.Focus(window);
    ASSERT_TRUE(client.Tap("2"));  // red
    client.Press(window, 150, 150, 1);
    for (int i = 1; i <= 12; ++i) {
        client.MoveTo(window, 150 + 40 * i, 150 + 25 * i);
        Pause(30);
    }
    client.Release(1);
    Pause(100);
    client.Click(window, 600, 200, 3);  // a disc
    Pause(100);
    ASSERT_TRUE(client.Tap("s"));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (program.Out().find("saved ") == std::string::npos && Clock::now() < deadline) Pause(20);
    ASSERT_TRUE(client.Tap("Escape"));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10)));
    const double recordSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(program.status(), 0) << program.Err();
    ASSERT_EQ(program.Out(), "saved " + here + "/sketch.png\n");

    const Timed replay =
        Replay("/bin/sh", in(there), {"BC_REPLAY=" + file, "BC_CAPTURE=" + there + "/frames"});
    ASSERT_TRUE(replay.ended);
    EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
    EXPECT_EQ(replay.out, "saved " + there + "/sketch.png\n");
    const std::vector<std::uint32_t> drawn = Picture(here + "/sketch.png");
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == Picture(there + "/sketch.png")) << "another picture saved";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0xFFDC322Fu) > 100, true)
        << "the red line and disc are not in the picture";
    EXPECT_EQ(Pngs(there + "/frames").size(), Pngs(here + "/frames").size());
    ExpectSameFrames(here + "/frames", there + "/frames");
    // Without capturing (each frame's PNG is flushed to disk), faster than
    // it was drawn.
    const Timed bare = Replay("/bin/sh", in(there), {"BC_REPLAY=" + file});
    ASSERT_TRUE(bare.ended);
    EXPECT_EQ(bare.status, 0);
    EXPECT_LT(bare.seconds, recordSeconds);
}

// Headless runs of breakout's own game loop (--watch: it plays by itself).
class RecordHeadless : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
    TempFolder folder{"bc-replay"};
};

TEST_F(RecordHeadless, AKilledRecordingReplaysToItsLastWholeFrame)
{
    const std::string file = folder.path() + "/killed.replay";
    const std::string recorded = folder.path() + "/recorded",
                      replayed = folder.path() + "/replayed";
    ChildProgram program(
        BC_BREAKOUT, {"--watch", "--mute"},
        {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "BC_RECORD=" + file, "BC_CAPTURE=" + recorded});
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Pngs(recorded).size() < 40 && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(20));
    program.Signal(SIGKILL);
    ASSERT_TRUE(program.Wait(std::chrono::seconds(5)));
    const replay::Summary summary = Summarise(file);
    EXPECT_FALSE(summary.ended);
    EXPECT_GE(summary.frames, 40);
    // A frame is flushed before it is captured: the kill may fall between.
    const std::int64_t captured = std::int64_t(Pngs(recorded).size());
    EXPECT_TRUE(captured == summary.frames || captured == summary.frames - 1)
        << captured << " captured, " << summary.frames << " recorded";

    const Timed replay =
        Replay(BC_BREAKOUT, {"--watch", "--mute"}, {"BC_REPLAY=" + file, "BC_CAPTURE=" + replayed});
    ASSERT_TRUE(replay.ended);
    EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
    EXPECT_EQ(replay.err, "Replay: " + file + " ends at frame " + std::to_string(summary.frames) +
                              " without its end mark (the recorded run was cut short); it is "
                              "replayed that far\n");
    EXPECT_EQ(std::int64_t(Pngs(replayed).size()), summary.frames);
    ExpectSameFrames(recorded, replayed);
}

// One GIF frame as 0x00RRGGBB, row by row, drawn from its colour table.
std::vector<std::vector<std::uint32_t>> GifFrames(const std::string& path, std::vector<int>& delays)
{
    std::vector<std::vector<std::uint32_t>> frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const ColorMapObject* map =
                image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
            std::vector<std::uint32_t> rgb(std::size_t(gif->SWidth) * std::size_t(gif->SHeight));
            for (std::size_t p = 0; p < rgb.size() && map != nullptr; ++p) {
                const GifColorType c = map->Colors[image.RasterBits[p]];
                rgb[p] = std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
            }
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            delays.push_back(control.DelayTime);
            frames.push_back(rgb);
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

// Breakout's F12: a clip starts under the first free name and the next F12
// ends it; two clips, each a whole GIF of the frames between, no delay under
// 2 cs, as long as it was played. Replayed headless in another folder, the
// same clips come out byte for byte (their times are the recorded ones).
TEST_F(RecordUnderX, BreakoutsF12ClipsPlayAtTheirSpeedAndReplayTheSame)
{
    const std::string file = folder.path() + "/clips.replay";
    std::string here, there;
    ASSERT_NO_FATAL_FAILURE(PlayedAndReplayed(here, there));
    const auto in = [](const std::string& dir) {
        return std::vector<std::string>{"-c", "cd '" + dir +
                                                  "' && exec '" BC_BREAKOUT "' --seed 5 --mute"};
    };
    ChildProgram program("/bin/sh", in(here),
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER", "BC_RECORD=" + file});
    int w = 0, h = 0;
    ASSERT_FALSE(client.CaptureSettled("Breakout", w, h, std::chrono::seconds(10)).empty())
        << program.Err();
    client.Focus(client.CurrentWindow("Breakout"));
    const int lengths[] = {900, 400};  // milliseconds between the two F12
    for (const int ms : lengths) {
        ASSERT_TRUE(client.Tap("F12"));
        ASSERT_TRUE(client.Key("Right", true));
        Pause(ms);
        ASSERT_TRUE(client.Key("Right", false));
        ASSERT_TRUE(client.Tap("F12"));
        Pause(200);
    }
    ASSERT_TRUE(client.Tap("Escape"));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10))) << "still running after Escape";
    ASSERT_EQ(program.status(), 0) << program.Out() << program.Err();
    EXPECT_EQ(program.Out(), "clip started: breakout-1.gif\nclip saved: breakout-1.gif\n"
                             "clip started: breakout-2.gif\nclip saved: breakout-2.gif\n");
    for (int clip = 0; clip < 2; ++clip) {
        SCOPED_TRACE(clip);
        const std::string name = "/breakout-" + std::to_string(clip + 1) + ".gif";
        std::vector<int> delays;
        const auto frames = GifFrames(here + name, delays);
        ASSERT_GT(frames.size(), 5u);
        int total = 0;
        for (const int delay : delays) {
            EXPECT_GE(delay, 2);
            total += delay;
        }
        // As long as it was played, give or take the key's way through X
        // and the last frame's own tenth of a second.
        EXPECT_GT(total, lengths[clip] / 10 - 5) << "cs";
        EXPECT_LT(total, lengths[clip] / 10 + 40) << "cs";
        EXPECT_TRUE(frames.front() != frames.back()) << "the paddle did not move in the clip";
    }
    const Timed replay = Replay("/bin/sh", in(there), {"BC_REPLAY=" + file});
    ASSERT_TRUE(replay.ended);
    EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
    EXPECT_EQ(replay.out, program.Out());
    for (const char* name : {"/breakout-1.gif", "/breakout-2.gif"})
        EXPECT_TRUE(FileBytes(here + name) == FileBytes(there + name))
            << name << " differs in the replay";
}

TEST_F(RecordHeadless, TheGifDecodesToTheCapturedFrames)
{
    const std::string gif = folder.path() + "/breakout.gif", frames = folder.path() + "/frames";
    const Timed run = Replay(
        BC_BREAKOUT, {"--seed", "3", "--autoplay", "90", "--out", folder.path() + "/last.png"},
        {"BC_CAPTURE=" + frames, "BC_CAPTURE_GIF=" + gif, "BC_CAPTURE_FRAMES=10-69"});
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> names = Pngs(frames);
    ASSERT_EQ(names.size(), 60u) << "frames 10 to 69";
    EXPECT_EQ(names.front(), "frame-000010.png");
    EXPECT_EQ(names.back(), "frame-000069.png");
    std::vector<int> delays;
    const std::vector<std::vector<std::uint32_t>> decoded = GifFrames(gif, delays);
    ASSERT_FALSE(decoded.empty());
    // Frames that came less than 2 cs apart are merged, the later one
    // shown: each GIF frame is one of the captured frames, in order, the
    // last the last; exact where it has up to 256 colours, within 2 a
    // channel on average where more.
    std::size_t at = 0;
    int exact = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_GE(delays[i], 2) << "GIF frame " << i;
        bool found = false;
        for (; at < names.size() && !found; ++at) {
            std::vector<std::uint32_t> png = Picture(frames + "/" + names[at]);
            ASSERT_EQ(png.size(), decoded[i].size());
            for (std::uint32_t& p : png) p &= 0xFFFFFF;
            const std::set<std::uint32_t> colours(png.begin(), png.end());
            if (colours.size() <= 256) {
                found = png == decoded[i];
                exact += found ? 1 : 0;
                continue;
            }
            std::uint64_t error = 0;
            for (std::size_t p = 0; p < png.size(); ++p)
                for (int shift : {0, 8, 16})
                    error += std::uint64_t(
                        std::abs(int(png[p] >> shift & 0xFF) - int(decoded[i][p] >> shift & 0xFF)));
            found = double(error) <= 2.0 * 3.0 * double(png.size());
        }
        EXPECT_TRUE(found) << "GIF frame " << i << " is none of the captured frames after the last";
    }
    EXPECT_EQ(at, names.size()) << "the GIF does not end at the last frame";
    EXPECT_GT(exact, 0);
    // PIL reads the same frames, each one of the captured frames in order.
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "gif = Image.open(sys.argv[1]); n = 0; at = 10; found = 0\n"
        "while True:\n"
        "    shown = gif.convert('RGB').tobytes()\n"
        "    while at <= 69:\n"
        "        png = Image.open('%s/frame-%06d.png' % (sys.argv[2], at)).convert('RGB')\n"
        "        at += 1\n"
        "        if len(set(png.getdata())) > 256 or png.tobytes() == shown:\n"
        "            found += 1\n"
        "            break\n"
        "    n += 1\n"
        "    try:\n        gif.seek(n)\n    except EOFError:\n        break\n"
        "print(n == found, at)\n";
    const std::string scriptPath = folder.path() + "/check.py", out = folder.path() + "/pil.txt";
    std::ofstream(scriptPath) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + scriptPath + "' '" + gif + "' '" + frames +
                           "' > '" + out + "'")
                              .c_str()),
              0);
    EXPECT_EQ(FileBytes(out), "True 70\n");
}

// A tmpfs of `kib` KiB at `path`, unmounted again; Ok() false where no
// tmpfs can be mounted (not root, or no right to mount).
class SmallDisk {
public:
    SmallDisk(const std::string& path, int kib) : path_(path)
    {
        if (geteuid() != 0 || mkdir(path.c_str(), 0755) != 0) return;
        const std::string size = "size=" + std::to_string(kib) + "k";
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) umount(path_.c_str());
    }
    bool Ok() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// Whether giflib reads the whole file, its trailer included.
bool GifDecodes(const std::string& path, int& images)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return false;
    const bool read = DGifSlurp(gif) == GIF_OK;
    images = gif->ImageCount;
    DGifCloseFile(gif, &error);
    return read;
}

TEST_F(RecordHeadless, AFullDiskStopsTheCaptureWithOneLineAndTheGameGoesOn)
{
    const std::string disk = folder.path() + "/disk";
    SmallDisk small(disk, 64);
    if (!small.Ok()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const Timed run = Replay(
        BC_BREAKOUT, {"--seed", "3", "--autoplay", "120", "--out", folder.path() + "/last.png"},
        {"BC_CAPTURE=" + disk + "/frames", "BC_CAPTURE_GIF=" + disk + "/a.gif"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("score "), std::string::npos) << "the game stopped: " << run.out;
    // One line for the frames and one for the GIF, each naming the disk.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    EXPECT_NE(run.err.find("Capture: stopped capturing at frame "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Capture: stopped the GIF at frame "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    const std::vector<std::string> saved = Pngs(disk + "/frames");
    ASSERT_FALSE(saved.empty());
    EXPECT_LT(saved.size(), 120u);
    for (const std::string& name : saved) {
        std::string path = disk;
        path += "/frames/";
        path += name;
        EXPECT_FALSE(Picture(path).empty()) << name << " is not whole";
    }
    // The GIF ends at its last whole frame.
    int images = 0;
    EXPECT_TRUE(GifDecodes(disk + "/a.gif", images)) << "the GIF is cut inside a frame";
    EXPECT_LT(images, 120);
}

TEST_F(RecordHeadless, AFullDiskStopsARecordingAndWhatWasWrittenReplays)
{
    const std::string disk = folder.path() + "/disk";
    SmallDisk small(disk, 4);
    if (!small.Ok()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string file = disk + "/run.replay";
    // The autoplayer's frames, as fast as they go: a few thousand fit in
    // 4 KiB (idle frames take a byte each); the rest does not.
    const std::vector<std::string> game = {"--autoplay", "20000", "--mute", "--out",
                                           folder.path() + "/last.png"};
    ChildProgram program(BC_BREAKOUT, game,
                         {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "BC_RECORD=" + file});
    ASSERT_TRUE(program.Wait(std::chrono::seconds(30)));
    EXPECT_EQ(program.status(), 0);
    EXPECT_EQ(std::count(program.Err().begin(), program.Err().end(), '\n'), 1) << program.Err();
    EXPECT_EQ(program.Err().rfind("Record: stopped recording at frame ", 0), 0u) << program.Err();
    EXPECT_NE(program.Err().find("No space left on device"), std::string::npos);
    const replay::Summary summary = Summarise(file);
    EXPECT_GT(summary.frames, 20);
    const std::string last = std::to_string(summary.frames - 1);
    const Timed replay = Replay(BC_BREAKOUT, game,
                                {"BC_REPLAY=" + file, "BC_CAPTURE=" + folder.path() + "/frames",
                                 "BC_CAPTURE_FRAMES=" + last + "-" + last});
    ASSERT_TRUE(replay.ended);
    EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
    // It reaches the last frame written.
    EXPECT_EQ(
        Pngs(folder.path() + "/frames"),
        std::vector<std::string>{"frame-" + std::string(6 - last.size(), '0') + last + ".png"});
}

// A file the user may not write: root may write any, so as root the program
// runs as "nobody" (setpriv), on a file of root's own.
TEST_F(RecordHeadless, ARecordingOntoAFileTheUserMayNotWriteDoesNotStart)
{
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::string file = folder.path() + "/kept.replay";
    std::ofstream(file) << "earlier";
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const bool root = geteuid() == 0;
    std::vector<std::string> args = {"--autoplay", "5", "--out", "/dev/null"};
    std::string path = BC_BREAKOUT;
    if (root) {
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", path});
        path = "/usr/bin/setpriv";
    }
    const Timed run = Replay(path, args, {"BC_RECORD=" + file});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error in Record : " + file + " cannot be written: Permission denied\n");
    EXPECT_EQ(FileBytes(file), "earlier");
}

// Another program's recording, and a build that asks the door otherwise.
TEST_F(RecordHeadless, AnotherProgramOrAnotherRunIsToldInOneLine)
{
    const std::string file = folder.path() + "/watch.replay";
    ChildProgram program(BC_BREAKOUT, {"--watch", "--mute"},
                         {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "BC_RECORD=" + file});
    std::this_thread::sleep_for(milliseconds(700));
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Wait(std::chrono::seconds(5)));
    const Timed sketch = Replay(BC_SKETCH, {}, {"BC_REPLAY=" + file});
    ASSERT_TRUE(sketch.ended);
    EXPECT_EQ(sketch.status, 1);
    EXPECT_EQ(sketch.out,
              "Error in Replay : " + file + " is a recording of breakout, not of sketch\n");
    // The autoplayer asks for other things than the game it was recorded as.
    const Timed other =
        Replay(BC_BREAKOUT, {"--autoplay", "50", "--out", "/dev/null"}, {"BC_REPLAY=" + file});
    ASSERT_TRUE(other.ended);
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.out.rfind("Error in Replay : at frame ", 0), 0u) << other.out;
    EXPECT_NE(other.out.find(" where the recording has "), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("; the recording: CSDL::"), std::string::npos) << other.out;
    EXPECT_EQ(std::count(other.out.begin(), other.out.end(), '\n'), 1) << other.out;
}

}  // namespace
