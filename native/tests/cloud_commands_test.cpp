// The cloud commands as the page reaches them: through the test host's dispatcher over loopback HTTP,
// with the settings pointing at the fake service, and the browser following the fake's redirect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "tests/cloud_fake.hpp"

using namespace brs;
using namespace brs::testing;
using json = nlohmann::json;

namespace {

// What one HTTP exchange with the test host gave. Status 0 means that no answer came, and value
// then holds the transport error text.
struct Answer {
    long status = 0;  // 200 success, 400 failure
    json value;
};

class Commands : public ::testing::Test {
protected:
    // The fake service starts first because its port is chosen at start and has to go into the
    // host's environment.
    void SetUp() override {
        fake = FakeService::start();
        // The process id and the test name keep the folders of tests running side by side apart.
        home = std::filesystem::temp_directory_path() /
               ("brs-cloud-cmd-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id could hold a signed-in session.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "run");
        host = ReadyChild::start({BRS_TESTHOST},
                                 {"XDG_DATA_HOME=" + (home / "data").string(),
                                  "XDG_CONFIG_HOME=" + (home / "config").string(),
                                  "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                  "XDG_CACHE_HOME=" + (home / "cache").string(),
                                  "BRS_SERVICE_ORIGIN=" + fake->origin() + "/",
                                  "BRS_GOOGLE_AUTH_URL=" + fake->origin() + "/o/oauth2/v2/auth",
                                  "BRS_GOOGLE_CLIENT_ID=fake-google-client"});
        // Parsing without exceptions turns a bad or empty first line into a discarded value, so
        // the assertion can show the line itself.
        auto ready = json::parse(host->first_line, nullptr, false);
        ASSERT_TRUE(ready.is_object()) << host->first_line;
        base = "http://127.0.0.1:" + std::to_string(ready["port"].get<int>());
        token = ready["token"];
        http = HttpClient::create(default_http_options()).release_value();
    }
    void TearDown() override {
        // The host ends before its folders are removed, since it could otherwise still write into
        // them. The fake service is still running at this point.
        host.reset();
        std::filesystem::remove_all(home);
    }

    // Used for commands and for the host's own /__test routes; both take the key that the host
    // printed on its ready line.
    Answer post(const std::string& route, const json& body) {
        HttpRequest r;
        r.method = "POST";
        r.url = base + route;
        r.headers = {{"x-brs-key", token}, {"Content-Type", "application/json"}};
        r.body = body.dump();
        auto a = http->send(r);
        if (!a) return {0, a.error().text};
        // A body that is not JSON becomes a discarded value, so it fails the comparison in the
        // test and does not throw here.
        return {a->status, json::parse(a->body, nullptr, false)};
    }
    Answer invoke(const std::string& name, const json& args = json::object()) { return post("/ipc/" + name, args); }

    // What the browser would do with the URL the program opened: the fake's page, then its redirect.
    std::string follow_opened_url(size_t nth) {
        // The sign-in runs on another thread, so the moment its URL appears is unknown. 200 rounds
        // of 20 ms give it at least 4 seconds.
        for (int i = 0; i < 200; ++i) {
            auto urls = post("/__test/state", nullptr).value["urls"];
            // nth counts all URLs opened since the host started, so a second sign-in in the same
            // test has index 1.
            if (urls.size() > nth) {
                opened = urls[nth];
                auto page = fake->get(opened);
                // The fake's get leaves redirects alone, which makes it possible to check for the
                // 302 and then fetch its target as a separate step.
                if (!page || page->status != 302) return "authorize failed";
                // The target is the program's own listener; the page it returns is what the user
                // would see at the end.
                auto back = fake->get(*page->header("location"));
                return back ? back->body : "listener failed";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "no URL was opened";
    }

    std::unique_ptr<FakeService> fake;
    std::unique_ptr<ReadyChild> host;
    std::filesystem::path home;
    std::string base, token, opened;
    std::shared_ptr<HttpClient> http;
};

}  // namespace

TEST_F(Commands, SignInServiceCallsAndLogout) {
    EXPECT_EQ(invoke("auth_status").value, json({{"logged_in", false}}));
    auto missing = invoke("api_get");
    EXPECT_EQ(missing.status, 400);
    EXPECT_TRUE(missing.value.is_string()) << "the dispatcher's own argument failure";
    auto not_in = invoke("api_get", {{"path", "/api/desktop/v1/me"}});
    EXPECT_EQ(not_in.status, 400);
    EXPECT_EQ(not_in.value["code"], "not_logged_in");
    // The three calls so far were answered locally, without a single request to the service.
    EXPECT_EQ(fake->count(), 0u);

    // auth_login answers only after the browser has come back, so it needs its own thread while
    // this one plays the browser.
    auto login = std::async(std::launch::async, [&] { return invoke("auth_login"); });
    std::string page = follow_opened_url(0);
    auto account = login.get();
    ASSERT_EQ(account.status, 200) << account.value.dump();
    EXPECT_EQ(account.value["email"], "estimator@example.com");
    EXPECT_NE(page.find("تم ربط البرنامج بحسابك."), std::string::npos);
    EXPECT_TRUE(opened.starts_with(fake->origin() + "/desktop/authorize?")) << "the trailing / of the setting is gone";

    auto status = invoke("auth_status").value;
    EXPECT_EQ(status["logged_in"], true);
    EXPECT_EQ(status["account"]["email"], "estimator@example.com");

    // The cases run in order in one signed-in session, so an earlier one can affect a later one:
    // set_lang changes the language of the requests after it. A null code stands for success.
    struct Case {
        const char* name;
        json args;
        long status;
        const char* code;  // of the failure record
    } cases[] = {
        {"api_get", {{"path", "/api/desktop/v1/tickets"}}, 200, nullptr},
        {"api_get", {{"path", "/api/desktop/v1/../x"}}, 400, "bad_path"},
        {"support_post", {{"kind", "feedback"}, {"body", {{"text", "شكراً"}}}}, 200, nullptr},
        {"support_post", {{"kind", "Feedback"}, {"body", json::object()}}, 400, "bad_path"},
        {"ticket_post", {{"action", "reply"}, {"id", "BRS-1"}, {"body", {{"text", "تم"}}}}, 200, nullptr},
        {"ticket_post", {{"action", "close"}, {"id", "BRS-1"}, {"body", json::object()}}, 400, "bad_path"},
        {"set_lang", {{"lang", "en"}}, 200, nullptr},
        {"analyze_json", {{"kind", "boq"}, {"body", {{"rows", {{{"name", "بلوك"}}}}}}}, 200, nullptr},
        {"analyze_json", {{"kind", "PDF"}, {"body", json::object()}}, 400, "bad_kind"},
        {"takeoff_job", {{"action", "start"}, {"id", ""}, {"body", {{"pdf_file", {{"data", "JVBERi0"}}}}}}, 200, nullptr},
        {"takeoff_job", {{"action", "retry"}, {"id", "a b"}, {"body", json::object()}}, 400, "bad_request"},
        {"boq_read_job", {{"action", "start"}, {"id", ""}, {"body", {{"pdf_file", {{"data", "JVBERi0"}}}}}}, 200, nullptr},
        {"boq_read_job", {{"action", "start"}, {"id", ""}, {"body", json::object()}}, 400, "bad_pdf"},
        {"devices_list", json::object(), 400, "manage_expired"},
        {"device_remove", {{"id", "a/b"}}, 400, "bad_request"},
        {"auth_resume", json::object(), 400, "manage_expired"},
        {"auth_cancel", json::object(), 200, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args.dump());
        auto a = invoke(c.name, c.args);
        EXPECT_EQ(a.status, c.status) << a.value.dump();
        if (c.code) {
            EXPECT_EQ(a.value["code"], c.code);
            EXPECT_FALSE(a.value.contains("manage_token"));
        }
    }
    // That the BOQ read is the last request also shows that the device, resume and cancel cases
    // after it never reached the service.
    auto last = fake->requests().back();
    EXPECT_EQ(last["path"], "/api/desktop/v1/boq/read");
    EXPECT_EQ(last["accept_language"], "en") << "set_lang reaches the next request";

    EXPECT_EQ(invoke("auth_logout").value, nullptr);
    // Compares the whole object, so the account has to be gone as well as the flag cleared.
    EXPECT_EQ(invoke("auth_status").value, json({{"logged_in", false}}));
}

TEST_F(Commands, GoogleSignInCancelAndNoBrowser) {
    auto login = std::async(std::launch::async, [&] { return invoke("auth_login_google"); });
    // The returned page is not looked at; a failed redirect shows up in the status of the sign-in
    // below.
    follow_opened_url(0);
    auto account = login.get();
    ASSERT_EQ(account.status, 200) << account.value.dump();
    EXPECT_TRUE(opened.starts_with(fake->origin() + "/o/oauth2/v2/auth?"));
    EXPECT_NE(opened.find("client_id=fake-google-client"), std::string::npos);

    // This sign-in is left waiting on purpose: nobody follows its URL, so only the cancel can end
    // it.
    auto waiting = std::async(std::launch::async, [&] { return invoke("auth_login"); });
    // The Google sign-in opened the first URL, so a count of 2 means that the new sign-in is under
    // way. A cancel sent earlier could come before there is anything to cancel.
    for (int i = 0; i < 200 && post("/__test/state", nullptr).value["urls"].size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(invoke("auth_cancel").value, nullptr);
    // The cancel itself answers null; the "cancelled" failure goes to the call that was waiting.
    auto cancelled = waiting.get();
    EXPECT_EQ(cancelled.value["code"], "cancelled");

    // Sets the text with which the host refuses to open a URL. It must come back after the Arabic
    // prefix in the message.
    post("/__test/open-url-failure", "no browser here");
    // Needs no second thread: with no browser opened there is no redirect to wait for, and the
    // failure comes back directly.
    auto no_browser = invoke("auth_login");
    EXPECT_EQ(no_browser.value["code"], "browser");
    EXPECT_EQ(no_browser.value["message"], "تعذّر فتح المتصفح: no browser here");
}
