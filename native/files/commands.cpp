#include "app/command_table.hpp"

namespace brs {

void add_files_commands(CommandTable&) {}

}  // namespace brs
