#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brs {

struct AssetEntry {
    const char* path;
    const char* content_type;
    size_t offset;
    size_t packed_size;
    size_t size;
};

struct AssetTable {
    const AssetEntry* entries;  // sorted by path
    size_t count;
    const char* blob;
};

extern const AssetTable embedded_assets;

struct Asset {
    std::string_view path;
    std::string_view content_type;
    std::string bytes;
};

// Exact path from the page root ("/index.html"); nullopt when the page has no such file.
std::optional<Asset> find_asset(std::string_view path, const AssetTable& table = embedded_assets);

}  // namespace brs
