/*
 * Registers the commands that bring drawings into the page: DWG conversion, the name of the
 * converter in use, and the reading of DXF or IFC text. The handlers only unpack arguments and
 * wrap results. A DXF that dwg_to_dxf returns can be passed on to read_plan_text, since both work
 * on the same picked-paths state.
 */
#include "app/command_table.hpp"
#include "app/states.hpp"
#include "plans/dwg.hpp"
#include "plans/plan_text.hpp"

namespace brs {

void add_dwg_commands(CommandTable& table, DwgSearch (*search)()) {
    table.add({.name = "dwg_to_dxf",
               .args = {{"path", ArgType::String}},
               .states = {StateKey::Picked},
               .run = Run::Task,
               .fails = FailsWith::Record,
               .handler = [search](Call& c) {
                   DwgOptions options;
                   // The search runs again at each call, so a converter installed while the
                   // program is open is found without a restart.
                   options.search = search();
                   auto r = dwg_to_dxf(*c.states.picked, c.args["path"].get<std::string>(), options);
                   return r ? Answer::success(r.value()) : Answer::record(r.error());
               }});
    table.add({.name = "dwg_converter",
               .run = Run::Sync,
               .fails = FailsWith::None,
               .handler = [search](Call&) {
                   auto name = dwg_converter_name(search());
                   // Having no converter is an ordinary answer here, a JSON null, not an error.
                   return Answer::success(name ? json(*name) : json(nullptr));
               }});
}

void add_plans_commands(CommandTable& table) {
    add_dwg_commands(table, default_dwg_search);
    table.add({.name = "read_plan_text",
               .args = {{"path", ArgType::String}},
               .states = {StateKey::Picked},
               .run = Run::Task,  // a 300 MiB drawing is read and decoded off the window thread
               .fails = FailsWith::Record,
               .handler = [](Call& c) {
                   auto r = read_plan_text(*c.states.picked, c.args["path"].get<std::string>());
                   return r ? Answer::success(r.release_value()) : Answer::record(r.error());
               }});
}

}  // namespace brs
