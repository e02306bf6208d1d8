/*
 * Builds error records with status 0 and no details, and turns a record into the JSON object the
 * page receives.
 */
#include "app/command_error.hpp"

namespace brs {

CommandError command_error_new(std::string_view code, std::string_view message) {
    return CommandError{std::string(code), std::string(message), std::nullopt, std::nullopt, 0};
}

CommandError command_error_with_message(std::string_view code, std::string message) {
    return CommandError{std::string(code), std::move(message), std::nullopt, std::nullopt, 0};
}

json serialize_command_error(const CommandError& e) {
    json j = {{"code", e.code}, {"message", e.message}, {"status", e.status}};
    // The key is left out, not sent as null, when there are no details.
    if (e.details) j["details"] = *e.details;
    return j;
}

}  // namespace brs
