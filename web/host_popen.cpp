// popen for the wasm tests under node: the command runs on the host, through
// node's child_process, and what it printed is read back from memory.
// Emscripten's own popen cannot start a process at all; the tests that read
// a reference from a host tool (pcf2bdf) need one.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Runs COMMAND; the size of what it printed, kept until CopyOutput.
// clang-format off
EM_JS(int, RunOnHost, (const char* command), {
    let output;
    try {
        output = require('child_process').execSync(UTF8ToString(command), {
            stdio: ['ignore', 'pipe', 'inherit'],
            maxBuffer: 1 << 28
        });
    } catch (error) {
        output = error.stdout || new Uint8Array(0);
    }
    Module.bcHostOutput = output;
    return output.length;
});

EM_JS(void, CopyOutput, (char* to), {
    HEAPU8.set(Module.bcHostOutput, to);
    Module.bcHostOutput = undefined;
});
// clang-format on

std::map<FILE*, char*> buffers;  // each stream's bytes, freed by pclose

}  // namespace

extern "C" FILE* popen(const char* command, const char* mode)
{
    if (mode == nullptr || mode[0] != 'r') return nullptr;
    const int size = RunOnHost(command);
    char* bytes = static_cast<char*>(std::malloc(std::size_t(size) + 1));
    if (bytes == nullptr) return nullptr;
    CopyOutput(bytes);
    FILE* stream = fmemopen(bytes, std::size_t(size), "r");
    if (stream == nullptr) {
        std::free(bytes);
        return nullptr;
    }
    buffers[stream] = bytes;
    return stream;
}

extern "C" int pclose(FILE* stream)
{
    const auto found = buffers.find(stream);
    const int result = std::fclose(stream);
    if (found != buffers.end()) {
        std::free(found->second);
        buffers.erase(found);
    }
    return result;
}
