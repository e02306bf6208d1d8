#include "cloud/body.hpp"

#include <algorithm>

namespace brs::cloud {

Result<std::string> request_body_bytes(const json& value) {
    std::string text;
    try {
        text = value.dump(-1, ' ', true, json::error_handler_t::strict);
    } catch (const json::exception& e) {
        return fail(command_error_with_message("internal", e.what()));
    }
    // A "/" can only stand inside a JSON string, so each one is escaped in place, widening from the end
    // (bodies run to tens of megabytes: no second copy).
    size_t slashes = static_cast<size_t>(std::count(text.begin(), text.end(), '/'));
    if (slashes == 0) return text;
    size_t old_size = text.size();
    text.resize(old_size + slashes);
    size_t w = text.size();
    for (size_t r = old_size; r-- > 0;) {
        char c = text[r];
        text[--w] = c;
        if (c == '/') text[--w] = '\\';
    }
    return text;
}

}  // namespace brs::cloud
