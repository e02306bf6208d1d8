/*
 * Collects the modules' commands into one map keyed by name, built on the first command_table call
 * and constant from then on, so pointers from find stay valid.
 */
#include "app/command_table.hpp"

namespace brs {

void CommandTable::add(CommandSpec spec) {
    // Copied first, because spec is moved into the map along with its name; a repeated name
    // replaces the earlier spec.
    std::string name = spec.name;
    m_commands.insert_or_assign(std::move(name), std::move(spec));
}

const CommandSpec* CommandTable::find(std::string_view name) const {
    auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

const CommandTable& command_table() {
    static const CommandTable table = [] {
        CommandTable t;
        add_storage_commands(t);
        add_files_commands(t);
        add_pdf_commands(t);
        add_plans_commands(t);
        add_takeoff_commands(t);
        add_tender_fs_commands(t);
        add_cloud_commands(t);
        add_update_commands(t);
        add_app_commands(t);
#ifdef BRS_TEST_COMMANDS
        add_test_commands(t);
#endif
        return t;
    }();
    return table;
}

}  // namespace brs
