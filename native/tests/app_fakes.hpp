/*
 * Lets command tests run without a window, a dialog or a browser. json_invoke builds a request and
 * call sends it through dispatch and blocks for the answer, so sync and task commands look alike
 * to a test. FakeHost keeps what commands asked of it in public members, written under its mutex
 * because tasks may reach it from runtime threads.
 */
#pragma once
// Shared helpers of the command-layer tests: a recording Host and private temporary folders.
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/dispatcher.hpp"
#include "app/host.hpp"

namespace brs::test {

// Answers each dialog as if the user had chosen nothing.
class NoDialogs : public DialogProvider {
public:
    std::vector<std::string> open_files(const std::vector<FileFilter>&, bool) override { return {}; }
    std::optional<std::string> pick_folder() override { return std::nullopt; }
    std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&) override {
        return std::nullopt;
    }
};

class FakeHost : public Host {
public:
    void emit(const std::string& event, const json& payload) override {
        std::lock_guard g(mutex);
        events.emplace_back(event, payload);
    }
    void bring_forward() override {
        std::lock_guard g(mutex);
        ++forward;
    }
    Result<void> open_url(const std::string& url) override {
        std::lock_guard g(mutex);
        // A refused URL is not recorded, so urls holds only the ones that were opened.
        if (url_failure) return fail(command_error_new("browser", *url_failure));
        urls.push_back(url);
        return {};
    }
    Result<void> reveal(const std::filesystem::path&) override { return {}; }
    DialogProvider& dialogs() override { return no_dialogs; }
    Result<void> print_pdf(const PrintJob&) override { return fail(command_error_new("pdf", "لا طباعة")); }
    void quit() override {}
    Runtime& runtime() override { return rt; }

    std::mutex mutex;
    std::vector<std::pair<std::string, json>> events;
    std::vector<std::string> urls;
    std::optional<std::string> url_failure;
    int forward = 0;
    NoDialogs no_dialogs;
    // Declared last and so destroyed first, while the mutex and the lists its tasks may touch
    // still exist.
    Runtime rt;
};

// Dispatches and waits for the one answer (tasks answer from a runtime thread).
inline Answer call(const CommandTable& table, States& states, Host& host, Invoke inv) {
    // The callback shares the promise, which therefore stays alive even if get() returns here
    // before set_value has finished on the other thread.
    auto p = std::make_shared<std::promise<Answer>>();
    auto f = p->get_future();
    dispatch(table, states, host, std::move(inv), [p](Answer a) { p->set_value(std::move(a)); });
    return f.get();
}

inline Invoke json_invoke(std::string name, json args = json::object()) {
    Invoke inv;
    inv.name = std::move(name);
    inv.args = std::move(args);
    return inv;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "brs-test-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path write(const std::string& rel, std::string_view bytes) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

}  // namespace brs::test
