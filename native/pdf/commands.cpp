/*
 * Registers the command that prints the page's HTML to a PDF. The handler hands the picked-paths
 * state, the host and the three arguments to save_pdf_html, then answers with a null success or an
 * error record.
 */
#include "app/command_table.hpp"
#include "pdf/save_pdf.hpp"

namespace brs {

void add_pdf_commands(CommandTable& table) {
    table.add({.name = "save_pdf_html",
               .args = {{"html", ArgType::String}, {"path", ArgType::String}, {"landscape", ArgType::Bool}},
               .states = {StateKey::Picked},
               .run = Run::Task,
               .handler = [](Call& c) {
                   auto r = save_pdf_html(*c.states.picked, c.host, c.args["html"].get<std::string>(),
                                          c.args["path"].get<std::string>(), c.args["landscape"].get<bool>());
                   return r ? Answer::success(nullptr) : Answer::record(r.error());
               }});
}

}  // namespace brs
