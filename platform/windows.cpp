// The platform calls on Windows (mingw-w64 and MSVC's runtime): UTF-8 paths
// through the wide-character calls, with the \\?\ form for long ones; files
// binary and not inherited.
#include "platform/files.h"
#include "platform/program_folder.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <dxgi.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// errno for the last Win32 error.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

bool Fail(DWORD error)
{
    errno = ErrnoOf(error);
    return false;
}

// The UTF-16 form of a UTF-8 path, in the \\?\ form when long (past
// MAX_PATH the plain calls refuse it); empty with errno EINVAL when the
// path is not UTF-8.
std::wstring Wide(const char* path)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        errno = EINVAL;
        return std::wstring();
    }
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &wide[0], length);
    wide.resize(std::size_t(length - 1));
    if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
    if (written == 0 || written >= size) return wide;
    full.resize(written);
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string Utf8(const std::wstring& wide)
{
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(std::size_t(length - 1));
    return utf8;
}

// The file a link (a reparse point) leads to, or empty when it leads nowhere.
std::string Resolved(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::vector<wchar_t> name(32768);
    const DWORD length =
        GetFinalPathNameByHandleW(file, name.data(), DWORD(name.size()), VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= name.size()) return std::string();
    std::wstring final(name.data(), length);
    if (final.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.compare(0, 4, L"\\\\?\\") == 0)
        final = final.substr(4);
    return Utf8(final);
}

}  // namespace

int OpenToRead(const char* path)
{
    const std::wstring wide = Wide(path);
    if (wide.empty()) {
        if (path[0] == '\0') errno = ENOENT;
        return -1;
    }
    // Shared for deleting too: as on POSIX, a file being read (a music
    // streamed from it) may be deleted meanwhile, and is read on to its end.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        (void)Fail(GetLastError());
        if (errno == EACCES) {
            // Windows refuses to open a folder as a file; POSIX opens it, and
            // the caller then finds a folder.
            const DWORD attributes = GetFileAttributesW(wide.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                errno = EISDIR;
        }
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

bool Facts(int fd, FileFacts& facts)
{
    struct _stati64 about {};
    if (_fstati64(fd, &about) != 0) return false;
    facts.regular = (about.st_mode & _S_IFMT) == _S_IFREG;
    facts.folder = (about.st_mode & _S_IFMT) == _S_IFDIR;
    facts.size = std::int64_t(about.st_size);
    return true;
}

long long Read(int fd, void* data, std::size_t size)
{
    return _read(fd, data, unsigned(size < (1u << 30) ? size : (1u << 30)));
}
long long Seek(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }
int Close(int fd) { return _close(fd); }

int OpenToWrite(const char* path)
{
    const std::wstring wide = Wide(path);
    if (wide.empty()) {
        if (path[0] == '\0') errno = ENOENT;
        return -1;
    }
    const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EACCES) {  // a folder, as in OpenToRead
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            errno = EISDIR;
    }
    return fd;
}

std::string ProgramName()
{
    std::vector<wchar_t> name(32768);
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (length == 0 || length >= name.size()) return std::string();
    std::wstring path(name.data(), length);
    const std::size_t slash = path.find_last_of(L"\\/");
    return Utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

const std::string& ProgramFolder()
{
    static const std::string folder = [] {
        std::vector<wchar_t> name(32768);
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0 || length >= name.size()) return std::string();
        const std::wstring path(name.data(), length);
        const std::size_t slash = path.find_last_of(L"\\/");
        return slash == std::wstring::npos ? std::string() : Utf8(path.substr(0, slash + 1));
    }();
    return folder;
}

bool Destination(const char* path, std::string& target, Kept& kept, bool& exists)
{
    target = path;
    exists = false;
    kept = Kept();
    std::wstring wide = Wide(path);
    if (wide.empty()) {
        if (path[0] == '\0') errno = ENOENT;
        return false;
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Nothing there yet (a missing folder is found when the file is made).
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        return Fail(error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        target = Resolved(wide);
        if (target.empty()) {
            errno = ENOENT;  // a dangling link
            return false;
        }
        wide = Wide(target.c_str());
        attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        errno = EEXIST;
        return false;
    }
    // MoveFileEx would refuse it, after the work: refused first, as on POSIX.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return false;
    }
    exists = true;
    return true;
}

std::uint64_t Entropy()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return std::uint64_t(counter.QuadPart) ^
           (std::uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) << 7 ^
           std::uint64_t(GetCurrentProcessId()) << 44;
}

int CreateNew(const std::string& path)
{
    const std::wstring wide = Wide(path.c_str());
    if (wide.empty()) return -1;
    return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

// Windows files have no POSIX mode or owner to keep; a read-only file was
// refused before.
bool Keep(int, const Kept&) { return true; }

long long Write(int fd, const void* data, std::size_t size)
{
    return _write(fd, data, unsigned(size < (1u << 30) ? size : (1u << 30)));
}
bool Flush(int fd) { return _commit(fd) == 0; }

// MoveFileEx replaces an existing file, as rename does not on Windows, and
// returns once the move is on the disk.
bool Replace(const std::string& from, const std::string& to)
{
    const std::wstring source = Wide(from.c_str()), destination = Wide(to.c_str());
    if (source.empty() || destination.empty()) return false;
    if (MoveFileExW(source.c_str(), destination.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return Fail(GetLastError());
    return true;
}

bool Remove(const std::string& path)
{
    const std::wstring wide = Wide(path.c_str());
    return !wide.empty() && _wunlink(wide.c_str()) == 0;
}

// MOVEFILE_WRITE_THROUGH flushed the folder's entry with the move.
bool FlushFolderOf(const std::string&) { return true; }

namespace {

// A function of a loaded library, as its own type (through void*: FARPROC
// is a type of no arguments).
template <typename Function> Function Find(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The GL_RENDERER of an OpenGL context on a hidden window of its own, or
// empty; opengl32.dll loaded for the question only.
std::string OpenGLRenderer()
{
    HMODULE gl = LoadLibraryW(L"opengl32.dll");
    if (gl == nullptr) return std::string();
    using CreateContext = HGLRC(WINAPI*)(HDC);
    using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
    using DeleteContext = BOOL(WINAPI*)(HGLRC);
    using GetString = const unsigned char*(WINAPI*)(unsigned);
    auto create = Find<CreateContext>(gl, "wglCreateContext");
    auto makeCurrent = Find<MakeCurrent>(gl, "wglMakeCurrent");
    auto remove = Find<DeleteContext>(gl, "wglDeleteContext");
    auto getString = Find<GetString>(gl, "glGetString");
    std::string name;
    HWND window = create && makeCurrent && remove && getString
                      ? CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr)
                      : nullptr;
    HDC dc = window != nullptr ? GetDC(window) : nullptr;
    if (dc != nullptr) {
        PIXELFORMATDESCRIPTOR format{};
        format.nSize = sizeof format;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 32;
        const int chosen = ChoosePixelFormat(dc, &format);
        HGLRC context = chosen != 0 && SetPixelFormat(dc, chosen, &format) ? create(dc) : nullptr;
        if (context != nullptr && makeCurrent(dc, context)) {
            const unsigned char* renderer = getString(0x1F01 /* GL_RENDERER */);
            if (renderer != nullptr) name = reinterpret_cast<const char*>(renderer);
            makeCurrent(nullptr, nullptr);
        }
        if (context != nullptr) remove(context);
        ReleaseDC(window, dc);
    }
    if (window != nullptr) DestroyWindow(window);
    FreeLibrary(gl);
    return name;
}

// The default DXGI adapter's description (the one Direct3D takes), or empty.
std::string DxgiAdapter()
{
    HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
    if (dxgi == nullptr) return std::string();
    using CreateFactory = HRESULT(WINAPI*)(REFIID, void**);
    auto createFactory = Find<CreateFactory>(dxgi, "CreateDXGIFactory1");
    std::string name;
    IDXGIFactory1* factory = nullptr;
    if (createFactory != nullptr &&
        SUCCEEDED(createFactory(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
        IDXGIAdapter1* adapter = nullptr;
        if (SUCCEEDED(factory->EnumAdapters1(0, &adapter))) {
            DXGI_ADAPTER_DESC1 about{};
            if (SUCCEEDED(adapter->GetDesc1(&about))) {
                name = Utf8(about.Description);
                // WARP, whatever the system's language calls it.
                if ((about.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0 ||
                    (about.VendorId == 0x1414 && about.DeviceId == 0x8C))
                    name += " (Microsoft Basic Render Driver)";
            }
            adapter->Release();
        }
        factory->Release();
    }
    FreeLibrary(dxgi);
    return name;
}

}  // namespace

const char* GraphicsAdapter()
{
    static const std::string name = [] {
        // Wine's ntdll names itself; its Direct3D adapters are made-up cards.
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        const bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
        return wine ? OpenGLRenderer() : DxgiAdapter();
    }();
    return name.empty() ? nullptr : name.c_str();
}

std::ptrdiff_t CacheBytes(int level)
{
    DWORD bytes = 0;
    GetLogicalProcessorInformation(nullptr, &bytes);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return 0;
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(
        bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (GetLogicalProcessorInformation(entries.data(), &bytes) == 0) return 0;
    int best = 0;
    std::ptrdiff_t size = 0;
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
        if (entry.Relationship != RelationCache || (entry.ProcessorMask & 1) == 0) continue;
        const CACHE_DESCRIPTOR& cache = entry.Cache;
        if (cache.Type != CacheUnified && cache.Type != CacheData) continue;
        if (level != 0 && cache.Level != level) continue;
        if (cache.Level > best && cache.Size > 0) {
            best = cache.Level;
            size = std::ptrdiff_t(cache.Size);
        }
    }
    return size;
}

}  // namespace platform
