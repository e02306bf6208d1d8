/*
 * Registers the commands through which the page checks for, downloads, cancels and applies an
 * update, then reads its result. Download, cancel and apply meet in the one update_slot(): the
 * download leaves the verified installer path there, cancel raises its flag, and apply takes the
 * path. So apply_update succeeds only after a download in the same process, while update_result
 * works from files alone and can serve the next start.
 */
#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"
#include "update/download.hpp"
#include "update/handover.hpp"
#include "update/release.hpp"

namespace brs {

void add_update_commands(CommandTable& table) {
    table.add({.name = "check_update",
               .states = {StateKey::Cloud},
               .run = Run::Task,
               .handler = [](Call& c) {
                   const CloudState& cloud = *c.states.cloud;
                   auto record = update::fetch_version_record(cloud, update::FetchFor::Check);
                   if (!record) return Answer::record(record.error());
                   return Answer::success(update::check_answer(record.value(), cloud.origin));
               }});
    table.add({.name = "download_update",
               .states = {StateKey::Cloud},
               .run = Run::Task,
               .handler = [](Call& c) {
                   Host& host = c.host;
                   auto r = update::download_update(*c.states.cloud, update::update_slot(),
                                                    [&host](uint64_t done, std::optional<uint64_t> total) {
                                                        // A total of null tells the page that the size is
                                                        // unknown, so it can't work out a percentage.
                                                        host.emit("update-progress",
                                                                  {{"done", done}, {"total", total ? json(*total) : json(nullptr)}});
                                                    });
                   return r ? Answer::success(r.value().string()) : Answer::record(r.error());
               }});
    table.add({.name = "cancel_update",
               .fails = FailsWith::None,
               .handler = [](Call&) {
                   // The flag is atomic, so no lock is taken and this never waits for the running
                   // download, which holds slot.download throughout.
                   update::update_slot().cancel = true;
                   return Answer::success(nullptr);
               }});
    table.add({.name = "apply_update",
               .states = {StateKey::Cloud},
               .handler = [](Call& c) {
                   // program stays empty here, so apply_update looks up the running executable
                   // itself.
                   auto r = update::apply_update(update::update_slot(), {.data_dir = c.states.cloud->data_dir});
                   if (!r) return Answer::record(r.error());
                   // The answer goes out first; the window then closes without the page's close flow.
                   c.host.quit();
                   return Answer::success(nullptr);
               }});
    table.add({.name = "update_result",
               .states = {StateKey::Cloud},
               .fails = FailsWith::None,
               .handler = [](Call& c) {
                   auto text = update::update_result(c.states.cloud->data_dir);
                   // Null means no result was stored; an empty status file still answers with an
                   // empty string.
                   return Answer::success(text ? json(*text) : json(nullptr));
               }});
}

}  // namespace brs
