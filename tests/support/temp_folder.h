// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends, whether its checks passed, failed or returned early.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

class TempFolder {
public:
    // `prefix` such as "bc-save": the folder is /tmp/bc-save-XXXXXX. Empty
    // path() when it could not be made.
    explicit TempFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
    }
    ~TempFolder()
    {
        if (path_.empty()) return;
        // Depth first, links not followed: the files, then their folders.
        nftw(
            path_.c_str(),
            [](const char* name, const struct stat*, int, struct FTW*) {
                std::remove(name);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
