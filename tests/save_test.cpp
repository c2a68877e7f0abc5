// Screen::SavePng with the real media wrapper: a round trip through
// SDL2_image's reader, pixel for pixel with alpha, and failures (missing
// folder, a folder in the way, a full disk, and through the file-call seam a
// failing write, flush or close) that report a reason and leave the file
// that was there byte for byte as it was.
#include "display/files/png_file.h"
#include "display/raster.h"
#include "display/screen.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/png.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class SavePng : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temporary.path().empty());
        // A picture with every alpha value and distinct colours.
        pixels.resize(std::size_t(kWidth) * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels[std::size_t(i)] = Color(std::uint8_t(i * 7), std::uint8_t(i * 13),
                                           std::uint8_t(255 - i), std::uint8_t(i));
        screen.width = kWidth;
        screen.height = kHeight;
        screen.pixels = pixels.data();
    }
    void TearDown() override
    {
        screen.pixels = nullptr;
        umount((folder + "/disk").c_str());  // if a failed check left it mounted
    }

    void ExpectRoundTrip(const std::string& path)
    {
        ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
        EXPECT_STREQ(screen.SaveError(), "");
        std::vector<std::uint32_t> back;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPng(path, back, w, h)) << path;
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        // As the window shows them: every pixel opaque.
        for (std::size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(back[i], pixels[i].argb | 0xFF000000u) << "pixel " << i;
    }

    // A failed save: false, a one-line reason naming the path, and the
    // file already at `keep` unchanged.
    void ExpectFailureKeeps(const std::string& path, const std::string& keep)
    {
        const std::string before = FileBytes(keep);
        EXPECT_FALSE(screen.SavePng(path.c_str())) << path;
        const std::string why = screen.SaveError();
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(FileBytes(keep), before) << "the earlier file changed";
    }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr int kWidth = 16, kHeight = 16;
    TempFolder temporary{"bc-save"};
    const std::string folder = temporary.path();
    std::vector<Color> pixels;
};

TEST_F(SavePng, RoundTripsEveryPixelOpaqueAsTheWindowShowsIt)
{
    ExpectRoundTrip(folder + "/picture.png");
    // Saving again replaces it.
    pixels[0] = Color(1, 2, 3, 4);
    ExpectRoundTrip(folder + "/picture.png");
}

// A file that is there but cannot be replaced gives the reason of the step
// that failed, never a "No such file" for a file that exists: /proc/version
// is a regular file to stat, in a folder where nothing can be made (as root;
// for anyone else it is not writable), and it stays as it was.
TEST_F(SavePng, AFileThatCannotBeReplacedSaysWhichStepFailed)
{
    const std::string path = "/proc/version";
    const std::string before = FileBytes(path);
    EXPECT_FALSE(screen.SavePng(path.c_str()));
    const std::string expected =
        geteuid() == 0 ? "cannot write /proc/version: cannot make a new file beside it (" +
                             std::string(std::strerror(ENOENT)) + ")"
                       : "cannot write /proc/version: Permission denied";
    EXPECT_EQ(std::string(screen.SaveError()), expected);
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(SavePng, NamesWithSpacesAndNonAsciiCharactersWork)
{
    ExpectRoundTrip(folder + "/my picture \xC3\xA9t\xC3\xA9 \xE2\x82\xAC.png");
}

TEST_F(SavePng, AMissingFolderOrAFolderInTheWayFailsAndKeepsTheEarlierFile)
{
    const std::string earlier = folder + "/earlier.png";
    ASSERT_TRUE(screen.SavePng(earlier.c_str()));
    ExpectFailureKeeps(folder + "/no such folder/picture.png", earlier);
    ASSERT_EQ(mkdir((folder + "/a folder").c_str(), 0755), 0);
    for (const std::string& inTheWay : {folder + "/a folder", folder + "/"}) {
        ExpectFailureKeeps(inTheWay, earlier);
        EXPECT_EQ(std::string(screen.SaveError()), "cannot write " + inTheWay + ": Is a directory");
    }
    ExpectFailureKeeps("", earlier);
    // Nothing is left behind beside the target.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a folder", "earlier.png"}));
}

// The file holds exactly the encoded PNG's bytes, also when the kernel takes
// them a few at a time and a signal interrupts some writes.
// Renaming a picture over anything but a regular file would replace it: a
// fifo or a device (think /dev/full as root) is refused and left as it was,
// and a symbolic link stays a link, the file it leads to saved.
TEST_F(SavePng, ALinkIsFollowedAndAnythingButAFileIsLeftAlone)
{
    const std::string target = folder + "/target.png", link = folder + "/link.png";
    ASSERT_TRUE(screen.SavePng(target.c_str()));
    ASSERT_EQ(symlink("target.png", link.c_str()), 0);
    pixels[3] = Color(9, 8, 7, 6);
    ExpectRoundTrip(link);
    struct stat entry {};
    ASSERT_EQ(lstat(link.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "the link was replaced by a file";
    ExpectRoundTrip(target);  // the new picture went through the link

    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ExpectFailureKeeps(fifo, target);
    EXPECT_NE(std::string(screen.SaveError()).find("not a regular file"), std::string::npos)
        << screen.SaveError();
    ASSERT_EQ(lstat(fifo.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode)) << "the fifo was replaced";

    const std::string dangling = folder + "/dangling.png";
    ASSERT_EQ(symlink("nowhere/picture.png", dangling.c_str()), 0);
    ExpectFailureKeeps(dangling, target);
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling.png", "fifo", "link.png", "target.png"}))
        << "something was left beside the targets";
}

TEST_F(SavePng, TheFileIsTheEncodedPngByteForByte)
{
    std::vector<Color> opaque = pixels;
    for (Color& pixel : opaque) pixel.argb |= 0xFF000000u;
    void* png = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(sdl.EncodePNG(opaque.data(), kWidth, kHeight, kWidth * 4, &png, &size), 0);
    const std::string encoded(static_cast<const char*>(png), size);
    sdl.Free(png);
    struct WriteCase {
        const char* name;
        std::size_t chunk;
        int interrupted;
    };
    const WriteCase cases[] = {{"whole", 0, 0},
                               {"100 bytes a write", 100, 0},
                               {"one byte a write, interrupted", 1, 3},
                               {"all but one byte, then one", size - 1, 1}};
    for (const WriteCase& c : cases) {
        const std::string path = folder + "/picture.png";
        {
            faults::Plan plan;
            plan.writeChunk = c.chunk;
            plan.interruptedWrites = c.interrupted;
            faults::Armed seam(plan);
            ASSERT_TRUE(screen.SavePng(path.c_str())) << c.name << ": " << screen.SaveError();
        }
        struct stat about {};
        ASSERT_EQ(stat(path.c_str(), &about), 0);
        EXPECT_EQ(std::size_t(about.st_size), size) << c.name;
        EXPECT_TRUE(FileBytes(path) == encoded) << c.name;
    }
}

// A new picture is as readable as any new file: 0666 less the umask, which
// the kernel applies (the process's umask is never changed to read it).
TEST_F(SavePng, TheModeIsReadWriteForAllLessTheUmask)
{
    for (const mode_t mask : {022, 077, 0, 027, 0222}) {
        const mode_t before = umask(mask);
        const std::string path = folder + "/mode-" + std::to_string(mask) + ".png";
        const bool saved = screen.SavePng(path.c_str());
        const mode_t during = umask(before);
        ASSERT_TRUE(saved) << screen.SaveError();
        EXPECT_EQ(during, mask) << "SavePng left the umask changed";
        struct stat about {};
        ASSERT_EQ(stat(path.c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

// A file saved over keeps its mode, whatever the umask, as a shell redirect
// would leave it, the sticky and set-group bits too; and its owner, which
// only root can give away (to "nobody" here; anyone else keeps their own).
TEST_F(SavePng, AReplacedFileKeepsItsModeAndOwner)
{
    const mode_t before = umask(022);
    const bool root = geteuid() == 0;
    const uid_t owner = root ? 65534 : geteuid();
    const gid_t group = root ? 65534 : getegid();
    for (const mode_t mode : {0600, 0640, 0604, 0666, 0700, 0660, 01644, 02640}) {
        const std::string path = folder + "/kept-" + std::to_string(mode) + ".png";
        ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
        if (root) {
            ASSERT_EQ(chown(path.c_str(), owner, group), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        pixels[0].argb ^= 1;  // a new picture over the old one
        EXPECT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
        struct stat about {};
        ASSERT_EQ(stat(path.c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(about.st_uid, owner) << std::oct << mode;
        EXPECT_EQ(about.st_gid, group) << std::oct << mode;
    }
    umask(before);
}

// A file the user may not write is refused with the reason cp gives, and
// left as it was. Root may write any file, so as root the save runs in a
// child that has become the user "nobody" (uid and gid 65534), in a folder
// everyone may write; as anyone else it runs as is.
TEST_F(SavePng, AFileTheUserMayNotWriteIsRefused)
{
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const bool root = geteuid() == 0;
    struct AccessCase {
        const char* name;
        mode_t mode;
        bool ownedByRoot;  // only as root: the file is not the user's own
        bool saved;
    };
    const AccessCase cases[] = {
        {"read-only", 0444, false, false},
        {"no bits at all", 0000, false, false},
        {"someone else's, theirs to write", 0644, true, false},
        {"someone else's, everyone's to write", 0666, true, true},
    };
    const uid_t nobody = 65534;
    for (const AccessCase& c : cases) {
        if (c.ownedByRoot && !root) continue;  // no other user's file to make
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name + ".png";
        ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
        if (root && !c.ownedByRoot) {
            ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const std::string before = FileBytes(path);
        pixels[0].argb ^= 1;
        const ChildResult child = RunInChild([&] {
            if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
                std::exit(2);
            const bool saved = screen.SavePng(path.c_str());
            std::printf("%s", screen.SaveError());
            std::exit(saved ? 0 : 1);
        });
        ASSERT_TRUE(child.exited);
        ASSERT_NE(child.status, 2) << "could not become nobody";
        EXPECT_EQ(child.status, c.saved ? 0 : 1) << child.out;
        EXPECT_EQ(child.out, c.saved ? "" : "cannot write " + path + ": Permission denied");
        struct stat about {};
        ASSERT_EQ(stat(path.c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 07777, c.mode) << "the mode changed";
        if (!c.saved) {
            EXPECT_EQ(FileBytes(path), before) << "the file changed";
        }
    }
    EXPECT_EQ(Names().size(), root ? 4u : 2u) << "something was left beside the files";
}

// Failures past the first write, through the seam: each returns false with
// the reason, keeps the earlier file and leaves nothing beside it.
TEST_F(SavePng, AFailingWriteFlushOrCloseKeepsTheEarlierFileAndLeavesNoTemporary)
{
    const std::string path = folder + "/picture.png";
    ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
    pixels[0] = Color(9, 9, 9, 9);  // so that a replaced file would differ
    struct FaultCase {
        const char* name;
        faults::Plan plan;
        const char* reason;
    };
    faults::Plan writing, flushing, closing;
    writing.writeError = ENOSPC;
    flushing.fsyncFileError = EIO;
    closing.closeError = EDQUOT;  // as NFS reports a full quota
    const FaultCase cases[] = {
        {"write", writing, "No space left on device"},
        {"fsync", flushing, "Input/output error"},
        {"close", closing, "Disk quota exceeded"},
    };
    for (const FaultCase& c : cases) {
        bool saved = true;
        std::vector<std::string> log;
        const std::string before = FileBytes(path);
        {
            faults::Armed seam(c.plan);
            saved = screen.SavePng(path.c_str());
            log = faults::log;
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(std::string(screen.SaveError()), "cannot write " + path + ": " + c.reason)
            << c.name;
        EXPECT_EQ(FileBytes(path), before) << c.name << ": the earlier file changed";
        EXPECT_EQ(Names(), std::vector<std::string>{"picture.png"}) << c.name;
        EXPECT_EQ(std::count(log.begin(), log.end(), "close"), 1) << c.name << ": closed once";
        EXPECT_EQ(std::count(log.begin(), log.end(), "rename"), 0) << c.name;
    }
}

// After the rename the folder is flushed too, so that a crash cannot bring
// the old entry back; a failure there is reported.
TEST_F(SavePng, TheFolderIsFlushedAfterTheRename)
{
    const std::string path = folder + "/picture.png";
    struct stat about {};
    ASSERT_EQ(stat(folder.c_str(), &about), 0);
    const std::string flushFolder = "fsync folder " + std::to_string(about.st_ino);
    {
        faults::Armed seam{faults::Plan()};
        ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
        const auto renamed = std::find(faults::log.begin(), faults::log.end(), "rename");
        ASSERT_NE(renamed, faults::log.end());
        EXPECT_NE(std::find(faults::log.begin(), renamed, "fsync file"), renamed)
            << "the file is flushed before the rename";
        EXPECT_NE(std::find(renamed, faults::log.end(), flushFolder), faults::log.end())
            << "the folder is flushed after the rename";
    }
    // A file system that cannot flush a folder (EINVAL) has nothing to
    // flush: the picture is saved.
    const std::pair<int, const char*> flushes[] = {{EIO, "Input/output error"}, {EINVAL, ""}};
    for (const auto& flush : flushes) {
        faults::Plan plan;
        plan.fsyncFolderError = flush.first;
        faults::Armed seam(plan);
        const bool failed = flush.second[0] != '\0';
        EXPECT_EQ(screen.SavePng(path.c_str()), !failed) << flush.second;
        EXPECT_EQ(std::string(screen.SaveError()),
                  failed ? "cannot flush the folder of " + path + ": " + flush.second : "");
    }
}

// A path longer than SaveError's line gives way in its middle: the start,
// the file's name and the whole reason stay, no character is cut (paths
// that put every byte of a character at the cut, in turn).
TEST_F(SavePng, ALongPathKeepsItsReason)
{
    for (int pad = 0; pad < 9; ++pad) {
        std::string path = folder + "/" + std::string(std::size_t(pad), 'p');
        for (int i = 0; i < 40; ++i) path += "/d\xC3\xA9j\xC3\xA0-vu";
        path += "/picture.png";
        EXPECT_FALSE(screen.SavePng(path.c_str()));
        const std::string why = screen.SaveError();
        const std::string end = "/picture.png: No such file or directory";
        EXPECT_LT(why.size(), sizeof screen.saveError);
        EXPECT_GT(why.size(), sizeof screen.saveError - 8) << "the line is used: " << why;
        EXPECT_EQ(why.rfind("cannot write " + folder, 0), 0u) << why;
        EXPECT_EQ(why.compare(why.size() - end.size(), end.size(), end), 0) << why;
        EXPECT_NE(why.find("..."), std::string::npos) << why;
        // Every é and à whole: each lead byte has its continuation and back.
        std::size_t cut = 0;
        for (std::size_t i = 0; i < why.size(); ++i) {
            const bool lead = why[i] == '\xC3', continuation = (why[i] & 0xC0) == 0x80;
            if (lead) cut += i + 1 == why.size() || (why[i + 1] & 0xC0) != 0x80;
            if (continuation) cut += i == 0 || why[i - 1] != '\xC3';
        }
        EXPECT_EQ(cut, 0u) << why;
    }
}

// The path gives way only where the whole line would not fit, and then by
// no more than it must: each side of the fit, down to a line too short for
// any of the path.
TEST(FileErrorLine, ThePathGivesWayOnlyAsFarAsTheLineNeeds)
{
    const char* path = "/a/long/path/to/the/picture.png";
    const struct {
        std::size_t size;
        const char* line;
    } cases[] = {
        {55, "cannot write /a/long/path/to/the/picture.png: No space"},
        {54, "cannot write /a/long/path/...he/picture.png: No space"},
        {30, "cannot write /...ng: No space"},
        {27, "cannot write ...: No space"},
        {10, "cannot wr"},
    };
    for (const auto& c : cases) {
        char line[64];
        std::memset(line, 'x', sizeof line);
        EXPECT_FALSE(FileError(line, c.size, "cannot write", path, "No space"));
        EXPECT_STREQ(line, c.line) << "a line of " << c.size;
    }
}

TEST_F(SavePng, WithoutABufferFails)
{
    screen.pixels = nullptr;
    EXPECT_FALSE(screen.SavePng((folder + "/none.png").c_str()));
    EXPECT_STRNE(screen.SaveError(), "");
}

// A full disk: a small tmpfs, on which a picture once fits and the next,
// larger one does not. The earlier file must survive whole.
TEST_F(SavePng, AFullDiskFailsAndKeepsTheEarlierFile)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root (CI runs as root)";
    const std::string disk = folder + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=40k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string path = disk + "/picture.png";
    ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
    // A noisy 128 x 128 picture does not compress below 40 KiB.
    std::vector<Color> noisy(std::size_t(128) * 128);
    std::uint32_t seed = 1;
    for (Color& c : noisy) c = Color(seed = seed * 1664525u + 1013904223u);
    screen.width = screen.height = 128;
    screen.pixels = noisy.data();
    ExpectFailureKeeps(path, path);
    EXPECT_NE(std::string(screen.SaveError()).find("No space"), std::string::npos)
        << screen.SaveError();
    EXPECT_EQ(std::system(("test $(ls -A '" + disk + "' | wc -l) -eq 1").c_str()), 0)
        << "the partial file was removed";
    umount(disk.c_str());
}

// The test folders go with everything in them, whatever a test left there;
// a link is removed, not followed.
TEST(TempFolder, RemovesItselfAndAllInItButNotWhatALinkPointsTo)
{
    const TempFolder outside("bc-outside");
    const std::string kept = outside.path() + "/kept";
    ASSERT_EQ(std::system(("touch '" + kept + "'").c_str()), 0);
    std::string path;
    {
        const TempFolder folder("bc-temp");
        path = folder.path();
        ASSERT_EQ(path.rfind("/tmp/bc-temp-", 0), 0u) << path;
        ASSERT_EQ(mkdir((path + "/a").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((path + "/a/b").c_str(), 0500), 0);  // not writable: still removed
        ASSERT_EQ(symlink(outside.path().c_str(), (path + "/a/link").c_str()), 0);
        ASSERT_EQ(std::system(("touch '" + path + "/a/file' '" + path + "/.hidden'").c_str()), 0);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0) << path << " is still there";
    EXPECT_EQ(access(kept.c_str(), F_OK), 0) << "the link was followed";
}

}  // namespace
