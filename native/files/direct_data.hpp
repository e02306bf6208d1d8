#pragma once
// Importing the data of another installation is offered only by the store edition; this one says so.
#include "app/result.hpp"

namespace brs::files {

json direct_data_info();
Result<json> direct_data_import(bool take);

}  // namespace brs::files
