#include "app/command_table.hpp"

namespace brs {

void add_pdf_commands(CommandTable&) {}

}  // namespace brs
