// The bytes of a Tiled map's layer data, written by hand for the tests and
// benchmarks that make maps of their own: the tile ids as little-endian
// 32-bit words, and base64 as Tiled writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::string Base64(const std::string& bytes)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t pad = (3 - bytes.size() % 3) % 3;
    std::string padded = bytes;
    padded.append(pad, '\0');
    std::string out;
    for (std::size_t i = 0; i < padded.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(std::uint8_t(padded[i])) << 16 |
                                std::uint32_t(std::uint8_t(padded[i + 1])) << 8 |
                                std::uint8_t(padded[i + 2]);
        for (int k = 0; k < 4; ++k) out += kDigits[(v >> (18 - 6 * k)) & 63];
    }
    out.replace(out.size() - pad, pad, pad, '=');
    return out;
}

inline std::string Words(const std::vector<std::uint32_t>& ids)
{
    std::string raw;
    for (const std::uint32_t id : ids)
        for (int k = 0; k < 4; ++k) raw += char((id >> (8 * k)) & 0xFF);
    return raw;
}
