#pragma once
// The one set of name rules every exported file and folder passes; the page applies the same rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_error.hpp"

namespace brs {

struct NameProblem {
    std::string reason;  // empty, dot, chars, edge, reserved, system, seg_long, too_deep, too_long, ext, bytes_long
    std::string subject; // the failing segment, or the whole path
};

inline constexpr size_t segment_max_chars = 100;   // UTF-16 code units
inline constexpr size_t path_max_chars = 200;
inline constexpr size_t path_max_segments = 4;
// 255 bytes for a name, less the temporary suffix ".xxxxxxxx.brstmp".
inline constexpr size_t name_max_bytes = 239;

std::optional<NameProblem> check_segment(std::string_view segment);
// Splits at "/" and "\", checks every segment, the depth, the length and the file type.
// On success `segments` holds the checked segments.
std::optional<NameProblem> check_rel_path(std::string_view rel_nfc, std::vector<std::string>& segments);

bool allowed_export_type(std::string_view file_name);
size_t utf16_length(std::string_view utf8);

CommandError bad_name_error(const NameProblem& p);

// Header values of an export write: percent-decoded ("+" stays "+"), valid UTF-8, no control character.
std::optional<std::string> decode_header_strict(std::string_view encoded);

}  // namespace brs
