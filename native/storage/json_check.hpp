#pragma once
// Whether a text is one JSON document (RFC 8259), checked without building anything: the company
// database is checked on every save and can be tens of megabytes, so the check must cost next to
// nothing beside sealing and writing it.
#include <optional>
#include <string>
#include <string_view>

namespace brs::storage {

// Nothing when the text is one JSON value with optional whitespace around it; otherwise what is wrong
// and where ("expected value at line 1 column 2").
std::optional<std::string> json_problem(std::string_view text);

}  // namespace brs::storage
