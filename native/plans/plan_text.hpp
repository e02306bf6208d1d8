#pragma once
// DXF and IFC drawings as Unicode text: UTF-8 as it is, older files in the code page their header names.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "app/states.hpp"

namespace brs {

// The code page named by $DWGCODEPAGE in the first 64 KiB, 1252 when none is named.
unsigned dxf_code_page(std::string_view bytes);
// Decodes drawing bytes to UTF-8 text.
std::string decode_plan_text(std::string_view bytes);

inline constexpr uint64_t plan_file_limit = 314'572'800;  // 300 MiB

// The file stops at `limit` while it is read too: one that grows after the size check is refused.
Result<std::string> read_plan_text(const Picked& picked, const std::string& path, uint64_t limit = plan_file_limit);

// The file checks both plan commands share: picked, the extension, readable, at most 300 MiB.
Result<uint64_t> check_plan_file(const Picked& picked, const std::string& path,
                                 std::initializer_list<std::string_view> extensions, std::string_view wrong_kind);

}  // namespace brs
