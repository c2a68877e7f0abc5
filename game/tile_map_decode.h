// A tile layer's <data> as Tiled writes it: XML tiles, CSV, or base64 plain,
// zlib, gzip or zstd. Not installed.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tile_map {

// Exactly `cells` global ids (flags included) from `data` into `out`; false
// with the reason in `why` for anything else: an unknown encoding or
// compression, a wrong count, a stream that decodes to another size (a
// compressed one is stopped one byte past the size expected).
bool DecodeLayer(const pugi::xml_node& data, std::size_t cells, std::vector<std::uint32_t>& out,
                 std::string& why);

// Whether this build reads zstd-compressed layers.
bool HasZstd();

}  // namespace tile_map
