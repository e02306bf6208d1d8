// The command layer's own rules: the process modes, the setup step's states and credentials, the two app
// commands, the error record's JSON form and the embedded page.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "app/assets.hpp"
#include "app/command_error.hpp"
#include "app/command_table.hpp"
#include "app/entry.hpp"
#include "app/setup.hpp"
#include "app/text.hpp"
#include "app_fakes.hpp"
#include "cloud/secrets.hpp"
#include "platform/protect.hpp"

namespace brs {
namespace {

namespace fs = std::filesystem;

// The browser address (encodeURIComponent) and the file address of a path keep different marks.
TEST(PercentEncode, KeepsLettersDigitsAndOnlyTheNamedMarks) {
    // Characters outside ASCII are encoded byte by byte from UTF-8: U+062C is D8 AC and becomes
    // %D8%AC. The slash is encoded here but kept in the next case, where it is among the named
    // marks.
    EXPECT_EQ(uri_encode_component("a b/\u062C!~*'()-_."), "a%20b%2F%D8%AC!~*'()-_.");
    EXPECT_EQ(percent_encode("/tmp/\u0645\u062E\u0637\u0637 1.pdf", "/-_.~"), "/tmp/%D9%85%D8%AE%D8%B7%D8%B7%201.pdf");
    // With no marks named even the percent sign is encoded, so encoding a text twice changes it
    // twice.
    EXPECT_EQ(percent_encode("%+?#", ""), "%25%2B%3F%23");
}

TEST(Entry, ModeFollowsTheFirstArgumentExactly) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
    };
    // The flag counts only as the first argument and in this exact case. It needs three values
    // after it: two end the process at once, a fourth is tolerated, and everything else starts the
    // shell.
    const Case cases[] = {
        {{"brisotane"}, Mode::Shell},
        {{"brisotane", "Plan.brs"}, Mode::Shell},
        {{"brisotane", "--update-watch"}, Mode::EndAtOnce},
        {{"brisotane", "--update-watch", "a", "b"}, Mode::EndAtOnce},
        {{"brisotane", "--update-watch", "a", "b", "c"}, Mode::UpdateWatch},
        {{"brisotane", "--update-watch", "a", "b", "c", "d"}, Mode::UpdateWatch},
        {{"brisotane", "--UPDATE-WATCH", "a", "b", "c"}, Mode::Shell},
        {{"brisotane", "--Update-Watch"}, Mode::Shell},
        {{"brisotane", "x", "--update-watch", "a", "b", "c"}, Mode::Shell},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_mode(c.args), c.mode) << testing::PrintToString(c.args);
}

// A private XDG home for one setup run.
class SetupStep : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir.path / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
        // The key file moves into the private folder too, so stored credentials never depend on
        // the key of the user who runs the tests.
        platform::set_user_key_path(dir.path / "user.key");
        // The trailing slashes must be gone from the origin after setup. The query and the Arabic
        // letter in terms_next are there to be percent-encoded by open_site_page.
        settings = {.app_id = "com.brisotane.test", .service_origin = "https://example.test///",
                    .terms_next = "/brisotane/account.php?a=1&b=ب", .google_client_id = "client"};
    }
    fs::path data() const { return dir.path / "data" / settings.app_id; }

    // Declared before the states, so the folder is removed only after they are destroyed.
    test::TempDir dir;
    Settings settings;
    States states;
};

TEST_F(SetupStep, MakesTheDataFolderAndAllSixStates) {
    ASSERT_TRUE(setup(states, settings, {"brisotane"}));
    EXPECT_TRUE(fs::is_directory(data()));
    for (StateKey k : {StateKey::Cloud, StateKey::Dir, StateKey::Lock, StateKey::Picked, StateKey::Dirs, StateKey::Pending})
        EXPECT_TRUE(states.has(k));
    EXPECT_EQ(states.cloud->origin, "https://example.test");
    EXPECT_EQ(states.dir->base, data());
    // A fresh folder has no credentials file, which means signed out and is not a setup failure.
    EXPECT_FALSE(states.cloud->session.secrets.refresh_token);
}

TEST_F(SetupStep, StoredCredentialsComeBackAndADamagedFileStartsSignedOut) {
    // Made by hand because setup, which otherwise makes the folder, has not run yet.
    fs::create_directories(data());
    Secrets s;
    s.refresh_token = "rt-123";
    s.device_id = "dev";
    ASSERT_TRUE(save_credentials(data(), s));
    ASSERT_TRUE(setup(states, settings, {"brisotane"}));
    EXPECT_EQ(states.cloud->session.secrets.refresh_token, std::optional<std::string>("rt-123"));

    // An empty file, a short text and a longer run of bytes each replace the good file saved
    // above. Setup must still succeed every time, or a damaged file would keep the program from
    // starting.
    for (std::string damaged : {std::string(), std::string("not a blob"), std::string(400, '\x01')}) {
        std::ofstream(data() / "auth.dpapi", std::ios::binary | std::ios::trunc) << damaged;
        // New states for each case, so the token loaded from the good file cannot show through.
        States fresh;
        ASSERT_TRUE(setup(fresh, settings, {"brisotane"}));
        EXPECT_FALSE(fresh.cloud->session.secrets.refresh_token);
        EXPECT_FALSE(fresh.cloud->session.secrets.device_id);
    }
}

// Adds the app commands to the setup fixture but leaves the setup call to each test, which can
// change the settings first.
class AppCommands : public SetupStep {
protected:
    void SetUp() override {
        SetupStep::SetUp();
        add_app_commands(table);
    }
    // Goes through the dispatcher, so argument checks and the conversion of failures apply as they
    // do for the page.
    Answer call(const std::string& name, json args = json::object()) {
        return test::call(table, states, host, test::json_invoke(name, std::move(args)));
    }
    CommandTable table;
    test::FakeHost host;
};

TEST_F(AppCommands, AppInfoTellsAMockServerFromItsOrigin) {
    struct Case {
        const char* origin;
        bool mock;
    };
    // The cases sit on both sides of a 16-character prefix: one character less is no mock server,
    // a port after it still is, and https already differs at the fifth character.
    const Case cases[] = {
        {"http://127.0.0.1", true},   // 16 characters
        {"http://127.0.0.", false},   // 15
        {"http://localhost", true},   // 16
        {"http://localhos", false},   // 15
        {"http://127.0.0.1:8080", true},
        {"https://127.0.0.1", false},
        {"https://brisotane.example", false},
    };
    for (const Case& c : cases) {
        settings.service_origin = c.origin;
        // Starts each case empty, so the origin of the case before cannot be reported again.
        states = States{};
        ASSERT_TRUE(setup(states, settings, {"brisotane"}));
        Answer a = call("app_info");
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.value["mock_server"], c.mock) << c.origin;
        EXPECT_EQ(a.value["api_base"], c.origin);
        EXPECT_TRUE(a.value.contains("version"));
        EXPECT_EQ(a.value["google_login"], true);
    }
}

TEST_F(AppCommands, OnlyTheTermsPageOpensInTheBrowser) {
    ASSERT_TRUE(setup(states, settings, {"brisotane"}));
    Answer ok = call("open_site_page", {{"page", "terms"}});
    ASSERT_TRUE(ok.ok) << ok.value;
    ASSERT_EQ(host.urls.size(), 1u);
    // terms_next is encoded as a single component: / becomes %2F, ? %3F, = %3D and & %26. A bare &
    // would end the next parameter and cut off the rest of the address.
    EXPECT_EQ(host.urls[0], "https://example.test/brisotane/terms-accept.php?next=%2Fbrisotane%2Faccount.php%3Fa%3D1%26b%3D%D8%A8");

    for (const char* page : {"TERMS", "Terms", "terms ", ""}) {
        Answer a = call("open_site_page", {{"page", page}});
        ASSERT_FALSE(a.ok);
        EXPECT_EQ(a.value["code"], "bad_request") << page;
    }
    // Still the one URL from the first call: the refused pages never reached the host.
    EXPECT_EQ(host.urls.size(), 1u);

    // From here the host refuses to open URLs, and its error code must come through the command
    // unchanged.
    host.url_failure = "no browser";
    Answer failed = call("open_site_page", {{"page", "terms"}});
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(failed.value["code"], "browser");
}

TEST(ErrorRecord, JsonMembers) {
    CommandError plain = command_error_new("file", "تعذّر");
    // Compares the whole object, so unset details must be left out and not written as null.
    EXPECT_EQ(serialize_command_error(plain), json::parse(R"({"code":"file","message":"تعذّر","status":0})"));

    CommandError full = command_error_new("http", "رفض");
    full.status = 403;
    full.details = json{{"reason", "x"}};
    full.manage_token = "secret-token";
    json j = serialize_command_error(full);
    EXPECT_EQ(j["status"], 403);
    EXPECT_EQ(j["details"]["reason"], "x");
    // The manage token stays on the native side.
    EXPECT_EQ(j.dump().find("secret-token"), std::string::npos);
}

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EmbeddedPage, EveryBuiltFileIsServedByteIdenticalWithItsType) {
    fs::path dist = fs::path(BRS_TEST_DATA) / ".." / ".." / ".." / "web" / "dist";
    // Stops here when the page has not been built, because the directory iterator below would
    // throw.
    ASSERT_TRUE(fs::is_directory(dist)) << dist;
    std::set<std::string> seen;
    const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".wasm", "application/wasm"},
        {".json", "application/json"},         {".svg", "image/svg+xml"},
    };
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(dist)) {
        if (!e.is_regular_file()) continue;
        ++files;
        // Assets are named by their path below dist with a leading slash and forward slashes, so
        // dist/a/b.js is looked up as /a/b.js.
        std::string rel = "/" + fs::relative(e.path(), dist).generic_string();
        auto asset = find_asset(rel);
        ASSERT_TRUE(asset) << rel;
        // Compared outside EXPECT_EQ so that a mismatch does not print two whole files.
        EXPECT_TRUE(asset->bytes == slurp(e.path())) << rel;
        // A file with an extension missing from the table is checked for its bytes only.
        auto t = types.find(e.path().extension().string());
        if (t != types.end()) {
            EXPECT_EQ(asset->content_type, t->second) << rel;
        }
    }
    EXPECT_GT(files, 0u);
    // The loop proves that each built file is embedded; equal counts prove the reverse, that
    // nothing else is embedded.
    EXPECT_EQ(embedded_assets.count, files);
    // Lookup is exact: the leading slash is required, "/" does not stand for the index page, dots
    // are not resolved and case matters.
    for (const char* missing : {"/no-such-file.js", "/", "", "/../index.html", "index.html", "/INDEX.HTML"})
        EXPECT_FALSE(find_asset(missing)) << missing;
}

}  // namespace
}  // namespace brs
