// The tile layers' encodings. A compressed layer is inflated into a buffer
// of exactly the size the map's width and height call for, and one byte
// more is asked for after it: a stream that would give more (a zip bomb
// among them) is stopped there.
#include "game/tile_map_decode.h"

#include <zlib.h>
#ifdef BC_TILE_MAP_ZSTD
#include <zstd.h>
#endif

#include <climits>
#include <cstring>

namespace tile_map {
namespace {

// Turns the content of one layer's data element into 32-bit global ids, or into a sentence saying
// why it cannot. DecodeLayer picks the path from the encoding and compression attributes: XML
// tiles and CSV go through Number straight into ids, while base64 text becomes bytes, is
// decompressed if need be, and is then joined four bytes to an id. Base64, Inflate and Unzstd
// return false with `why` already worded, and DecodeLayer passes that on unchanged. No state is
// kept between calls.
bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Gives -1 for '=' and white space as for any other character outside the alphabet, so Base64 has
// to handle those two before it calls this.
int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Gathers 6 bits a character and emits a byte once 8 are held. "AQID" has the values 0, 16, 8 and
// 3: the second character makes 12 bits and gives byte 1 with 4 left, the third gives byte 2 with
// 2 left, the fourth gives byte 3 with none left.
bool Base64(const char* text, std::string& out, std::string& why)
{
    out.clear();
    out.reserve(std::strlen(text) / 4 * 3);
    std::uint32_t bits = 0;
    int held = 0, padding = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (Space(*p)) continue;
        // Padding is counted, not decoded. Once one '=' is seen, any further data character is
        // refused below, while white space may still follow.
        if (*p == '=') {
            ++padding;
            continue;
        }
        const int value = Sextet(*p);
        if (value < 0 || padding > 0) {
            why = "not base64 (a '" + std::string(1, *p) + "' in the data)";
            return false;
        }
        // Bits already emitted stay in the word and drop off its top as it shifts. The type is
        // unsigned, so that is well defined, and the mask below picks out the current byte.
        bits = bits << 6 | std::uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(char((bits >> held) & 0xFF));
        }
    }
    return true;
}

std::string Bytes(std::size_t n) { return std::to_string(n) + " bytes"; }

// `out` must have room for `expected` bytes. The result is kept in `rc` and put into words after
// inflateEnd, so every path past a successful inflateInit2 releases the stream.
bool Inflate(const std::string& in, bool gzip, unsigned char* out, std::size_t expected,
             std::string& why)
{
    // zlib counts bytes in uInt, so a larger size would be cut short by the casts below.
    if (in.size() > UINT_MAX || expected > UINT_MAX) {
        why = "a compressed layer too large to read";
        return false;
    }
    z_stream stream{};
    // 15 allows the largest window; adding 16 makes zlib expect a gzip header and trailer in place
    // of its own.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        why = "cannot start zlib";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = uInt(in.size());
    stream.next_out = out;
    stream.avail_out = uInt(expected);
    // All the input and all the output space are given at once, so a single call is enough for a
    // layer of the right size.
    int rc = inflate(&stream, Z_FINISH);
    // A full buffer without the end of the stream means either more data or a missing tail. The
    // spare byte tells them apart: if it is filled the layer is too long, otherwise `rc` says what
    // went wrong.
    if (rc != Z_STREAM_END && stream.avail_out == 0 && rc != Z_DATA_ERROR) {
        unsigned char extra = 0;
        stream.next_out = &extra;
        stream.avail_out = 1;
        rc = inflate(&stream, Z_FINISH);
        // Z_BUF_ERROR + 100 lies outside zlib's own codes, so the messages below can tell this
        // case from a truncated stream.
        if (stream.avail_out == 0) rc = Z_BUF_ERROR + 100;  // more than expected
    }
    const std::size_t got = expected - stream.avail_out;
    inflateEnd(&stream);
    if (rc == Z_STREAM_END && got == expected) return true;
    const char* name = gzip ? "gzip" : "zlib";
    if (rc == Z_BUF_ERROR + 100)
        why = std::string("a ") + name + " layer that decodes to more than " + Bytes(expected);
    else if (rc == Z_STREAM_END)
        why = std::string("a ") + name + " layer that decodes to " + Bytes(got) + ", not " +
              Bytes(expected);
    else if (rc == Z_BUF_ERROR)
        why = std::string("a truncated ") + name + " layer";
    else
        why = std::string("a damaged ") + name + " layer (" +
              (stream.msg != nullptr ? stream.msg : "bad data") + ")";
    return false;
}

#ifdef BC_TILE_MAP_ZSTD
// Keeps to the same contract as Inflate. zstd answers 0 when a frame is complete, an error code
// that ZSTD_isError knows, or another value when there is more to do. `rc` starts at 1 so that it
// reads as unfinished until the first call.
bool Unzstd(const std::string& in, unsigned char* out, std::size_t expected, std::string& why)
{
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (stream == nullptr) {
        why = "cannot start zstd";
        return false;
    }
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out, expected, 0};
    std::size_t rc = 1;
    while (output.pos < output.size) {
        rc = ZSTD_decompressStream(stream, &output, &input);
        // Without the test for used-up input, a truncated stream would keep the loop going with
        // nothing left to feed it.
        if (ZSTD_isError(rc) || rc == 0 || input.pos == input.size) break;
    }
    bool more = false;
    // The extra call also lets a frame finish when only its tail, such as a checksum, is still
    // unread: no byte comes out, `rc` becomes 0 and the layer is accepted.
    if (!ZSTD_isError(rc) && rc != 0 && output.pos == output.size) {
        unsigned char extra = 0;
        ZSTD_outBuffer one{&extra, 1, 0};
        rc = ZSTD_decompressStream(stream, &one, &input);
        more = one.pos > 0;
    }
    ZSTD_freeDStream(stream);
    // Tested before `rc`, which may well be non-zero here and would make an overlong layer read as
    // a truncated one.
    if (more) {
        why = "a zstd layer that decodes to more than " + Bytes(expected);
        return false;
    }
    if (ZSTD_isError(rc)) {
        why = std::string("a damaged zstd layer (") + ZSTD_getErrorName(rc) + ")";
        return false;
    }
    if (rc != 0) {
        why = "a truncated zstd layer";
        return false;
    }
    if (output.pos != expected) {
        why = "a zstd layer that decodes to " + Bytes(output.pos) + ", not " + Bytes(expected);
        return false;
    }
    return true;
}
#endif

// Global ids written as decimal numbers (CSV, XML tiles); false past 32 bits.
bool Number(const char*& p, std::uint32_t& out)
{
    if (*p < '0' || *p > '9') return false;
    std::uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + std::uint64_t(*p - '0');
        // Checked at each digit, so the 64-bit value cannot overflow however long the number is.
        // On failure `out` is untouched and `p` stays on the digit that went too far.
        if (value > 0xFFFFFFFFu) return false;
        ++p;
    }
    out = std::uint32_t(value);
    return true;
}

std::string Count(std::size_t got, std::size_t cells)
{
    return "a truncated layer (" + std::to_string(got) + " of " + std::to_string(cells) + " tiles)";
}

}  // namespace

bool HasZstd()
{
#ifdef BC_TILE_MAP_ZSTD
    return true;
#else
    return false;
#endif
}

// Gives `out` its full size before anything is read, so the readers can write by index. After a
// failure it may hold zeros or part of the layer and should not be used.
bool DecodeLayer(const pugi::xml_node& data, std::size_t cells, std::vector<std::uint32_t>& out,
                 std::string& why)
{
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    out.assign(cells, 0);
    if (encoding.empty() || encoding == "csv") {
        if (!compression.empty()) {
            why = "compression '" + compression + "' on a layer that is not base64";
            return false;
        }
        std::size_t got = 0;
        if (encoding.empty()) {
            for (const pugi::xml_node tile : data.children("tile")) {
                if (got == cells) {
                    why = "a layer of more than " + std::to_string(cells) + " tiles";
                    return false;
                }
                // A tile without a gid is an empty cell, id 0. Number stops at the first character
                // that is not a digit, so the test for the end of the text refuses "12x".
                const char* p = tile.attribute("gid").as_string("0");
                if (!Number(p, out[got]) || *p != '\0') {
                    why = "a tile gid \"" + std::string(tile.attribute("gid").value()) +
                          "\" that is not a global id";
                    return false;
                }
                ++got;
            }
        } else {
            const char* p = data.text().get();
            while (Space(*p)) ++p;
            while (*p != '\0') {
                std::uint32_t value = 0;
                if (!Number(p, value)) {
                    why = "a CSV layer with '" + std::string(1, *p) + "' where a number should be";
                    return false;
                }
                // Tested before the write, since `out` has exactly `cells` entries.
                if (got == cells) {
                    why = "a layer of more than " + std::to_string(cells) + " tiles";
                    return false;
                }
                out[got++] = value;
                while (Space(*p)) ++p;
                // One comma at most is skipped after a number, so a trailing comma is accepted,
                // while in "1,,2" the second comma is refused as not being a number.
                if (*p == ',') ++p;
                while (Space(*p)) ++p;
            }
        }
        if (got != cells) {
            why = Count(got, cells);
            return false;
        }
        return true;
    }
    if (encoding != "base64") {
        why = "an unknown encoding '" + encoding + "'";
        return false;
    }
    std::string bytes;
    if (!Base64(data.text().get(), bytes, why)) return false;
    const std::size_t expected = cells * 4;
    std::vector<unsigned char> raw;
    // Points into `bytes` or, after decompression, into `raw`. Both are declared outside the
    // branches so that they outlive the final loop.
    const unsigned char* words = reinterpret_cast<const unsigned char*>(bytes.data());
    if (compression.empty()) {
        // With 3 cells, 12 bytes are expected: 10 bytes are reported as 2 of 3 tiles, and 13 as a
        // layer of the wrong size.
        if (bytes.size() != expected) {
            why = bytes.size() < expected
                      ? Count(bytes.size() / 4, cells)
                      : "a layer of " + Bytes(bytes.size()) + ", not " + Bytes(expected);
            return false;
        }
    } else {
        raw.resize(expected);
        if (compression == "zlib" || compression == "gzip") {
            if (!Inflate(bytes, compression == "gzip", raw.data(), expected, why)) return false;
        } else if (compression == "zstd") {
#ifdef BC_TILE_MAP_ZSTD
            if (!Unzstd(bytes, raw.data(), expected, why)) return false;
#else
            why = "zstd-compressed layer (not built with zstd)";
            return false;
#endif
        } else {
            why = "an unknown compression '" + compression + "'";
            return false;
        }
        words = raw.data();
    }
    // Building each id by shifts gives the same result on any host byte order: the bytes 1, 2, 0,
    // 0 make 1 + 2 * 256 = 513.
    for (std::size_t i = 0; i < cells; ++i, words += 4)  // little-endian, as Tiled writes them
        out[i] = std::uint32_t(words[0]) | std::uint32_t(words[1]) << 8 |
                 std::uint32_t(words[2]) << 16 | std::uint32_t(words[3]) << 24;
    return true;
}

}  // namespace tile_map
