/*
 * Checks the platform layer against the real system: files under the temporary folder, child
 * processes and the user's protection key. The protection tests share a fixture that gives each
 * one a new folder and points the key path into it before anything is protected. The file tests
 * make and remove folders of their own, and the process test reads exits, signals and timeouts
 * from what the waits return.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/fsx.hpp"
#include "platform/process.hpp"
#include "platform/protect.hpp"

namespace fs = std::filesystem;
using namespace brs::platform;

namespace {

// The process id keeps test programs running side by side apart, and remove_all clears what an
// earlier run with the same id left.
fs::path fresh_dir(const std::string& name) {
    auto d = fs::temp_directory_path() / ("brs-platform-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_dir("protect");
        // Set again for each test, since one of them moves the path to another key.
        set_user_key_path(dir / "user.key");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(ProtectTest, RoundTripsAndKeepsTheKeyPrivate) {
    auto blob = protect("سر البيانات", fixed_entropy());
    ASSERT_TRUE(blob.ok());
    EXPECT_EQ(blob->find("سر"), std::string::npos);
    auto back = unprotect(*blob, fixed_entropy());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, "سر البيانات");
    struct stat st {};
    ASSERT_EQ(stat((dir / "user.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fixed_entropy().size(), 24u);
}

TEST_F(ProtectTest, RefusesOtherEntropyOtherUserAndDamage) {
    auto blob = protect("x", fixed_entropy()).release_value();
    // This entropy is 24 bytes long like the right one, so the refusal comes from its content and
    // not its length.
    EXPECT_FALSE(unprotect(blob, "another entropy of 24 b!").ok());
    auto damaged = blob;
    damaged[damaged.size() - 1] ^= 1;
    EXPECT_FALSE(unprotect(damaged, fixed_entropy()).ok());
    EXPECT_FALSE(unprotect("short", fixed_entropy()).ok());
    // Another user's key: the same blob no longer opens.
    set_user_key_path(dir / "other.key");
    // Protecting under the new key has to work first, so that the refusal below means a wrong key
    // and not an absent one.
    EXPECT_TRUE(protect("y", fixed_entropy()).ok());
    EXPECT_FALSE(unprotect(blob, fixed_entropy()).ok());
}

TEST(Fsx, AtomicReplaceWritesThroughTheTemporaryName) {
    auto d = fresh_dir("fsx");
    auto target = d / "company.brs";
    EXPECT_EQ(tmp_beside(target), d / "company.tmp");
    ASSERT_TRUE(atomic_replace(target, tmp_beside(target), "old").ok());
    ASSERT_TRUE(atomic_replace(target, tmp_beside(target), "new").ok());
    EXPECT_EQ(*read_file(target), "new");
    EXPECT_FALSE(fs::exists(d / "company.tmp"));
    // The parent folder does not exist, so not even the temporary file can be made.
    auto r = atomic_replace(d / "missing" / "x.brs", d / "missing" / "x.tmp", "z");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("تعذّرت الكتابة: ", 0), 0u);
    fs::remove_all(d);
}

TEST(Fsx, RenameNoReplaceKeepsAnExistingTarget) {
    auto d = fresh_dir("rename");
    std::ofstream(d / "a") << "a";
    std::ofstream(d / "b") << "b";
    auto r = rename_no_replace(d / "a", d / "b");
    ASSERT_FALSE(r.ok());
    // The error here is the errno number, not a sentence as with atomic_replace.
    EXPECT_EQ(r.error(), EEXIST);
    EXPECT_EQ(*read_file(d / "b"), "b");
    EXPECT_TRUE(rename_no_replace(d / "a", d / "c").ok());
    EXPECT_EQ(*read_file(d / "c"), "a");
    fs::remove_all(d);
}

TEST(Fsx, NfcComposesArabicAndLatin) {
    EXPECT_EQ(nfc("e\xCC\x81"), "\xC3\xA9");                       // e + combining acute
    EXPECT_EQ(nfc("\xD8\xA7\xD9\x93"), "\xD8\xA2");                // alef + madda above -> alef with madda
    EXPECT_EQ(nfc("plain"), "plain");
}

TEST(Process, ExitCodesSignalsAndTimeouts) {
    auto ok = spawn("sh", {"-c", "exit 7"});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->wait(), 7);
    auto killed = spawn("sh", {"-c", "kill -TERM $$"});
    // A child ended by a signal reports the signal's number negated: SIGTERM is 15, hence -15.
    EXPECT_EQ(killed->wait(), -15);
    auto slow = spawn("sleep", {"5"});
    // Running out of time gives no value and leaves the child running, so it still has to be
    // terminated and waited for.
    EXPECT_FALSE(slow->wait_for(std::chrono::milliseconds(50)).has_value());
    slow->terminate();
    EXPECT_EQ(slow->wait(), -9);
    // A program that cannot be started fails in spawn itself and not through an exit code.
    EXPECT_FALSE(spawn("/nonexistent/program", {}).ok());
}
