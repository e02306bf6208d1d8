#include "app/command_table.hpp"

namespace brs {

void add_storage_commands(CommandTable&) {}

}  // namespace brs
