// Updates: versions and the release rules, the check and the download against the fake service (sizes,
// progress, cancel, digest, the size cap, cut-off bodies), and the hand-over with a stand-in installer.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/context.hpp"
#include "app_fakes.hpp"
#include "cloud/encoding.hpp"
#include "cloud/http_client.hpp"
#include "cloud_fake.hpp"
#include "update/download.hpp"
#include "update/handover.hpp"
#include "update/release.hpp"
#include "platform/process.hpp"
#include "update/update_watch.hpp"

namespace fs = std::filesystem;
using namespace brs;
using namespace brs::update;
using nlohmann::json;

namespace {

// The test program doubles as the "program" the watcher restarts: a copy named "FakeProg..." only leaves
// a line in the mark file, waits a little and ends, before any test runs.
const bool fake_program = [] {
    // This initialiser runs before main. The error_code form is used because an exception thrown
    // here would end the program.
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    const char* mark = std::getenv("BRS_FAKE_PROGRAM_MARK");
    // Both the variable and the file name must match. The test program itself has the variable set
    // during the hand-over tests, but its own name keeps it from ending here.
    if (ec || !mark || !self.filename().string().starts_with("FakeProg")) return false;
    // Appending gives one line for each start, which is what count_lines later counts. The
    // temporary stream is closed at the end of the statement, so the line is on disk before the
    // wait begins.
    std::ofstream(mark, std::ios::app) << "started\n";
    const char* ms = std::getenv("BRS_FAKE_PROGRAM_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms ? std::atoi(ms) : 0));
    // Ends the process without running destructors or returning to static initialisation, so main
    // and the tests are not reached in the copy.
    std::_Exit(0);
}();

// A file that cannot be opened gives an empty string, so a missing status file shows up as a
// failed comparison, not as an exception.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing file counts as 0 lines, which here means that the program was not started.
int count_lines(const fs::path& p) {
    std::ifstream in(p);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(Versions, SplitAndCompare) {
    struct Case {
        const char* text;
        std::optional<Version> v;
    };
    // Outer white space and a leading plus are accepted, but there must be exactly three parts,
    // each fitting in 64 unsigned bits: 18446744073709551615 passes, and one more is refused
    // instead of wrapping round to 0.
    const Case cases[] = {
        {"0.15.224", Version{0, 15, 224}},
        {"  0.15.225\t", Version{0, 15, 225}},
        {"+0.+16.+0", Version{0, 16, 0}},
        {"18446744073709551615.0.0", Version{UINT64_MAX, 0, 0}},
        {"18446744073709551616.0.0", std::nullopt},
        {"0.15", std::nullopt},
        {"0.15.224.1", std::nullopt},
        {"0.-1.0", std::nullopt},
        {"0..1", std::nullopt},
        {"v0.15.1", std::nullopt},
        {"0.15.1-beta", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(split_version(c.text), c.v) << c.text;
    EXPECT_LT(running_version(), *split_version("0.16.0"));
    // Parts are compared as numbers from the left, and the running version is 0.15.224, so 300 in
    // the last place is newer. A version equal to the running one is not newer, as the last check
    // shows.
    EXPECT_LT(running_version(), *split_version("0.15.300"));
    EXPECT_LT(running_version(), *split_version("1.0.0"));
    EXPECT_FALSE(running_version() < *split_version("0.15.224"));
}

TEST(Versions, Origins) {
    // An origin is the scheme, the host in lower case and the port unless it is the scheme's
    // default: 443 disappears for https, 8443 stays. Path and query are cut off.
    EXPECT_EQ(origin_of("https://Brisotane.example/a/b?c"), "https://brisotane.example");
    EXPECT_EQ(origin_of("https://brisotane.example:443/x"), "https://brisotane.example");
    EXPECT_EQ(origin_of("https://brisotane.example:8443/x"), "https://brisotane.example:8443");
    EXPECT_EQ(origin_of("http://127.0.0.1:5000"), "http://127.0.0.1:5000");
    EXPECT_EQ(origin_of("not a url"), std::nullopt);
}

// Has the right form for a SHA-256 digest, 64 hex digits. No file is hashed in the table below, so
// the form is enough.
const std::string sha(64, 'a');

TEST(ReleaseCheck, AnswerTable) {
    const std::string site = "https://brisotane.example";
    struct Case {
        const char* name;
        json record;
        bool update_available, unsupported, download_ready;
        json latest;
    };
    json full = {{"latest", "0.15.225"}, {"download_url", site + "/d/setup.exe"}, {"sha256", sha}};
    // Copies the full record and changes only the fields given, so each case differs from a good
    // release in one respect and no change leaks into the next case.
    auto with = [&](json patch) {
        json r = full;
        r.merge_patch(patch);
        return r;
    };
    // Being newer and being ready to download are judged separately: a short digest or a URL with
    // another scheme, host or port keeps update_available true but makes download_ready false. An
    // unreadable version is answered as null, while one with spaces is compared without them and
    // returned as it was sent.
    const Case cases[] = {
        {"equal", with({{"latest", "0.15.224"}}), false, false, false, "0.15.224"},
        {"newer", full, true, false, true, "0.15.225"},
        {"two_parts", with({{"latest", "0.15"}}), false, false, false, nullptr},
        {"spaces", with({{"latest", " 0.15.225 "}}), true, false, true, " 0.15.225 "},
        {"min_supported_alone", {{"min_supported", "0.16.0"}}, false, true, false, nullptr},
        {"upper_case_digest", with({{"sha256", std::string(64, 'A')}}), true, false, true, "0.15.225"},
        {"digest_63", with({{"sha256", std::string(63, 'a')}}), true, false, false, "0.15.225"},
        {"other_scheme", with({{"download_url", "http://brisotane.example/d/setup.exe"}}), true, false, false, "0.15.225"},
        {"other_port", with({{"download_url", "https://brisotane.example:8443/d/setup.exe"}}), true, false, false, "0.15.225"},
        {"other_host", with({{"download_url", "https://evil.example/d/setup.exe"}}), true, false, false, "0.15.225"},
        {"no_url", with({{"download_url", ""}}), true, false, false, "0.15.225"},
        {"not_an_object", json::array({1, 2}), false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json a = check_answer(c.record, site);
        EXPECT_EQ(a["current"], "0.15.224");
        EXPECT_EQ(a["update_available"], c.update_available);
        EXPECT_EQ(a["unsupported"], c.unsupported);
        EXPECT_EQ(a["download_ready"], c.download_ready);
        EXPECT_EQ(a["latest"], c.latest);
        // None of the records has notes, so the string has to be filled in by check_answer itself.
        EXPECT_TRUE(a["notes_ar"].is_string());
    }
    // Two kinds of refusal: a URL on another origin is "bad_update", while a digest of the wrong
    // type counts as not yet published, "not_ready". Upper-case digests are accepted and turned to
    // lower case.
    EXPECT_EQ(parse_release(with({{"download_url", "https://evil.example/x"}}), site).error().code, "bad_update");
    EXPECT_EQ(parse_release(with({{"sha256", 5}}), site).error().code, "not_ready");
    EXPECT_EQ(parse_release(with({{"sha256", std::string(64, 'B')}}), site).value().sha256, std::string(64, 'b'));
}

// The fake service, a private data folder and a slot of our own.
class Updates : public ::testing::Test {
protected:
    // One service is shared by the tests of this suite. release() gives up the smart pointer's
    // ownership, so TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { service = brs::testing::FakeService::start().release(); }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        // The service outlives each test, so its state is cleared first; otherwise a count of
        // served downloads would include those of earlier tests.
        service->reset();
        cloud.data_dir = dir.path;
        cloud.origin = service->origin();
        cloud.http = HttpClient::create(default_http_options()).release_value();
    }
    // A release of `size` bytes, newer than the running program.
    std::string publish(size_t size, const std::string& mode = "sized", json extra = json::object()) {
        std::string bytes(size, '\0');
        // A repeatable pattern that changes from byte to byte, such as 0, 221, 187 for the first
        // three, so a lost, repeated or shifted chunk changes the contents.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
        json body = {{"latest", "0.15.225"}, {"installer_base64", cloud::base64_encode(bytes)}, {"download_mode", mode}};
        // Merged last, so extra can replace the version as well as add fields such as a false
        // announced size.
        body.merge_patch(extra);
        service->control("release", body);
        return bytes;
    }
    Result<fs::path> download() {
        return download_update(cloud, slot, [&](uint64_t done, std::optional<uint64_t> total) {
            // The callback may run on another thread while the test reads events, and two
            // downloads may report at once, so access goes through the mutex.
            std::lock_guard g(events_mutex);
            events.emplace_back(done, total);
        });
    }
    // Counts transfers of the installer alone; requests for the version record have another path
    // and are left out.
    size_t downloads_served() {
        size_t n = 0;
        for (auto& r : service->requests())
            if (r.value("path", "").starts_with("/downloads/")) ++n;
        return n;
    }
    std::vector<std::string> updates_entries() {
        std::vector<std::string> out;
        std::error_code ec;
        // With an error_code a folder that does not exist yet gives an empty list, which is what
        // the refused downloads are compared with.
        for (auto& e : fs::directory_iterator(updates_folder(dir.path), ec)) out.push_back(e.path().filename().string());
        return out;
    }

    static inline brs::testing::FakeService* service = nullptr;
    test::TempDir dir;
    CloudState cloud;
    // Remembers the finished installer between calls of download() and carries the cancel flag, so
    // each test needs a new one.
    UpdateSlot slot;
    std::mutex events_mutex;
    std::vector<std::pair<uint64_t, std::optional<uint64_t>>> events;
};

TEST_F(Updates, CheckAgainstTheServiceAndItsFailures) {
    service->control("release", {{"latest", "0.15.225"}});
    auto ok = fetch_version_record(cloud, FetchFor::Check);
    ASSERT_TRUE(ok) << ok.error().message;
    json a = check_answer(ok.value(), cloud.origin);
    EXPECT_EQ(a["update_available"], true);
    EXPECT_EQ(a["download_ready"], true);

    struct Case {
        json injection;
        const char* code;
    };
    // The first answer has a well-formed record in its body but status 500, so the status has to
    // be judged before the body. A page of HTML with status 200 gets past that and fails as JSON.
    const Case cases[] = {
        {{{"status", 500}, {"body", {{"latest", "0.15.224"}}}}, "server"},
        {{{"status", 304}}, "server"},
        {{{"status", 200}, {"text", "<html>maintenance</html>"}}, "bad_response"},
    };
    for (const Case& c : cases) {
        json inj = c.injection;
        inj["path"] = "/api/desktop/v1/version";
        service->inject(inj);
        auto r = fetch_version_record(cloud, FetchFor::Check);
        ASSERT_FALSE(r) << c.code << " " << r.value().dump();
        EXPECT_EQ(r.error().code, c.code);
    }
    CloudState closed;
    // Nothing is expected to listen on port 1 of this machine, so the connection is refused at
    // once, without needing a network that is down.
    closed.origin = "http://127.0.0.1:1";
    closed.http = cloud.http;
    auto offline = fetch_version_record(closed, FetchFor::Check);
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().code, "offline");
    EXPECT_EQ(offline.error().message, "تعذّر الاتصال بالموقع لفحص التحديث.");

    // A failing service is never "already on the latest version" for the download either.
    service->inject({{"path", "/api/desktop/v1/version"}, {"status", 503}, {"body", {{"latest", "0.15.224"}}}});
    EXPECT_EQ(download().error().code, "server");
}

TEST_F(Updates, SizedDownloadIsVerifiedStoredAndAnsweredOnceARun) {
    std::string bytes = publish(1 << 20);
    auto r = download();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r.value(), updates_folder(dir.path) / "Brisotane_0.15.225_x64-setup.exe");
    EXPECT_EQ(slurp(r.value()), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(updates_folder(dir.path).c_str(), &st), 0);
    // The folder is open to its owner alone, and the installer must carry the owner's execute bit
    // because the hand-over starts it as a program.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(r.value().c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    // 1 MiB: a step of 65,536 bytes, so at most about sixteen events between the first at 0 and the
    // last at the whole size (fewer when the network hands over larger chunks), never closer than a step.
    ASSERT_GE(events.size(), 3u);
    EXPECT_LE(events.size(), 19u);
    EXPECT_EQ(events.front(), std::make_pair(uint64_t{0}, std::optional<uint64_t>(1 << 20)));
    EXPECT_EQ(events.back().first, uint64_t{1} << 20);
    // Two gaps are left out: the one from 0 to the first chunk, and the one before the last event,
    // which reports the end however few bytes have come since the previous step.
    for (size_t i = 2; i + 1 < events.size(); ++i) EXPECT_GE(events[i].first - events[i - 1].first, 65'536u);

    EXPECT_EQ(downloads_served(), 1u);
    // The second call answers with the stored path from the slot: the count of transfers stays at
    // 1.
    EXPECT_EQ(download().value(), r.value());
    EXPECT_EQ(downloads_served(), 1u);
    EXPECT_EQ(updates_entries(), std::vector<std::string>{"Brisotane_0.15.225_x64-setup.exe"});
}

TEST_F(Updates, WithoutASizeEventsComeEvery512KiB) {
    publish(2 << 20, "unsized");
    ASSERT_TRUE(download());
    // The service does not announce a length in this mode, so there is no total to report and the
    // step cannot be derived from one.
    for (auto& e : events) EXPECT_EQ(e.second, std::nullopt);
    // 0, then at the first chunk and every 512 KiB after, then the final count.
    ASSERT_GE(events.size(), 3u);
    // 2 MiB holds four steps of 524,288 bytes; with the event at 0, the first chunk and the final
    // count that makes 7 at most.
    EXPECT_LE(events.size(), 7u);
    EXPECT_EQ(events.back().first, uint64_t{2} << 20);
    for (size_t i = 2; i + 1 < events.size(); ++i) EXPECT_GE(events[i].first - events[i - 1].first, 524'288u);
}

TEST_F(Updates, RefusedDownloadsLeaveNothingBehind) {
    struct Case {
        const char* name;
        size_t size;
        const char* mode;
        json extra;
        json version_injection;
        const char* code;
    };
    const std::string other_digest(64, '0');
    // A null injection leaves the service's own version record in place. 314,572,801 is 300 MiB
    // plus one byte, and here it is merely announced, while the body itself is 1 MiB.
    const Case cases[] = {
        {"cut_off", 1 << 20, "cut", json::object(), nullptr, "offline"},
        {"announced_too_large", 1 << 20, "sized", {{"announce", 314'572'801}}, nullptr, "bad_update"},
        {"wrong_digest", 1 << 20, "sized", json::object(), {{"latest", "0.15.225"}, {"sha256", other_digest}}, "bad_update"},
        {"up_to_date", 1 << 20, "sized", {{"latest", "0.15.224"}}, nullptr, "up_to_date"},
        {"not_ready", 1 << 20, "sized", json::object(), {{"latest", "0.15.225"}}, "not_ready"},
        {"other_origin", 1 << 20, "sized", json::object(),
         {{"latest", "0.15.225"}, {"sha256", other_digest}, {"download_url", "http://localhost:1/x.exe"}}, "bad_update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->reset();
        publish(c.size, c.mode, c.extra);
        if (!c.version_injection.is_null()) {
            json record = c.version_injection;
            // Records without a URL get a good one on the service's own origin, so the refusal
            // comes from the field under test. The "other_origin" case brings its own and keeps
            // it.
            if (!record.contains("download_url")) record["download_url"] = cloud.origin + "/downloads/Brisotane-Setup.exe";
            service->inject({{"path", "/api/desktop/v1/version"}, {"status", 200}, {"body", record}});
        }
        auto r = download();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code) << r.error().message;
        EXPECT_EQ(updates_entries(), std::vector<std::string>{});
        // The slot must stay empty too, since apply_update starts whatever installer it names. Its
        // mutex guards that field.
        std::lock_guard g(slot.mutex);
        EXPECT_FALSE(slot.installer);
    }
}

TEST_F(Updates, ABodyWithoutASizeIsCutAtTheCap) {
    // The service is told a size and makes the body itself, which avoids sending 300 MiB to it as
    // base64. With no length announced, only counting the bytes as they arrive can stop the
    // transfer.
    service->control("release", {{"latest", "0.15.225"}, {"installer_size", 314'572'801}, {"download_mode", "unsized"}});
    auto r = download();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, "bad_update");
    EXPECT_LE(events.back().first, installer_max);
    EXPECT_EQ(updates_entries(), std::vector<std::string>{});
}

TEST_F(Updates, CancelStopsTheDownloadAndTheNextOneStartsAfresh) {
    publish(4 << 20, "slow");
    auto running = std::async(std::launch::async, [&] { return download(); });
    // Waits for the event at 0 and one more, so that the cancel meets a transfer already under
    // way. The lock is taken after the sleep and released in each round, leaving the callback free
    // to add events.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard g(events_mutex);
        if (events.size() >= 2) break;
    }
    slot.cancel = true;
    auto r = running.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, "cancelled");
    EXPECT_EQ(updates_entries(), std::vector<std::string>{});

    // The test does not reset slot.cancel; download_update has to drop the old request itself, or
    // this download would end as cancelled too.
    publish(1 << 20);
    auto again = download();
    ASSERT_TRUE(again) << again.error().message;
}

TEST_F(Updates, TwoDownloadsAtOnceShareOneTransfer) {
    // The slow mode keeps the first transfer going long enough for the second call to meet it.
    // Either thread may be the one that transfers; the other gets the same path.
    std::string bytes = publish(2 << 20, "slow");
    auto a = std::async(std::launch::async, [&] { return download(); });
    auto b = std::async(std::launch::async, [&] { return download(); });
    auto ra = a.get();
    auto rb = b.get();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra.value(), rb.value());
    EXPECT_EQ(slurp(ra.value()), bytes);
    EXPECT_EQ(downloads_served(), 1u);
}

// The hand-over: a stand-in installer, and a copy of this test program as the program it restarts.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A name of its own, so that tests running side by side never see each other's program.
        program = dir.path / "bin" / ("FakeProg-" + std::to_string(::getpid()));
        fs::create_directories(program.parent_path());
        // A full copy of this executable: when started under its new name, it leaves its mark and
        // ends instead of running tests.
        fs::copy_file("/proc/self/exe", program);
        mark = dir.path / "started.txt";
        ::setenv("BRS_FAKE_PROGRAM_MARK", mark.c_str(), 1);
        ::setenv("BRS_FAKE_PROGRAM_MS", "1500", 1);
        status = dir.path / "last-update.txt";
    }
    void TearDown() override {
        ::unsetenv("BRS_FAKE_PROGRAM_MARK");
        ::unsetenv("BRS_FAKE_PROGRAM_MS");
    }
    // Writes a shell script that first records its arguments and then runs the given body. The
    // stream is closed at the end of the statement, which matters because Linux refuses to run a
    // file that is still open for writing.
    fs::path installer(const std::string& body) {
        fs::path p = dir.path / "setup.exe";
        std::ofstream(p) << "#!/bin/sh\necho \"$@\" > '" << (dir.path / "installer-args.txt").string() << "'\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }
    // Started programs end by themselves after a moment; wait until every one has written its line.
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(2500)); }

    test::TempDir dir;
    fs::path program, mark, status;
};

TEST_F(HandOverTest, StatusTextAndRestart) {
    struct Case {
        const char* name;
        std::string body;
        const char* status;
    };
    // The status file holds the exit code as plain decimal text. An installer ended by a signal
    // has no exit code and is written as the negative signal number, so kill -9 gives "-9".
    const Case cases[] = {
        {"success", "exit 0", "0"},
        {"failure", "exit 1", "1"},
        {"reboot_code", "exit 201", "201"},
        {"killed", "kill -9 $$", "-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program appends to the mark file, so without this the second case would count 2
        // lines.
        fs::remove(mark);
        // The return value is 0 even when the installer fails: its outcome goes into the status
        // file, and the program is started again in every case.
        EXPECT_EQ(run_update_watch(installer(c.body).string(), program.string(), status.string(),
                                   std::chrono::milliseconds(600)),
                  0);
        EXPECT_EQ(slurp(status), c.status);
        EXPECT_EQ(slurp(dir.path / "installer-args.txt"), "/S /R /UPDATE\n");
        settle();
        EXPECT_EQ(count_lines(mark), 1);  // the watcher started the program once
    }

    fs::remove(mark);
    // An installer that cannot be started leaves the word "launch" instead of a number, and the
    // program still comes back.
    run_update_watch((dir.path / "missing-setup.exe").string(), program.string(), status.string(),
                     std::chrono::milliseconds(600));
    EXPECT_EQ(slurp(status), "launch");
    settle();
    EXPECT_EQ(count_lines(mark), 1);
}

TEST_F(HandOverTest, AnInstallerThatRestartsTheProgramGetsNoSecondCopy) {
    fs::remove(mark);
    // The restarted program stays up well past the watcher's first look, however slow the machine.
    ::setenv("BRS_FAKE_PROGRAM_MS", "4000", 1);
    // The script starts the program in the background and stays alive for 0.3 seconds, so the
    // program is up before the installer ends. The watcher must notice it and not start another.
    fs::path restart = installer("'" + program.string() + "' &\nsleep 0.3\nexit 0");
    EXPECT_EQ(run_update_watch(restart.string(), program.string(), status.string(), std::chrono::seconds(5)), 0);
    // Outlasts the 4000 ms the program stays up. A second copy started late would have added its
    // line by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_EQ(count_lines(mark), 1);
    EXPECT_EQ(slurp(status), "0");
}

// The update-watch mode of the real program, started as apply_update starts its copy.
TEST_F(HandOverTest, TheProgramRunsTheUpdateWatchModeFromItsCommandLine) {
    // The path of the built program comes from the environment; without it the test is skipped,
    // not failed.
    const char* bin = std::getenv("BRS_BIN");
    if (!bin || !*bin) GTEST_SKIP() << "BRS_BIN is not set";
    fs::remove(mark);
    // Combines a restart by the installer with a code other than 0: the code must reach the status
    // file, and the single line in the mark file must be the installer's own start.
    fs::path restart = installer("'" + program.string() + "' &\nsleep 0.3\nexit 201");
    auto watcher = platform::spawn(bin, {"--update-watch", restart.string(), program.string(), status.string()});
    ASSERT_TRUE(watcher) << watcher.error();
    // The watcher's own exit code is 0 although the installer ended with 201.
    EXPECT_EQ(watcher->wait_for(std::chrono::seconds(30)), std::optional<int>(0));
    EXPECT_EQ(slurp(status), "201");
    EXPECT_EQ(slurp(dir.path / "installer-args.txt"), "/S /R /UPDATE\n");
    settle();
    EXPECT_EQ(count_lines(mark), 1);

    // Too few arguments: the program ends at once and touches nothing.
    fs::remove(status);
    auto short_start = platform::spawn(bin, {"--update-watch", restart.string(), program.string()});
    ASSERT_TRUE(short_start);
    EXPECT_EQ(short_start->wait_for(std::chrono::seconds(30)), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(status));
}

TEST_F(HandOverTest, ApplyStartsTheWatcherCopyWithItsArguments) {
    UpdateSlot slot;
    fs::path updates = updates_folder(dir.path);
    fs::create_directories(updates);
    std::ofstream(updates / "Brisotane_0.15.200_x64-setup.exe") << "older run";

    // Nothing downloaded in this run: not ready, even with an installer on disk.
    auto none = apply_update(slot, {.data_dir = dir.path, .program = program});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, "not_ready");

    fs::path verified = updates / "Brisotane_0.15.225_x64-setup.exe";
    std::ofstream(verified) << "verified";
    // Set by hand, as a finished download would leave it. apply_update goes by this field and does
    // not search the folder.
    slot.installer = verified;
    // The result of an earlier update. It has to be gone before the new watcher starts, or it
    // could be read as the result of this one.
    std::ofstream(updates / "last-update.txt") << "0";
    // A script takes the place of the program. apply_update copies it into the watch folder and
    // starts the copy, which then records its working directory and its arguments.
    fs::path recorder = dir.path / "recorder.sh";
    std::ofstream(recorder) << "#!/bin/sh\npwd > '" << (dir.path / "watch-cwd.txt").string() << "'\necho \"$@\" > '"
                            << (dir.path / "watch-args.txt").string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);

    ASSERT_TRUE(apply_update(slot, {.data_dir = dir.path, .program = recorder}));
    EXPECT_FALSE(fs::exists(updates / "last-update.txt"));
    EXPECT_TRUE(fs::exists(updates / "watch" / "brisotane-update-watch.exe"));
    // apply_update does not wait for the watcher, so the test looks for its file for up to 100
    // times 20 ms, about 2 seconds.
    for (int i = 0; i < 100 && !fs::exists(dir.path / "watch-args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The shell creates the file before echo fills it, so its existence alone does not mean that
    // the text is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The order is installer, program to restart, status file, as run_update_watch takes them. The
    // second is the original program, not the copy in the watch folder.
    EXPECT_EQ(slurp(dir.path / "watch-args.txt"), "--update-watch " + verified.string() + " " + recorder.string() + " " +
                                                      (updates / "last-update.txt").string() + "\n");
    EXPECT_EQ(slurp(dir.path / "watch-cwd.txt"), (updates / "watch").string() + "\n");
}

TEST_F(HandOverTest, ResultIsReadOnceAndTheFolderCleaned) {
    fs::path updates = updates_folder(dir.path);
    fs::create_directories(updates / "watch");
    EXPECT_EQ(update_result(dir.path), std::nullopt);  // no status file

    std::ofstream(updates / "watch" / "brisotane-update-watch.exe") << "copy";
    std::ofstream(updates / "Brisotane_0.15.224_x64-setup.exe") << "old";
    // Gives the two installers different modification times, so that one of them is clearly the
    // newer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(updates / "Brisotane_0.15.225_x64-setup.exe") << "new";
    // The line ending is not part of the result: "3010" comes back without the carriage return and
    // newline.
    std::ofstream(updates / "last-update.txt") << "3010\r\n";
    EXPECT_EQ(update_result(dir.path), std::optional<std::string>("3010"));
    // Reading the result uses it up, so the same update is not reported a second time.
    EXPECT_EQ(update_result(dir.path), std::nullopt);
    // The first read also tidied up: the watcher's copy and the older installer are gone, while
    // the newest installer is kept.
    EXPECT_FALSE(fs::exists(updates / "watch" / "brisotane-update-watch.exe"));
    EXPECT_FALSE(fs::exists(updates / "Brisotane_0.15.224_x64-setup.exe"));
    EXPECT_TRUE(fs::exists(updates / "Brisotane_0.15.225_x64-setup.exe"));
}

}  // namespace
