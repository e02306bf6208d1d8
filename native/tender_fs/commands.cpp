#include "app/command_table.hpp"

namespace brs {

void add_tender_fs_commands(CommandTable&) {}

}  // namespace brs
