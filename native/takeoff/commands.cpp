#include "app/command_table.hpp"

namespace brs {

void add_takeoff_commands(CommandTable&) {}

}  // namespace brs
