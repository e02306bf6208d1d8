#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brs {

using json = nlohmann::json;

// The failure the page is shown: a stable code, a complete Arabic sentence, the service's HTTP status.
// The manage token stays on the native side and is never serialised.
struct CommandError {
    std::string code;
    std::string message;
    std::optional<std::string> manage_token;
    std::optional<json> details;
    uint16_t status = 0;
};

CommandError command_error_new(std::string_view code, std::string_view message);
CommandError command_error_with_message(std::string_view code, std::string message);
json serialize_command_error(const CommandError& e);

}  // namespace brs
