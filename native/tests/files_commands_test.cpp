// The fourteen file commands as the page reaches them: through the command table and the dispatcher,
// with scripted dialogs and the real data store.
#include <gtest/gtest.h>

#include <future>

#include "app/dispatcher.hpp"
#include "app/text.hpp"
#include "files/dropped.hpp"
#include "files_test_util.hpp"
#include "platform/protect.hpp"
#include "storage/company_db.hpp"

using namespace brs;
using namespace brs::files::testing;

namespace {

// Stands for the window around the commands. Dialogs answer from a script and revealed paths are
// recorded; the other actions succeed or return without doing anything, so no test opens a window
// or a browser.
class RecordingHost : public Host {
public:
    ScriptedDialogs scripted;
    std::vector<std::filesystem::path> revealed;
    // When set, each reveal fails with this text until it is cleared. Its code is "reveal", while
    // the page gets "file", so the command keeps the text and gives its own code.
    std::optional<std::string> reveal_failure;

    void emit(const std::string&, const json&) override {}
    void bring_forward() override {}
    Result<void> open_url(const std::string&) override { return {}; }
    Result<void> reveal(const std::filesystem::path& path) override {
        // Returns before recording, so `revealed` holds successful calls only.
        if (reveal_failure) return fail(command_error_new("reveal", *reveal_failure));
        revealed.push_back(path);
        return {};
    }
    DialogProvider& dialogs() override { return scripted; }
    Result<void> print_pdf(const PrintJob&) override { return {}; }
    void quit() override {}
    Runtime& runtime() override { return m_runtime; }

private:
    Runtime m_runtime;
};

// Keeps all state that commands share between calls, so a path picked in one call is known to the
// next, as it is for the page.
class FilesCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Keeps the user key inside the test's directory; it has to be set before any command or
        // store call can need the key.
        platform::set_user_key_path(dir / "user.key");
        states.dir = std::make_unique<DataDir>();
        states.dir->base = dir / "data";
        // The directory has to be there before the commands and db_save use it.
        fs::create_directories(states.dir->base);
        states.lock = std::make_unique<DataLock>();
        states.picked = std::make_unique<Picked>();
        states.pending = std::make_unique<PendingOpen>();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Sends one command through the dispatcher and waits for its answer, whether that comes at
    // once or from another thread. The callback holds `done` by reference, which works because
    // get() keeps this function from returning until the answer is set. A command that never
    // answers would hang here.
    Answer call(const std::string& name, json args = json::object(), std::optional<std::string> body = std::nullopt,
                std::map<std::string, std::string> headers = {}) {
        Invoke inv;
        inv.name = name;
        inv.args = std::move(args);
        inv.body = std::move(body);
        inv.headers = std::move(headers);
        std::promise<Answer> done;
        auto answer = done.get_future();
        dispatch(command_table(), states, host, std::move(inv), [&](Answer a) { done.set_value(std::move(a)); });
        return answer.get();
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can have.
    static std::string upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    // Gives "" for success, "?" for an error object without a code, and the value itself after
    // "text: " when the error is no object, so a failed comparison shows which of these happened.
    static std::string code_of(const Answer& a) {
        if (a.ok) return "";
        return a.value.is_object() ? a.value.value("code", std::string("?")) : "text: " + a.value.dump();
    }

    fs::path dir;
    RecordingHost host;
    States states;
};

// The user's path is checked before anything about it, so a refusal never tells the page what is on disk.
TEST_F(FilesCommands, GuardsComeFirst) {
    std::string exe = (dir / "plan.exe").string();
    std::string pdf = (dir / "plan.pdf").string();
    // Both files really exist, so the bad_path answers below can't come from a missing file.
    write(exe, "MZ");
    write(pdf, "%PDF");
    struct Case {
        std::string name;
        json args;
        std::optional<std::string> body;
        std::map<std::string, std::string> headers;
        std::string code;
    };
    // The two reads have to stay first: after the pick, the loop further down starts at index 2
    // and expects the remaining rows to be refused still.
    std::vector<Case> before = {
        {"read_file_bytes", {{"path", exe}}, {}, {}, "bad_path"},
        {"read_file_bytes", {{"path", pdf}}, {}, {}, "bad_path"},
        {"save_file", json::object(), "x", {{"x-path", uri_encode_component(pdf)}}, "bad_path"},
        {"reveal_saved", {{"path", pdf}}, {}, {}, "bad_path"},
        {"allow_beside", {{"name", "a.csv"}, {"base", pdf}}, {}, {}, "bad_path"},
    };
    for (const Case& c : before) EXPECT_EQ(code_of(call(c.name, c.args, c.body, c.headers)), c.code) << c.name;

    host.scripted.open_answers.push_back({exe, pdf});
    Answer picked = call("pick_files");
    ASSERT_TRUE(picked.ok);
    EXPECT_EQ(picked.value, json({exe, pdf}));
    // The same call answered bad_path before the pick. Now the path is known, and only its type
    // stands in the way.
    EXPECT_EQ(code_of(call("read_file_bytes", {{"path", exe}})), "bad_files");
    Answer bytes = call("read_file_bytes", {{"path", pdf}});
    ASSERT_TRUE(bytes.ok);
    EXPECT_EQ(bytes.bytes, "%PDF");
    // Opened is not a save target: every writing or revealing command still refuses it.
    for (size_t i = 2; i < before.size(); ++i)
        EXPECT_EQ(code_of(call(before[i].name, before[i].args, before[i].body, before[i].headers)), "bad_path")
            << before[i].name;
    // The refused save carried "x" for this path, so unchanged contents prove that it wrote
    // nothing.
    EXPECT_EQ(slurp(pdf), "%PDF");
}

TEST_F(FilesCommands, SaveDialogThenSaveBesideAndReveal) {
    fs::path target = dir / "تقرير";  // typed without an extension
    host.scripted.save_answers.push_back(target.string());
    // The list is cleaned before the dialog sees it: "XLSX" is lowered, "exe" is dropped, the
    // second "xlsx" is a duplicate and "csv" stays, which leaves xlsx and csv. The name typed
    // without an extension comes back with .xlsx.
    Answer chosen = call("pick_save", {{"defaultName", "تقرير.xlsx"}, {"filterName", "Excel"},
                                       {"extensions", {"XLSX", "exe", "xlsx", "csv"}}});
    ASSERT_TRUE(chosen.ok) << chosen.serialized;
    EXPECT_EQ(chosen.value, json(target.string() + ".xlsx"));
    ASSERT_EQ(host.scripted.last_filters.size(), 1u);
    EXPECT_EQ(host.scripted.last_filters[0].name, "Excel");
    EXPECT_EQ(host.scripted.last_filters[0].extensions, (std::vector<std::string>{"xlsx", "csv"}));
    EXPECT_EQ(host.scripted.last_default_name, "تقرير.xlsx");

    std::string path = chosen.value.get<std::string>();
    // The header must be encoded: raw Arabic is refused, the encoded path is written.
    EXPECT_EQ(code_of(call("save_file", json::object(), "PK", {{"x-path", path}})), "bad_request");
    // Without a raw body the dispatcher refuses before the command runs.
    EXPECT_FALSE(call("save_file", json::object(), std::nullopt, {{"x-path", uri_encode_component(path)}}).ok);
    // Neither refused save, the one with a raw header or the one without a body, created the file.
    EXPECT_FALSE(fs::exists(path));
    // The second round proves that a save target stays valid after use and that an existing file
    // is replaced.
    for (std::string bytes : {"PK first", "PK second"}) {
        Answer saved = call("save_file", json::object(), bytes, {{"x-path", uri_encode_component(path)}});
        ASSERT_TRUE(saved.ok) << saved.serialized;
        EXPECT_TRUE(saved.value.is_null());
        EXPECT_EQ(slurp(path), bytes);
    }

    // Works because `path` is a save target by now; an unpicked or merely opened base was refused
    // in the test above. The new name keeps its capitals and lands in the same directory, and the
    // answer is itself a save target, as the save below shows.
    Answer beside = call("allow_beside", {{"name", "بنود.CSV"}, {"base", path}});
    ASSERT_TRUE(beside.ok) << beside.serialized;
    EXPECT_EQ(beside.value, json((dir / "بنود.CSV").string()));
    EXPECT_FALSE(fs::exists(dir / "بنود.CSV"));  // nothing is written yet
    EXPECT_TRUE(call("save_file", json::object(), "a;b", {{"x-path", uri_encode_component(beside.value.get<std::string>())}}).ok);
    // The explicit length 6 keeps the zero byte inside the name (a, zero, then .csv); built from
    // the literal alone, the string would end after "a".
    EXPECT_EQ(code_of(call("allow_beside", {{"name", std::string("a\0.csv", 6)}, {"base", path}})), "bad_files");

    ASSERT_TRUE(call("reveal_saved", {{"path", path}}).ok);
    EXPECT_EQ(host.revealed, std::vector<fs::path>{path});
    host.reveal_failure = "no file manager";
    Answer refused = call("reveal_saved", {{"path", path}});
    // Compares the whole error, so its code, its wrapped text and the status of 0 are all fixed
    // for the page.
    EXPECT_EQ(refused.value, json({{"code", "file"}, {"message", "تعذّر فتح المجلد: no file manager"}, {"status", 0}}));

    EXPECT_EQ(code_of(call("pick_save", {{"defaultName", "a"}, {"filterName", "x"}, {"extensions", {"XLSX"}}})),
              "bad_files");
    EXPECT_EQ(host.scripted.calls, 1);  // the refused type never opened a dialog
}

TEST_F(FilesCommands, FolderAndProjectDialogs) {
    // One file with its extension in capitals, one in a subfolder, and a .txt that the answer must
    // leave out.
    write(dir / "tender" / "b.PDF", "b");
    write(dir / "tender" / "sheets" / "a.xlsx", "a");
    write(dir / "tender" / "notes.txt", "n");
    host.scripted.folder_answers.push_back((dir / "tender").string());
    Answer folder = call("pick_folder");
    ASSERT_TRUE(folder.ok);
    // The root is the folder's own name, not its full path; each file has the full path for later
    // reads and a relative one that keeps the subfolder.
    EXPECT_EQ(folder.value, json({{"root", "tender"},
                                  {"files", {{{"path", (dir / "tender/b.PDF").string()}, {"rel", "b.PDF"}},
                                             {{"path", (dir / "tender/sheets/a.xlsx").string()}, {"rel", "sheets/a.xlsx"}}}}}));
    // Picking a folder opens the files listed in it, not the folder, so a path the list left out
    // is not covered.
    EXPECT_TRUE(states.picked->is_opened((dir / "tender/sheets/a.xlsx").string()));
    EXPECT_FALSE(states.picked->is_opened((dir / "tender").string()));
    EXPECT_TRUE(call("pick_folder").value.is_null());  // cancelled

    // A folder whose own name is not UTF-8: none of its paths could be named back by the page.
    fs::path odd = dir / "\xff\xfe";
    // The file has a supported type, so an empty list can only be due to the folder's name. The
    // bytes FF and FE never occur in UTF-8, yet the root still has to be a string, or the answer
    // could not be sent as JSON.
    write(odd / "c.pdf", "c");
    host.scripted.folder_answers.push_back(odd.string());
    Answer strange = call("pick_folder");
    ASSERT_TRUE(strange.ok) << strange.serialized;
    EXPECT_EQ(strange.value["files"], json::array());
    EXPECT_TRUE(strange.value["root"].is_string());

    // This file is never created: the command passes on the dialog's path without needing it on
    // disk.
    host.scripted.open_answers.push_back({(dir / "p.brs").string()});
    EXPECT_EQ(call("pick_project").value, json((dir / "p.brs").string()));
    EXPECT_TRUE(call("pick_project").value.is_null());
    // A cancelled file dialog gives an empty list, while the folder and project dialogs give null.
    EXPECT_EQ(call("pick_files").value, json::array());
}

TEST_F(FilesCommands, ADroppedFileIsKeptReadAndCleanedUp) {
    // The length matters later, as cleanup reports the bytes it freed.
    std::string dwg(3000, 'd');
    Answer kept = call("keep_dropped", json::object(), dwg, {{"x-name", uri_encode_component("مسقط أفقي.DWG")}});
    ASSERT_TRUE(kept.ok) << kept.serialized;
    std::string path = kept.value.get<std::string>();
    std::string id = files::dropped_id(dwg);
    // The directory is named by an id worked out from the contents, and the file in it keeps the
    // name it was dropped with, capitals included.
    EXPECT_EQ(path, (states.dir->active() / "dropped" / id / "مسقط أفقي.DWG").string());
    // No dialog was involved: keeping a dropped file is enough to make its copy readable.
    Answer back = call("read_file_bytes", {{"path", path}});
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, dwg);
    // The missing name is refused by the command with its own code; the missing body on the next
    // line is refused as well.
    EXPECT_EQ(code_of(call("keep_dropped", json::object(), dwg, {})), "bad_request");
    EXPECT_FALSE(call("keep_dropped", json::object(), std::nullopt, {{"x-name", "a.pdf"}}).ok);

    // A snapshot of the company database is the only thing naming the copy.
    std::string db = json({{"plan", path}}).dump();
    auto saved = storage::db_save(*states.dir, *states.lock, db);
    ASSERT_TRUE(saved.ok()) << saved.error();
    // The second save takes the path out of the current database, so only the snapshot of the
    // first one still names it.
    ASSERT_TRUE(storage::db_save(*states.dir, *states.lock, "{}").ok());
    fs::path copy = fs::path(path).parent_path();
    // 40 days, or 3,456,000 seconds, so that the copy isn't spared merely for being recent.
    age(copy, 40 * 86400.0);
    Answer cleaned = call("dropped_cleanup", {{"keep", json::array()}});
    ASSERT_TRUE(cleaned.ok) << cleaned.serialized;
    // The pair is the number of copies removed and their bytes, so 0 and 0 means that the snapshot
    // protected this one.
    EXPECT_EQ(cleaned.value, json({0, 0}));
    EXPECT_TRUE(fs::exists(path));

    // Without the snapshot nothing names it, and it goes.
    fs::remove_all(states.dir->active() / "backups");
    // The keep list alone protects the copy here, and the id matches in capitals too. This has to
    // run before the call with an empty list, which removes the copy: one file, 3000 bytes.
    EXPECT_EQ(call("dropped_cleanup", {{"keep", {upper(id)}}}).value, json({0, 0}));
    EXPECT_EQ(call("dropped_cleanup", {{"keep", json::array()}}).value, json({1, 3000}));
    // The directory named by the id goes as well, not just the file in it.
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(FilesCommands, OpenFileFontAndDirectData) {
    // The path is handed over once: the first call takes it and the second finds nothing, so a
    // page that asks again doesn't open the file twice.
    states.pending->path = "/home/u/برج.brs";
    EXPECT_EQ(call("take_open_file").value, json("/home/u/برج.brs"));
    EXPECT_TRUE(call("take_open_file").value.is_null());

    Answer font = call("system_font");
    ASSERT_TRUE(font.ok) << font.serialized;  // the fontconfig fallback at least (fonts-dejavu-core)
    ASSERT_TRUE(font.bytes);
    EXPECT_GT(font.bytes->size(), 10000u);

    EXPECT_EQ(call("direct_data_info").value, json({{"available", false}}));
    // Refused with a code of its own, in line with the answer above that the feature isn't
    // available here.
    Answer refused = call("direct_data_import", {{"take", true}});
    EXPECT_EQ(refused.value, json({{"code", "store_only"}, {"message", "هذه الخطوة لنسخة المتجر فقط."}, {"status", 0}}));
}

}  // namespace
