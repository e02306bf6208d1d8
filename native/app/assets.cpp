/*
 * Finds a page path by binary search in a sorted table and unpacks its Brotli data into a string
 * the caller owns; the path and type it returns still point into the table.
 */
#include "app/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace brs {

std::optional<Asset> find_asset(std::string_view path, const AssetTable& table) {
    const AssetEntry* end = table.entries + table.count;
    const AssetEntry* it = std::lower_bound(table.entries, end, path,
                                            [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    // lower_bound yields the first entry not below the path, so a miss may land on a neighbour.
    if (it == end || std::string_view(it->path) != path) return std::nullopt;

    Asset a{it->path, it->content_type, std::string(it->size, '\0')};
    size_t out = a.bytes.size();
    auto rc = BrotliDecoderDecompress(it->packed_size, reinterpret_cast<const uint8_t*>(table.blob + it->offset),
                                      &out, reinterpret_cast<uint8_t*>(a.bytes.data()));
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || out != it->size) return std::nullopt;
    return a;
}

}  // namespace brs
