/*
 * Reports direct data as unavailable and refuses every import, whatever the argument says.
 */
#include "files/direct_data.hpp"

namespace brs::files {

json direct_data_info() { return {{"available", false}}; }

Result<json> direct_data_import(bool) {
    return fail(command_error_new("store_only", "هذه الخطوة لنسخة المتجر فقط."));
}

}  // namespace brs::files
