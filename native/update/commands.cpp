#include "app/command_table.hpp"

namespace brs {

void add_update_commands(CommandTable&) {}

}  // namespace brs
