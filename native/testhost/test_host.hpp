#pragma once
// The application handle of the test host: events go to a queue the page long-polls, dialogs answer
// from a queue the tests fill, the browser and the file manager are recorded instead of started.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/host.hpp"

namespace brs::testhost {

struct Event {
    uint64_t seq;
    std::string event;
    json payload;
};

// Each dialog takes the next queued answer: an array of paths (open), a path (folder, save) or
// null (cancelled). An empty queue cancels.
class QueuedDialogs : public DialogProvider {
public:
    void push(json answer);
    void clear();  // drops answers no dialog took
    json asked() const;  // what each dialog was opened with, in order
    std::vector<std::string> open_files(const std::vector<FileFilter>& filters, bool multiple) override;
    std::optional<std::string> pick_folder() override;
    std::optional<std::string> save_file(const std::string& default_name, const std::vector<FileFilter>& filters) override;

private:
    json next(json request);
    mutable std::mutex m_mutex;
    std::deque<json> m_answers;
    json m_asked = json::array();
};

class TestHost : public Host {
public:
    void emit(const std::string& event, const json& payload) override;
    void bring_forward() override;
    Result<void> open_url(const std::string& url) override;
    Result<void> reveal(const std::filesystem::path& path) override;
    DialogProvider& dialogs() override { return m_dialogs; }
    Result<void> print_pdf(const PrintJob& job) override;
    void quit() override;
    Runtime& runtime() override { return m_runtime; }

    QueuedDialogs& queued_dialogs() { return m_dialogs; }
    // The next open_url fails with this system text (null: succeeds again).
    void fail_open_url(std::optional<std::string> text);
    // Events after `after`, waiting up to `wait_ms` for one to arrive.
    std::vector<Event> events_after(uint64_t after, int wait_ms);
    uint64_t last_seq();
    json recorded();  // {urls, revealed, forward, dialogs, quit}
    // Also called for every event (the JSON-lines harness prints them).
    std::function<void(const Event&)> on_event;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Event> m_events;
    uint64_t m_seq = 0;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_revealed;
    std::optional<std::string> m_url_failure;
    int m_forward = 0;
    bool m_quit = false;
    QueuedDialogs m_dialogs;
    Runtime m_runtime;
};

}  // namespace brs::testhost
