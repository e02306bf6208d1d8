// Packs the built page into the executable: one Brotli blob per file, pulled in with .incbin,
// and a sorted index so a request finds its asset by binary search.
#include <brotli/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static std::string content_type(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".wasm", "application/wasm"}, {".png", "image/png"},
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".svg", "image/svg+xml"}, {".webp", "image/webp"},
        {".ico", "image/x-icon"}, {".woff", "font/woff"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"},
        {".otf", "font/otf"}, {".pfb", "application/x-font-type1"}, {".bcmap", "application/octet-stream"},
        {".gz", "application/gzip"}, {".txt", "text/plain; charset=utf-8"}, {".map", "application/json"},
    };
    auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    for (auto& [e, t] : types)
        if (ext == e) return t;
    return "application/octet-stream";
}

static std::string escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: brs_pack_assets <dist> <out.cpp>\n";
        return 2;
    }
    fs::path dist = argv[1];
    fs::path out_cpp = argv[2];
    fs::path out_bin = out_cpp;
    out_bin.replace_extension(".bin");

    std::vector<std::string> paths;
    if (fs::is_directory(dist))
        for (auto& e : fs::recursive_directory_iterator(dist))
            if (e.is_regular_file()) paths.push_back("/" + fs::relative(e.path(), dist).generic_string());
    std::sort(paths.begin(), paths.end());

    std::ofstream bin(out_bin, std::ios::binary);
    std::ostringstream index;
    size_t offset = 0;
    for (auto& p : paths) {
        std::ifstream in(dist / p.substr(1), std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), {});
        std::string packed(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
        size_t packed_size = packed.size();
        bool already = p.ends_with(".gz") || p.ends_with(".woff2") || p.ends_with(".png");
        int quality = already ? 1 : (raw.size() > (4u << 20) ? 9 : 11);
        if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                   reinterpret_cast<const uint8_t*>(raw.data()), &packed_size,
                                   reinterpret_cast<uint8_t*>(packed.data()))) {
            std::cerr << "brotli failed for " << p << "\n";
            return 1;
        }
        bin.write(packed.data(), static_cast<std::streamsize>(packed_size));
        index << "    {\"" << escape(p) << "\", \"" << content_type(p) << "\", " << offset << "u, " << packed_size
              << "u, " << raw.size() << "u},\n";
        offset += packed_size;
    }
    bin.close();

    std::ofstream cpp(out_cpp);
    cpp << "// Generated from the built page; do not edit.\n#include \"app/assets.hpp\"\n\n"
        << "asm(\".section .rodata\\n.balign 16\\n.global brs_asset_blob\\nbrs_asset_blob:\\n.incbin \\\""
        << escape(fs::absolute(out_bin).string()) << "\\\"\\n.byte 0\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char brs_asset_blob[];\n\n"
        << "namespace brs {\nstatic const AssetEntry entries[] = {\n"
        << index.str() << "    {nullptr, nullptr, 0u, 0u, 0u}\n};\n"
        << "const AssetTable embedded_assets{entries, " << paths.size()
        << "u, reinterpret_cast<const char*>(brs_asset_blob)};\n}\n";
    return 0;
}
