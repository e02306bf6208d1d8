#include "app/command_table.hpp"

namespace brs {

void add_plans_commands(CommandTable&) {}

}  // namespace brs
