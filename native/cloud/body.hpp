#pragma once
#include <string>

#include "app/result.hpp"

namespace brs::cloud {

// The body text of the service calls: compact JSON, "/" written "\/", every character above U+007F as a
// lower-case "\u" escape (UTF-16 units). Pure ASCII; the size limits count these bytes.
Result<std::string> request_body_bytes(const json& value);

}  // namespace brs::cloud
