// The door's image calls: SDL2_image's decoders over memory, the surfaces
// they give, the allocation limit around a decode, and PNG encoding into
// memory.
#include "media/csdl.h"

#include "media/csdl_parts.h"

#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

const char csdl_parts::images = 0;

void CSDL::Free(void* memory) { SDL_free(memory); }
SDL_RWops* CSDL::RWFromConstMem(const void* memory, int size)
{
    return SDL_RWFromConstMem(memory, size);
}
int CSDL::RWclose(SDL_RWops* source) { return SDL_RWclose(source); }
SDL_Surface* CSDL::LoadJPG_RW(SDL_RWops* source) { return IMG_LoadJPG_RW(source); }
SDL_Surface* CSDL::LoadBMP_RW(SDL_RWops* source) { return IMG_LoadBMP_RW(source); }
SDL_Surface* CSDL::LoadTGA_RW(SDL_RWops* source) { return IMG_LoadTGA_RW(source); }
SDL_Surface* CSDL::LoadQOI_RW(SDL_RWops* source) { return IMG_LoadQOI_RW(source); }
SDL_Surface* CSDL::LoadWEBP_RW(SDL_RWops* source) { return IMG_LoadWEBP_RW(source); }
SDL_Surface* CSDL::ConvertSurfaceFormat(SDL_Surface* surface, std::uint32_t format,
                                        std::uint32_t flags)
{
    return SDL_ConvertSurfaceFormat(surface, format, flags);
}
void CSDL::FreeSurface(SDL_Surface* surface) { SDL_FreeSurface(surface); }

namespace {

SDL_malloc_func sdlMalloc = nullptr;
SDL_calloc_func sdlCalloc = nullptr;
SDL_realloc_func sdlRealloc = nullptr;
SDL_free_func sdlFree = nullptr;
// Per thread on the desktop, where SDL's audio thread allocates too and must
// not meet a limit set around a load on the main thread. The browser build
// (bulk memory, no threads) has one thread, on which every media call is
// made, and Debian's emscripten refuses a thread_local there: one static.
#ifdef __EMSCRIPTEN__
std::size_t allocationLimit = 0;
#else
thread_local std::size_t allocationLimit = 0;
#endif

void* LimitedMalloc(std::size_t size)
{
    return allocationLimit != 0 && size > allocationLimit ? nullptr : sdlMalloc(size);
}
void* LimitedCalloc(std::size_t count, std::size_t size)
{
    const bool over = allocationLimit != 0 && size != 0 && count > allocationLimit / size;
    return over ? nullptr : sdlCalloc(count, size);
}
void* LimitedRealloc(void* memory, std::size_t size)
{
    return allocationLimit != 0 && size > allocationLimit ? nullptr : sdlRealloc(memory, size);
}
void LimitedFree(void* memory) { sdlFree(memory); }

}  // namespace

void CSDL::SetAllocationLimit(std::size_t bytes)
{
    static const bool installed = [] {
        SDL_GetMemoryFunctions(&sdlMalloc, &sdlCalloc, &sdlRealloc, &sdlFree);
        return SDL_SetMemoryFunctions(LimitedMalloc, LimitedCalloc, LimitedRealloc, LimitedFree) ==
               0;
    }();
    allocationLimit = installed ? bytes : 0;
}

namespace {

// An SDL_RWops that collects what is written into one growing SDL_malloc'd
// block: where IMG_SavePNG_RW writes the file's bytes.
struct MemorySink {
    unsigned char* bytes = nullptr;
    std::size_t size = 0, capacity = 0;
    bool failed = false;
};

std::size_t SinkWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count)
{
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    const std::size_t n = size * count;
    if (count != 0 && n / count != size) return 0;
    if (sink->size + n > sink->capacity) {
        std::size_t capacity = sink->capacity == 0 ? 65536 : sink->capacity;
        while (capacity < sink->size + n) capacity *= 2;
        void* grown = SDL_realloc(sink->bytes, capacity);
        if (grown == nullptr) {
            sink->failed = true;
            return 0;
        }
        sink->bytes = static_cast<unsigned char*>(grown);
        sink->capacity = capacity;
    }
    std::memcpy(sink->bytes + sink->size, data, n);
    sink->size += n;
    return count;
}

Sint64 SinkSize(SDL_RWops* rw)
{
    return Sint64(static_cast<MemorySink*>(rw->hidden.unknown.data1)->size);
}
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence)
{
    // Writers ask where they are; moving back is not supported.
    const Sint64 at = Sint64(static_cast<MemorySink*>(rw->hidden.unknown.data1)->size);
    return (whence == RW_SEEK_CUR && offset == 0) || (whence == RW_SEEK_END && offset == 0) ? at
                                                                                            : -1;
}
std::size_t SinkRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }
int SinkClose(SDL_RWops* rw)
{
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

int CSDL::EncodePNG(const void* pixels, int w, int h, int pitch, void** png, std::size_t* size)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), w, h, 32,
                                                              pitch, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return -1;
    MemorySink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        SDL_FreeSurface(surface);
        return -1;
    }
    rw->size = SinkSize;
    rw->read = SinkRead;
    rw->seek = SinkSeek;
    rw->write = SinkWrite;
    rw->close = SinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    const int result = IMG_SavePNG_RW(surface, rw, 1);
    SDL_FreeSurface(surface);
    if (result != 0 || sink.failed) {
        if (sink.failed) SDL_SetError("out of memory while encoding the PNG");
        SDL_free(sink.bytes);
        return -1;
    }
    *png = sink.bytes;
    *size = sink.size;
    return 0;
}
