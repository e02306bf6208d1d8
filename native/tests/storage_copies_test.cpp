// Two copies of the program on one data folder, started from two sessions (each its own runtime
// folder, so the single-instance hand-over never meets): saves at the same moment, round after round.
// Every save either lands and is reported saved, or is refused and reported so, its text not stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "app/states.hpp"
#include "cloud/http_client.hpp"
#include "tests/cloud_fake.hpp"

using namespace brs;
using namespace brs::testing;
using json = nlohmann::json;

namespace {

// A running test host with the address and key needed to call it. The process belongs to `child`,
// so resetting that pointer is how the test ends a copy.
struct Copy {
    std::unique_ptr<ReadyChild> child;
    std::string base, token;
};

// Starts one copy and returns once it has printed its first line, a JSON object with its port and
// token. A copy that comes back from here is therefore ready for calls.
Copy start_copy(const std::filesystem::path& home, const std::string& session) {
    std::filesystem::create_directories(home / session);
    Copy c;
    // Data, config and cache folders are the same for both sessions; the runtime folder alone
    // differs.
    c.child = ReadyChild::start({BRS_TESTHOST}, {"XDG_DATA_HOME=" + (home / "data").string(),
                                                 "XDG_CONFIG_HOME=" + (home / "config").string(),
                                                 "XDG_RUNTIME_DIR=" + (home / session).string(),
                                                 "XDG_CACHE_HOME=" + (home / "cache").string(),
                                                 "BRS_SERVICE_ORIGIN=http://127.0.0.1:9/"});
    // Parsing without exceptions turns a broken line into a value that is no object, so the error
    // below can show the line itself.
    auto ready = json::parse(c.child->first_line, nullptr, false);
    if (!ready.is_object()) throw std::runtime_error("test host not ready: " + c.child->first_line);
    c.base = "http://127.0.0.1:" + std::to_string(ready["port"].get<int>());
    c.token = ready["token"];
    return c;
}

// Posts one command and gives the HTTP status with the parsed answer. Status 0 means that no
// answer came, and the second member is then the transport error's text.
std::pair<long, json> invoke(HttpClient& http, const Copy& c, const std::string& name, const json& args) {
    HttpRequest r;
    r.method = "POST";
    r.url = c.base + "/ipc/" + name;
    r.headers = {{"x-brs-key", c.token}, {"Content-Type", "application/json"}};
    r.body = args.dump();
    auto a = http.send(r);
    if (!a) return {0, a.error().text};
    return {a->status, json::parse(a->body, nullptr, false)};
}

}  // namespace

TEST(TwoCopies, EverySaveLandsAndIsReportedSavedOrIsRefusedAndReportedSo) {
    auto home = std::filesystem::temp_directory_path() / ("brs-two-copies-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    auto http = HttpClient::create(default_http_options()).release_value();
    {
        Copy first = start_copy(home, "session-1");
        Copy second = start_copy(home, "session-2");
        // Empty stands for a folder with nothing saved yet, which db_load answers with a value
        // that is not a string.
        std::string stored_before;
        int landed_first = 0, landed_second = 0;
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::string a = json({{"round", round}, {"by", "first"}}).dump();
            const std::string b = json({{"round", round}, {"by", "second"}}).dump();
            // The async policy gives each save a thread of its own; a deferred call would wait for
            // get() and the two would run one after the other.
            auto saved_a = std::async(std::launch::async, [&] { return invoke(*http, first, "db_save", {{"json", a}}); });
            auto saved_b = std::async(std::launch::async, [&] { return invoke(*http, second, "db_save", {{"json", b}}); });
            auto [status_a, answer_a] = saved_a.get();
            auto [status_b, answer_b] = saved_b.get();
            // Read after both saves have answered, so the stored text is settled for this round.
            auto [load_status, stored] = invoke(*http, first, "db_load", json::object());
            ASSERT_EQ(load_status, 200);
            // A call that failed on the way has status 0 and lands here too, where its text does
            // not match the refusal and fails the test.
            for (auto [status, answer] : {std::pair{status_a, answer_a}, std::pair{status_b, answer_b}})
                if (status != 200) EXPECT_EQ(answer, json(other_writer_text));
            // What is stored is the text of the one save that was reported saved, or the earlier text.
            if (status_a == 200 && status_b == 200) {
                ADD_FAILURE() << "both copies were told their save landed";
            } else if (status_a == 200) {
                EXPECT_EQ(stored, json(a));
                ++landed_first;
            } else if (status_b == 200) {
                EXPECT_EQ(stored, json(b));
                ++landed_second;
            } else {
                EXPECT_EQ(stored.is_string() ? stored.get<std::string>() : std::string(), stored_before);
            }
            stored_before = stored.is_string() ? stored.get<std::string>() : std::string();
        }
        // The first copy was ready before the second was started, so it holds the writer's place
        // in all 40 rounds.
        EXPECT_EQ(landed_first, 40) << "the copy started first writes the folder";
        EXPECT_EQ(landed_second, 0);

        // Once the first copy is gone, the second one becomes the writer.
        first.child.reset();
        const std::string c = json({{"by", "second, alone"}}).dump();
        // Sent once, without a retry: the place has to be free as soon as the first child is
        // reset.
        EXPECT_EQ(invoke(*http, second, "db_save", {{"json", c}}).first, 200);
        EXPECT_EQ(invoke(*http, second, "db_load", json::object()).second, json(c));
    }
    // Both Copy objects are gone with the block above, before their folder is removed.
    std::filesystem::remove_all(home);
}
