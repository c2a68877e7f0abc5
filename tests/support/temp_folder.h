// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends, whether its checks passed, failed or returned early.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

// Where RunInChild cannot fork (Windows) the child is the test program run
// again: its folders are the ones the parent made in the same test, in the
// same order, handed over by RunInChild (child_process_windows.cpp).
namespace temp_folder {
inline std::vector<std::string>& Made()  // by the test that runs, in order
{
    static std::vector<std::string> made;
    return made;
}
inline std::vector<std::string>& Given()  // in such a child: the parent's
{
    static std::vector<std::string> given;
    return given;
}
inline std::size_t& Taken()
{
    static std::size_t taken = 0;
    return taken;
}
// There the folders stay until the test ends (RemoveMade), so that a child
// that runs the test again finds what the parent's earlier children wrote.
inline bool& Deferred()
{
    static bool deferred = false;
    return deferred;
}

// Depth first, links not followed: the files, then their folders (which
// remove() takes on POSIX, rmdir() on Windows).
inline void Remove(const std::string& path)
{
    nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) {
            if (std::remove(name) != 0) rmdir(name);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

inline void RemoveMade()
{
    for (const std::string& path : Made())
        if (!path.empty()) Remove(path);
    Made().clear();
}
}  // namespace temp_folder

class TempFolder {
public:
    // `prefix` such as "bc-save": the folder is /tmp/bc-save-XXXXXX. Empty
    // path() when it could not be made.
    explicit TempFolder(const std::string& prefix)
    {
        if (temp_folder::Taken() < temp_folder::Given().size()) {
            path_ = temp_folder::Given()[temp_folder::Taken()++];
            owned_ = false;  // the parent removes it
            return;
        }
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
        temp_folder::Made().push_back(path_);
    }
    ~TempFolder()
    {
        if (path_.empty() || !owned_ || temp_folder::Deferred()) return;
        temp_folder::Remove(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = true;
};
