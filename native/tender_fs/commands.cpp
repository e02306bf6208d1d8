#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"
#include "tender_fs/name_rules.hpp"
#include "tender_fs/export.hpp"
#include "tender_fs/project_folders.hpp"

namespace brs {
namespace {

Answer answer(Result<json> r) { return r ? Answer::success(r.release_value()) : Answer::record(r.error()); }

Answer tender_write(Call& c) {
    if (!c.invoke.body) return Answer::record(command_error_new("bad_request", "لا توجد بيانات للحفظ"));
    auto exp = c.invoke.headers.find("x-export");
    if (exp == c.invoke.headers.end())
        return Answer::record(command_error_new("bad_request", "معرّف التصدير غير موجود"));
    auto rel = c.invoke.headers.find("x-rel");
    if (rel == c.invoke.headers.end()) return Answer::record(command_error_new("bad_request", "مسار الملف غير موجود"));
    auto export_id = decode_header_strict(exp->second);
    auto rel_path = decode_header_strict(rel->second);
    if (!export_id || !rel_path) return Answer::record(command_error_new("bad_request", "مسار الملف غير صالح"));
    auto r = write_export_file(*c.states.dirs, *export_id, *rel_path, *c.invoke.body);
    return r ? Answer::success(r.release_value()) : Answer::record(r.error());
}

}  // namespace

void add_tender_fs_commands(CommandTable& table) {
    table.add({.name = "tender_pick_output",
               .args = {{"name", ArgType::String, true}},
               .states = {StateKey::Dirs},
               .run = Run::Task,
               .handler = [](Call& c) {
                   auto chosen = c.host.dialogs().pick_folder();
                   if (!chosen) return Answer::success(nullptr);
                   auto r = record_output_folder(*c.states.dirs, *chosen, default_protected_folders());
                   if (!r) return Answer::record(r.error());
                   return Answer::success({{"id", r->id}, {"name", r->name}});
               }});
    table.add({.name = "tender_begin_export",
               .args = {{"outId", ArgType::String}, {"name", ArgType::String}},
               .states = {StateKey::Dirs},
               .run = Run::Sync,
               .handler = [](Call& c) {
                   auto r = begin_export(*c.states.dirs, c.args["outId"].get<std::string>(),
                                         c.args["name"].get<std::string>());
                   if (!r) return Answer::record(r.error());
                   return Answer::success({{"id", r->id}, {"name", r->name}, {"path", r->path}});
               }});
    table.add({.name = "tender_write",
               .states = {StateKey::Dirs},
               .run = Run::Task,
               .handler = tender_write,
               .raw_body = true});
    table.add({.name = "tender_reveal",
               .args = {{"exportId", ArgType::String}},
               .states = {StateKey::Dirs},
               .run = Run::Sync,
               .handler = [](Call& c) {
                   auto folder = export_folder_to_reveal(*c.states.dirs, c.args["exportId"].get<std::string>());
                   if (!folder) return Answer::record(folder.error());
                   if (auto r = c.host.reveal(*folder); !r)
                       return Answer::record(command_error_with_message("file", "تعذّر فتح المجلد: " + r.error().message));
                   return Answer::success(nullptr);
               }});
    table.add({.name = "project_folder_link",
               .args = {{"id", ArgType::String, true}},
               .states = {StateKey::Dir, StateKey::Picked},
               .run = Run::Task,
               .handler = [](Call& c) {
                   auto chosen = c.host.dialogs().pick_folder();
                   if (!chosen) return Answer::success(nullptr);
                   return answer(link_project_folder(c.states.dir->active(), *chosen, *c.states.picked));
               }});
    table.add({.name = "project_folder_open",
               .args = {{"id", ArgType::String}},
               .states = {StateKey::Dir, StateKey::Picked},
               .run = Run::Task,
               .handler = [](Call& c) {
                   return answer(open_project_folder(c.states.dir->active(), c.args["id"].get<std::string>(),
                                                     *c.states.picked));
               }});
}

}  // namespace brs
