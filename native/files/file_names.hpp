#pragma once
// Names and types of the files the page touches: the extension lists, the header values that carry
// paths and names, and the rules a name from the page must pass before it becomes part of a path.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brs::files {

using Extensions = std::span<const std::string_view>;

// The open dialog's filter "Plans, BOQ & images".
extern const Extensions open_filter_extensions;
// Files listed by the folder walk; also the types a dropped file may have.
extern const Extensions scan_extensions;
extern const Extensions project_extensions;
// Types the page may save, and read.
extern const Extensions save_extensions;
extern const Extensions readable_extensions;

std::string ascii_lower(std::string_view text);
// True when the lower-cased name ends with "." and one of `list`.
bool has_extension(std::string_view name, Extensions list);

// Reading limits: 400 MiB for drawings and models (.dwg, .dxf, .ifc), 100 MiB for everything else.
struct SizeLimit {
    uint64_t bytes;
    std::string_view message;  // the too_large sentence
};
SizeLimit size_limit_for(std::string_view name);

// A path or name sent in a request header: printable ASCII or tab, percent-decoded as a form field
// ("+" is a blank, "%2B" a plus), and valid UTF-8 once decoded. nullopt when missing or invalid.
std::optional<std::string> decode_header_value(const std::string* raw);

// The name of a companion file written beside a save target: 1 to 200 bytes, no path or reserved
// characters, no control characters, not hidden, ending ".csv" in any letter case.
bool allowed_beside_name(std::string_view name);

// A dropped file's name as it is kept: the last path component, reserved and control characters
// replaced with "_", leading and trailing dots removed. May be empty.
std::string sanitize_dropped_name(std::string_view name);

}  // namespace brs::files
