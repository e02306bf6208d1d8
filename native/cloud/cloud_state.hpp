#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/async_mutex.hpp"

namespace brs {

class HttpClient;

// The long-lived credentials kept in "auth.dpapi".
struct Secrets {
    std::optional<std::string> device_sk;
    std::optional<std::string> device_id;
    std::optional<std::string> refresh_token;
    std::optional<nlohmann::json> last_account;
    std::optional<uint64_t> last_ok;
    std::optional<uint64_t> last_seen;
};

// The signed-in session: the stored credentials plus what never reaches the disk.
struct Session {
    Secrets secrets;
    std::optional<std::string> access_token;
    std::optional<std::chrono::steady_clock::time_point> access_expires;
    std::optional<std::string> manage_token;
};

// The clocks and the wait the session uses; tests replace them to step time by hand.
struct CloudClock {
    std::function<uint64_t()> unix_secs;                          // wall clock, whole seconds
    std::function<std::chrono::steady_clock::time_point()> mono;  // token expiry
    std::function<void(std::chrono::milliseconds)> sleep;         // the duplicate guard's wait
    static CloudClock system();
};

struct CloudState {
    std::filesystem::path data_dir;
    std::string origin;  // scheme and host, no trailing "/"
    std::string terms_next;        // the site page shown after the terms are accepted (a setting)
    std::string google_client_id;  // the Google sign-in client (a setting)
    std::string google_auth_url;   // Google's authorization endpoint (a setting)
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<std::atomic<bool>> sign_in_cancel = std::make_shared<std::atomic<bool>>(false);

    // Service commands wait here for their turn as queued work, so a long exchange holds no thread
    // but its own; the dispatcher takes it for the commands marked `holds_session`.
    AsyncMutex session_turn;
    // Held by a service call for its whole exchange, so calls run one at a time.
    std::mutex session_mutex;
    Session session;

    mutable std::shared_mutex lang_mutex;
    std::string lang = "ar";

    std::mutex last_signing_mutex;
    std::string last_signing;

    CloudClock clock = CloudClock::system();
};

}  // namespace brs
