#include "app/command_table.hpp"

namespace brs {

void add_cloud_commands(CommandTable&) {}

}  // namespace brs
