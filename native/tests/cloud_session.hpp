#pragma once
// What the cloud tests against the fake service share: a cloud state on a fresh data folder, a hand-moved
// clock, a host whose browser follows the fake's sign-in redirect into the real listener.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/host.hpp"
#include "cloud/cloud_state.hpp"
#include "cloud/secrets.hpp"
#include "cloud/sign_in.hpp"
#include "platform/protect.hpp"
#include "tests/app_fakes.hpp"
#include "tests/cloud_fake.hpp"

namespace brs::testing {

// Wall time stands still unless a wait moves it; monotonic time moves only by hand.
struct ManualClock {
    uint64_t wall_base = 0;
    std::chrono::steady_clock::time_point mono_base = std::chrono::steady_clock::now();
    std::atomic<int64_t> wall_ms{0};
    std::atomic<int64_t> mono_s{0};
    std::atomic<int> waits{0};

    CloudClock clock() {
        return CloudClock{
            .unix_secs = [this] { return wall_base + static_cast<uint64_t>(wall_ms.load() / 1000); },
            .mono = [this] { return mono_base + std::chrono::seconds(mono_s.load()); },
            .sleep =
                [this](std::chrono::milliseconds d) {
                    ++waits;
                    wall_ms += d.count();
                },
        };
    }
};

using test::NoDialogs;

// The system browser of the tests: it loads the authorization page without following its redirect,
// then loads the redirect target (the program's listener) and keeps what the listener answered.
class Browser {
public:
    explicit Browser(FakeService& fake) : m_fake(fake) {}
    ~Browser() { join(); }

    std::function<void(const std::string& location)> before_callback;  // runs before the callback is loaded
    std::string authorize_url;
    std::string location;
    long listener_status = 0;
    std::string listener_page;

    Result<void> open(const std::string& url) {
        authorize_url = url;
        m_thread = std::thread([this] {
            auto a = m_fake.get(authorize_url);
            if (!a || a->status != 302 || !a->header("location")) return;
            location = *a->header("location");
            if (before_callback) before_callback(location);
            auto b = m_fake.get(location);
            if (!b) return;
            listener_status = b->status;
            listener_page = b->body;
        });
        return {};
    }
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    FakeService& m_fake;
    std::thread m_thread;
};

class TestHost : public Host {
public:
    std::function<Result<void>(const std::string&)> opener;
    void emit(const std::string&, const json&) override {}
    void bring_forward() override {}
    Result<void> open_url(const std::string& url) override { return opener ? opener(url) : Result<void>{}; }
    Result<void> reveal(const std::filesystem::path&) override { return fail(command_error_new("internal", "x")); }
    DialogProvider& dialogs() override { return m_dialogs; }
    Result<void> print_pdf(const PrintJob&) override { return fail(command_error_new("internal", "x")); }
    void quit() override {}
    Runtime& runtime() override { return m_runtime; }

private:
    NoDialogs m_dialogs;
    Runtime m_runtime;
};

inline constexpr std::string_view success_text = "تم ربط البرنامج بحسابك. يمكنك إغلاق هذه الصفحة والعودة إلى البرنامج.";
inline constexpr std::string_view failure_text = "لم يكتمل تسجيل الدخول. عد إلى البرنامج وحاول مرة أخرى.";

// One fake for the whole test program; every test starts from its reset state and a new data folder.
class CloudFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!s_fake) s_fake = FakeService::start().release();
    }

    void SetUp() override {
        fake().reset();
        dir = std::filesystem::temp_directory_path() /
              ("brs-cloud-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        platform::set_user_key_path(dir / "user.key");
        clock.wall_base = platform_now();
        cloud = make_cloud(fake().origin());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static uint64_t platform_now() {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    }

    std::unique_ptr<CloudState> make_cloud(const std::string& origin) {
        auto c = std::make_unique<CloudState>();
        c->data_dir = dir;
        c->origin = origin;
        c->google_client_id = "fake-google-client";
        c->google_auth_url = fake().origin() + "/o/oauth2/v2/auth";
        c->http = HttpClient::create(default_http_options()).release_value();
        c->session.secrets = load_credentials(dir);
        c->clock = clock.clock();
        return c;
    }

    static FakeService& fake() { return *s_fake; }

    // The full browser sign-in; the fake's log is cleared afterwards.
    Result<json> sign_in_with_browser(Browser& browser, cloud::SignInPage page = cloud::SignInPage::Service) {
        host.opener = [&](const std::string& url) { return browser.open(url); };
        auto r = cloud::sign_in(*cloud, host, page);
        browser.join();
        return r;
    }
    void signed_in() {
        Browser b(fake());
        auto r = sign_in_with_browser(b);
        ASSERT_TRUE(r.ok()) << r.error().code << " " << r.error().message;
        fake().clear_requests();
    }

    // "METHOD /path" of every request the fake received.
    std::vector<std::string> seen() {
        std::vector<std::string> out;
        for (auto& r : fake().requests()) out.push_back(r["method"].get<std::string>() + " " + r["path"].get<std::string>());
        return out;
    }

    // A loopback port with nothing listening on it.
    static std::string dead_origin() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }

    std::filesystem::path dir;
    ManualClock clock;
    TestHost host;
    std::unique_ptr<CloudState> cloud;

private:
    static inline FakeService* s_fake = nullptr;
};

}  // namespace brs::testing
