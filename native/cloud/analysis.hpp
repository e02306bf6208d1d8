#pragma once
// The analysis job calls: each checks its request before anything is sent, then makes one POST
// through the authorised call and hands the service's answer back unchanged.
#include <string>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

namespace brs::cloud {

inline constexpr size_t analysis_body_limit = 36700160;  // 35 MiB of escaped body text

Result<json> analyze_json(CloudState& cloud, const std::string& kind, const json& body);
Result<json> takeoff_job(CloudState& cloud, const std::string& action, const std::string& id, const json& body);
Result<json> boq_read_job(CloudState& cloud, const std::string& action, const std::string& id, const json& body);

// What is sent, or the refusal; no network. `analysis_request` gives the path and the body bytes.
struct AnalysisRequest {
    std::string path;
    std::string body;
};
Result<AnalysisRequest> analysis_request(const std::string& kind, const json& body);
Result<AnalysisRequest> takeoff_request(const std::string& action, const std::string& id, const json& body);
Result<AnalysisRequest> boq_read_request(const std::string& action, const std::string& id, const json& body);
bool valid_job_id(std::string_view id);

}  // namespace brs::cloud
