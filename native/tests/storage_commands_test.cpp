// The ten data-store commands through the command table: arguments by key, states, and the two
// failure shapes (the bare Arabic sentence for the database commands, the record for the others).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/dispatcher.hpp"
#include "app/runtime.hpp"
#include "app/settings.hpp"
#include "app_fakes.hpp"
#include "app/setup.hpp"
#include "storage_support.hpp"

using namespace brs;
using namespace brs::storage::testing;

namespace {

// One running program as the command table sees it: a data folder, the states built on it and a
// fake host. States persist between calls, so a profile or a picked file set by one command holds
// for the next.
struct Commands {
    // Declared first, so it is ready when the constructor asks for its base and is destroyed after
    // the states that use it.
    DataFolder f{"commands"};
    States states;
    test::FakeHost host;

    Commands() {
        states.dir = std::make_unique<DataDir>();
        states.dir->base = f.base();
        states.lock = std::make_unique<DataLock>();
        states.picked = std::make_unique<Picked>();
    }
    Answer call(const std::string& name, json args = json::object()) {
        Invoke invoke;
        invoke.name = name;
        invoke.args = std::move(args);
        std::optional<Answer> got;
        // The answer has to arrive before dispatch returns: the callback writes to a local by
        // reference, and a later answer would count as none.
        dispatch(command_table(), states, host, std::move(invoke), [&](Answer a) { got = std::move(a); });
        EXPECT_TRUE(got.has_value()) << name;
        return got ? *got : Answer{};
    }
};

}  // namespace

TEST(StorageCommands, DatabaseCommandsFailWithTheSentenceAlone) {
    Commands c;
    auto empty = c.call("db_load");
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.value.is_null());

    // A lone brace is not complete JSON, so the save is refused before it stores anything.
    auto bad = c.call("db_save", {{"json", "{"}});
    ASSERT_FALSE(bad.ok);
    ASSERT_TRUE(bad.value.is_string()) << bad.value;
    EXPECT_TRUE(bad.value.get<std::string>().starts_with("بيانات غير صالحة: "));

    auto saved = c.call("db_save", {{"json", R"({"name":"شركة"})"}});
    ASSERT_TRUE(saved.ok) << saved.value;
    EXPECT_TRUE(saved.value.is_null());
    // The database travels as text: the answer is a JSON string holding exactly what was saved,
    // not the parsed object.
    EXPECT_EQ(c.call("db_load").value, R"({"name":"شركة"})");

    auto list = c.call("snapshots_list");
    ASSERT_TRUE(list.ok);
    // One entry after one refused and one landed save: the refused text left no snapshot.
    ASSERT_EQ(list.value.size(), 1u);
    for (const char* member : {"name", "at", "size"}) EXPECT_TRUE(list.value[0].contains(member)) << member;
    EXPECT_EQ(c.call("snapshot_read", {{"name", list.value[0]["name"]}}).value, R"({"name":"شركة"})");
    // A name that climbs out of the snapshots folder gets the same answer as one that does not
    // exist.
    auto missing = c.call("snapshot_read", {{"name", "../company.brs"}});
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "النسخة غير موجودة");
}

TEST(StorageCommands, ProfileAndRecentCommandsFailWithTheRecord) {
    Commands c;
    auto bad = c.call("set_profile", {{"key", "a/b"}});
    ASSERT_FALSE(bad.ok);
    EXPECT_EQ(bad.value["code"], "bad_request");
    EXPECT_EQ(bad.value["message"], "معرّف حساب غير صالح");
    EXPECT_EQ(bad.value["status"], 0);
    // The guest profile cannot adopt itself, although its name is a valid one for set_profile.
    EXPECT_FALSE(c.call("adopt_guest", {{"key", "guest"}}).ok);

    auto set = c.call("set_profile", {{"key", "acct"}});
    ASSERT_TRUE(set.ok) << set.value;
    EXPECT_EQ(set.value, (json{{"migrated", false}, {"has_data", false}}));
    // With no guest data to take over, the command succeeds and answers false.
    EXPECT_EQ(c.call("adopt_guest", {{"key", "acct"}}).value, false);

    auto file = (c.f.root / "plan.pdf").string();
    spit(file, "%PDF");
    // The file exists but was not picked, which is why it is refused. A null list stands for the
    // same list as an absent one, as the recent_list call below shows.
    auto refused = c.call("recent_add", {{"path", file}, {"list", nullptr}});
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.value["code"], "bad_path");
    c.states.picked->add_opened(file);
    ASSERT_TRUE(c.call("recent_add", {{"path", file}, {"list", nullptr}}).ok);
    auto listed = c.call("recent_list", json::object());
    ASSERT_EQ(listed.value.size(), 1u);
    EXPECT_EQ(listed.value[0]["path"], file);
    EXPECT_EQ(listed.value[0]["name"], "plan.pdf");
    EXPECT_EQ(listed.value[0]["size"], 4);
    EXPECT_TRUE(fs::exists(c.f.base() / "profiles" / "acct" / "recent-plans.json"));
    EXPECT_TRUE(c.call("recent_open", {{"path", file}}).ok);
    // The file is in the default list and not in the "brs" one, and opening looks in the named
    // list alone.
    EXPECT_EQ(c.call("recent_open", {{"path", file}, {"list", "brs"}}).value["code"], "bad_path");
    // An unknown list name falls back to the default list, so this removes the entry added with
    // null.
    ASSERT_TRUE(c.call("recent_remove", {{"path", file}, {"list", "other"}}).ok);
    EXPECT_EQ(c.call("recent_list").value, json::array());
}

TEST(StorageCommands, TheBaseDataFolderIsPrivateToTheUser) {
    DataFolder f("setup");
    ::setenv("XDG_DATA_HOME", (f.root / "xdg").c_str(), 1);
    Settings settings{.app_id = "com.brisotane.test", .service_origin = "https://example.test"};
    States states;
    ASSERT_TRUE(setup(states, settings, {"brisotane"}));
    for (auto p : {f.root / "xdg", states.dir->base}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        // The mask drops the file type bits that st_mode carries beside the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    ::unsetenv("XDG_DATA_HOME");
}
