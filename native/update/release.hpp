#pragma once
// The release check: the service's version record, version comparison and the same-origin rule that
// every installer address must meet before anything is downloaded.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/command_error.hpp"
#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

namespace brs::update {

using nlohmann::json;
using Version = std::array<uint64_t, 3>;

// Three "."-separated unsigned 64-bit decimals after trimming white space, each with an optional "+".
std::optional<Version> split_version(std::string_view text);
std::string version_text(const Version& v);
Version running_version();

// Scheme, host and port with the scheme's default port left out; nullopt when the URL does not parse.
std::optional<std::string> origin_of(std::string_view url);

struct Release {
    Version latest;
    std::string download_url;
    std::string sha256;  // lower case
};

// The messages of a failed fetch differ between the check and the download.
enum class FetchFor { Check, Download };
Result<json> fetch_version_record(const CloudState& cloud, FetchFor purpose);
Result<Release> parse_release(const json& record, std::string_view service_origin);

// The answer of `check_update` for a record.
json check_answer(const json& record, std::string_view service_origin);

}  // namespace brs::update
