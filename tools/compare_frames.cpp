// bresenham-circle-compare: a replay's captured frames against golden ones,
// pixel for pixel, for bresenham_circle_replay_test (and by hand). Plain C++
// over libpng, so that it runs wherever the toolkit builds.
//
//   bresenham-circle-compare GOLDEN CAPTURED [A-B]
//     Each golden frame-NNNNNN.png (those of frames A to B) against the
//     captured one of that name. One line per frame that differs:
//       frame 900: 908 pixels differ, the first at (212, 40): 40,110,50 where
//       the golden frame has 21,128,64
//     and CAPTURED/diff-NNNNNN.png beside it: the captured frame greyed, the
//     differing pixels magenta. Status 0 when every frame matches, 1 when
//     any differs or is missing, 2 when the folders cannot be read.
//   bresenham-circle-compare --update GOLDEN CAPTURED [A-B]
//     Writes the captured frames (A to B: every one of them must be there)
//     as the golden ones; nothing when any is missing or unreadable.
#include "display/files/frame_range.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <dirent.h>
#endif

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row
};

// Fills `why` when the file cannot be read as a PNG.
bool Read(const std::string& path, Picture& picture, std::string& why)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    if (image.width > 65535 || image.height > 65535) {
        png_image_free(&image);
        why = "larger than 65535 pixels a side";
        return false;
    }
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        why = image.message;
        return false;
    }
    return true;
}

bool Write(const std::string& path, const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

// The frame numbers of a folder's frame-NNNNNN.png files, in order.
std::vector<long long> Frames(const std::string& folder)
{
    std::vector<std::string> names;
#ifdef _WIN32
    _finddata_t found{};
    const intptr_t search = _findfirst((folder + "/frame-*.png").c_str(), &found);
    if (search != -1) {
        do names.emplace_back(found.name);
        while (_findnext(search, &found) == 0);
        _findclose(search);
    }
#else
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
        closedir(dir);
    }
#endif
    std::vector<long long> frames;
    for (const std::string& name : names) {
        // frame-NNNNNN.png: six digits between.
        if (name.size() != 16 || name.compare(0, 6, "frame-") != 0 ||
            name.compare(12, 4, ".png") != 0)
            continue;
        long long number = 0;
        bool digits = true;
        for (std::size_t i = 6; i < 12; ++i) {
            digits = digits && name[i] >= '0' && name[i] <= '9';
            number = number * 10 + (name[i] - '0');
        }
        if (digits) frames.push_back(number);
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

std::string Name(long long frame)
{
    char name[32];
    (void)std::snprintf(name, sizeof name, "frame-%06lld.png", frame);
    return name;
}

// The capture's ranges, up to 999999 (six digits, as the captures are named).
bool Range(const char* text, long long& first, long long& last)
{
    return ParseFrameRange(text, first, last) && last < 1000000;
}

std::string Rgb(const std::uint8_t* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// One golden frame against its capture; false with its line printed.
bool Same(const std::string& golden, const std::string& captured, long long frame)
{
    Picture want, got;
    std::string why;
    const std::string name = Name(frame);
    if (!Read(golden + "/" + name, want, why)) {
        std::printf("frame %lld: the golden frame cannot be read: %s\n", frame, why.c_str());
        return false;
    }
    if (!Read(captured + "/" + name, got, why)) {
        std::printf("frame %lld: not captured (%s)\n", frame, why.c_str());
        return false;
    }
    if (want.width != got.width || want.height != got.height) {
        std::printf("frame %lld: %d x %d where the golden frame is %d x %d\n", frame, got.width,
                    got.height, want.width, want.height);
        return false;
    }
    long long differ = 0;
    std::size_t first = 0;
    Picture diff = got;
    for (std::size_t i = 0; i < got.rgb.size(); i += 3) {
        std::uint8_t* d = &diff.rgb[i];
        if (std::memcmp(&got.rgb[i], &want.rgb[i], 3) == 0) {
            const std::uint8_t grey = std::uint8_t((d[0] * 3 + d[1] * 6 + d[2] + 10) / 20 + 64);
            d[0] = d[1] = d[2] = grey;
            continue;
        }
        if (differ++ == 0) first = i;
        d[0] = 255, d[1] = 0, d[2] = 255;
    }
    if (differ == 0) return true;
    const std::size_t pixel = first / 3;
    std::printf(
        "frame %lld: %lld pixels differ, the first at (%zu, %zu): %s where the golden frame "
        "has %s\n",
        frame, differ, pixel % std::size_t(got.width), pixel / std::size_t(got.width),
        Rgb(&got.rgb[first]).c_str(), Rgb(&want.rgb[first]).c_str());
    char diffName[32];
    (void)std::snprintf(diffName, sizeof diffName, "diff-%06lld.png", frame);
    if (!Write(captured + "/" + diffName, diff))
        std::printf("frame %lld: the diff picture %s/%s cannot be written\n", frame,
                    captured.c_str(), diffName);
    return false;
}

int Update(const std::string& golden, const std::string& captured, bool ranged, long long first,
           long long last)
{
    std::vector<long long> frames;
    if (ranged)
        for (long long f = first; f <= last; ++f) frames.push_back(f);
    else
        frames = Frames(captured);
    if (frames.empty()) {
        std::printf("Error in compare : %s holds no captured frames; the golden frames are left "
                    "as they were\n",
                    captured.c_str());
        return 1;
    }
    // Every frame read first: a golden folder is all new or as it was.
    std::vector<Picture> pictures(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string why;
        if (!Read(captured + "/" + Name(frames[i]), pictures[i], why)) {
            std::printf("Error in compare : frame %lld was not captured (%s); the golden frames "
                        "are left as they were\n",
                        frames[i], why.c_str());
            return 1;
        }
    }
#ifdef _WIN32
    (void)_mkdir(golden.c_str());
#else
    (void)mkdir(golden.c_str(), 0777);
#endif
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string path = golden + "/" + Name(frames[i]), fresh = path + ".new";
        if (!Write(fresh, pictures[i])) {
            std::printf("Error in compare : %s cannot be written\n", fresh.c_str());
            return 1;
        }
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string path = golden + "/" + Name(frames[i]);
        (void)std::remove(path.c_str());  // Windows' rename replaces nothing
        if (std::rename((path + ".new").c_str(), path.c_str()) != 0) {
            std::printf("Error in compare : %s cannot be replaced: %s\n", path.c_str(),
                        std::strerror(errno));
            return 1;
        }
    }
    std::printf("%zu golden frames written to %s\n", frames.size(), golden.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool update = argc > 1 && std::strcmp(argv[1], "--update") == 0;
    const int at = update ? 2 : 1;
    if (argc - at < 2 || argc - at > 3) {
        std::printf("usage: bresenham-circle-compare [--update] GOLDEN CAPTURED [A-B]\n");
        return 2;
    }
    const std::string golden = argv[at], captured = argv[at + 1];
    long long first = 0, last = 0;
    const bool ranged = argc - at == 3;
    if (ranged && !Range(argv[at + 2], first, last)) {
        std::printf("Error in compare : %s is not a range of frames like 900-900\n", argv[at + 2]);
        return 2;
    }
    if (update) return Update(golden, captured, ranged, first, last);
    if (!IsFolder(golden)) {
        std::printf("Error in compare : the golden folder %s is missing (make it with "
                    "-DBC_UPDATE_GOLDEN=ON)\n",
                    golden.c_str());
        return 2;
    }
    std::vector<long long> frames;
    for (const long long f : Frames(golden))
        if (!ranged || (f >= first && f <= last)) frames.push_back(f);
    if (frames.empty()) {
        std::printf("Error in compare : the golden folder %s holds no frame-NNNNNN.png%s\n",
                    golden.c_str(), ranged ? " in that range" : "");
        return 2;
    }
    // Frames past the replay's last capture: one line for them all.
    const std::vector<long long> got = Frames(captured);
    const long long lastCaptured = got.empty() ? -1 : got.back();
    int differ = 0;
    for (const long long f : frames) {
        if (f > lastCaptured) {
            std::printf("frames %lld to %lld: not captured (%s)\n", f, frames.back(),
                        got.empty()
                            ? "no frame was"
                            : ("the last was frame " + std::to_string(lastCaptured)).c_str());
            ++differ;
            break;
        }
        differ += Same(golden, captured, f) ? 0 : 1;
    }
    if (differ > 0) return 1;
    std::printf("%zu frames match the golden frames\n", frames.size());
    return 0;
}
