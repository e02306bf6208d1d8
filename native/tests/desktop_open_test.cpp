// The system's opener failing: its failure reads in the page's language and never names the helper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/desktop.hpp"
#include "platform/interface_language.hpp"

namespace fs = std::filesystem;
using namespace brs::platform;

namespace {

// A PATH whose xdg-open and dbus-send end at once with the given status.
class FailingOpener : public ::testing::Test {
protected:
    // Puts an empty directory in front of PATH. Scripts that `exits` writes there later hide the
    // system's helpers, while the old PATH behind it still serves everything else.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brs-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path.c_str(), 1);
        // The language is shared by the whole process, and the test's first half expects Arabic
        // without setting it.
        set_interface_language(Language::Arabic);
        fs::remove_all(dir);
    }
    // May be called again for the same name: the stream truncates the file, so the new status
    // replaces the old. The temporary stream is closed at the end of its statement, before the
    // script can be run.
    void exits(const char* name, int code) {
        std::ofstream(dir / name) << "#!/bin/sh\nexit " << code << "\n";
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    fs::path dir;
    std::string old_path;
};

TEST_F(FailingOpener, SaysWhatHappenedInThePagesLanguage) {
    exits("xdg-open", 4);
    exits("dbus-send", 1);
    auto ar = reveal_file(dir / "a.pdf");
    ASSERT_FALSE(ar.ok());
    EXPECT_EQ(ar.error(), "لم يستطع النظام فتحه");
    auto url = open_url("http://127.0.0.1:9/");
    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error().find("xdg-open"), std::string::npos) << url.error();

    set_interface_language(Language::English);
    auto en = open_folder(dir);
    ASSERT_FALSE(en.ok());
    EXPECT_EQ(en.error(), "the system could not open it");

    // Status 4 gave a plain sentence above; 9 has none of its own here, so the text carries the
    // number.
    exits("xdg-open", 9);
    EXPECT_EQ(open_folder(dir).error(), "the system's opener failed (code 9)");
}

}  // namespace
