#pragma once
// The generic service calls of the page: reads, support posts of a named kind, tickets, the service
// language and the signed-in status.
#include <optional>
#include <string>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

namespace brs::cloud {

struct SupportKind {
    std::string_view kind;
    std::string_view path;  // after "/api/desktop/v1"
    size_t limit;           // bytes of the escaped body
};
const SupportKind* find_support_kind(std::string_view kind);

Result<json> api_get(CloudState& cloud, const std::string& path);
Result<json> support_post(CloudState& cloud, const std::string& kind, const json& body);
Result<json> ticket_post(CloudState& cloud, const std::string& action, const std::string& id, const json& body);
bool valid_ticket_id(std::string_view id);
void set_lang(CloudState& cloud, const std::string& lang);
// Never fails: every outcome is an answer object.
json auth_status(CloudState& cloud);

CommandError message_too_long_error();

}  // namespace brs::cloud
