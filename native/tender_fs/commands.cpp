/*
 * Registers the commands that export tender files to a folder the user picks, and those that link
 * and open project folders. An export runs in order: picking an output folder yields an id,
 * beginning an export with that id yields an export id, and writing and revealing both use the
 * export id. The Dirs state is passed through all four steps. Project folders work with the active
 * data folder and the Picked state instead. The handlers mostly unpack arguments and wrap results;
 * the real parsing is in the body of tender_write_files.
 */
#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"
#include "tender_fs/name_rules.hpp"
#include "tender_fs/export.hpp"
#include "tender_fs/project_folders.hpp"

namespace brs {
namespace {

Answer answer(Result<json> r) { return r ? Answer::success(r.release_value()) : Answer::record(r.error()); }

// Several files in one body, so a large export does not pay a round trip per file: a 4-byte little-endian
// length, that many bytes of a JSON list of {"rel", "size"}, then the files' bytes in the list's order.
Answer tender_write_files(Call& c) {
    auto bad = [](const char* text) { return Answer::record(command_error_new("bad_request", text)); };
    if (!c.invoke.body) return bad("لا توجد بيانات للحفظ");
    auto exp = c.invoke.headers.find("x-export");
    if (exp == c.invoke.headers.end()) return bad("معرّف التصدير غير موجود");
    auto export_id = decode_header_strict(exp->second);
    if (!export_id) return bad("معرّف التصدير غير صالح");

    std::string_view body = *c.invoke.body;
    if (body.size() < 4) return bad("قائمة الملفات غير صالحة");
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    // Little-endian: bytes 16, 1, 0, 0 give 16 + 256 = 272. Each byte is widened before its shift,
    // so a high top byte cannot overflow a signed int.
    size_t list_len = size_t{b[0]} | size_t{b[1]} << 8 | size_t{b[2]} << 16 | size_t{b[3]} << 24;
    if (list_len > body.size() - 4) return bad("قائمة الملفات غير صالحة");
    // Exceptions are off, so malformed JSON yields a discarded value, which fails the array test
    // below like any other wrong shape.
    json list = json::parse(body.substr(4, list_len), nullptr, false);
    if (!list.is_array()) return bad("قائمة الملفات غير صالحة");
    std::vector<ExportFileBytes> files;
    size_t at = 4 + list_len;
    for (const auto& f : list) {
        // The unsigned test also refuses negative and fractional sizes, so the conversion below
        // cannot change the value.
        if (!f.is_object() || !f.contains("rel") || !f["rel"].is_string() || !f.contains("size") ||
            !f["size"].is_number_unsigned())
            return bad("قائمة الملفات غير صالحة");
        auto size = f["size"].get<uint64_t>();
        // "at" never passes the end of the body, so this subtraction cannot wrap, whereas at +
        // size could for a huge size.
        if (size > body.size() - at) return bad("الملفات أقصر مما تقول قائمتها");
        // The bytes are a view into the request body, not a copy, so the entries must not outlive
        // this call.
        files.push_back({f["rel"].get<std::string>(), body.substr(at, size)});
        at += size;
    }
    // The sizes must use up the body exactly. With a 40-byte list and files of 5 and 7 bytes, "at"
    // goes 44, 49, 56, and the body must be 56 bytes long. Nothing is written until the whole list
    // has passed, so a malformed request leaves no files behind.
    if (at != body.size()) return bad("الملفات أطول مما تقول قائمتها");

    auto r = write_export_files(*c.states.dirs, *export_id, files);
    if (r.error) {
        // What was written before the failure stays written: the page retries only the rest.
        r.error->details = json{{"written", r.written}};
        return Answer::record(*r.error);
    }
    return Answer::success({{"written", r.written}});
}

}  // namespace

void add_tender_fs_commands(CommandTable& table) {
    table.add({.name = "tender_pick_output",
               .args = {{"name", ArgType::String, true}},
               .states = {StateKey::Dirs},
               .run = Run::Task,
               .handler = [](Call& c) {
                   auto chosen = c.host.dialogs().pick_folder();
                   // A cancelled dialog is a success with null, so the page need not treat it as
                   // an error.
                   if (!chosen) return Answer::success(nullptr);
                   // The chosen folder is recorded with the protected folders as a check input,
                   // and the page gets back an id and a name to use in the next step, not the
                   // path.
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
    // Declares no arguments because the body is raw bytes; the export id travels in the "x-export"
    // header.
    table.add({.name = "tender_write_files",
               .states = {StateKey::Dirs},
               .run = Run::Task,
               .handler = tender_write_files,
               .raw_body = true});
    table.add({.name = "tender_reveal",
               .args = {{"exportId", ArgType::String}},
               .states = {StateKey::Dirs},
               .run = Run::Sync,
               .handler = [](Call& c) {
                   // The folder is looked up from the export id, so the page does not supply a
                   // path to open. A failed lookup is returned unchanged, while a failure to show
                   // the folder is wrapped as a "file" error.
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
                   // Takes the folder straight from the dialog, not from a path sent by the page.
                   return answer(link_project_folder(c.states.dir->active(), *chosen, *c.states.picked));
               }});
    table.add({.name = "project_folder_open",
               .args = {{"id", ArgType::String}},
               .states = {StateKey::Dir, StateKey::Picked},
               .run = Run::Task,
               .handler = [](Call& c) {
                   // Shows no dialog: the id and the active data folder are what identify the
                   // project folder here.
                   return answer(open_project_folder(c.states.dir->active(), c.args["id"].get<std::string>(),
                                                     *c.states.picked));
               }});
}

}  // namespace brs
