/*
 * Stands in for the desktop around the program: it stores events, answers dialogs from a queue and
 * records what would have been opened. emit appends numbered events and wakes the threads waiting
 * in events_after. Dialog methods all go through next, which logs the request and takes one
 * answer. TestHost and QueuedDialogs each guard their state with their own mutex, because calls
 * come from several connection and runtime threads.
 */
#include "testhost/test_host.hpp"

#include <chrono>

namespace brs::testhost {
namespace {

json filters_json(const std::vector<FileFilter>& filters) {
    json out = json::array();
    for (auto& f : filters) out.push_back({{"name", f.name}, {"extensions", f.extensions}});
    return out;
}

}  // namespace

// Takes a value of any kind; its type is judged only when a dialog uses it.
void QueuedDialogs::push(json answer) {
    std::lock_guard g(m_mutex);
    m_answers.push_back(std::move(answer));
}

void QueuedDialogs::clear() {
    std::lock_guard lock(m_mutex);
    m_answers.clear();
}

json QueuedDialogs::asked() const {
    std::lock_guard g(m_mutex);
    return m_asked;
}

// Logging and taking happen under one lock, so the order of requests matches the order of answers
// even with dialogs on two threads. An empty queue gives null, which the callers read as
// cancelled.
json QueuedDialogs::next(json request) {
    std::lock_guard g(m_mutex);
    m_asked.push_back(std::move(request));
    if (m_answers.empty()) return nullptr;
    json a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
}

// A plain string counts as one file, entries that are not strings are dropped, and a cancelled
// dialog gives an empty list.
std::vector<std::string> QueuedDialogs::open_files(const std::vector<FileFilter>& filters, bool multiple) {
    json a = next({{"kind", "open"}, {"filters", filters_json(filters)}, {"multiple", multiple}});
    std::vector<std::string> out;
    if (a.is_string()) out.push_back(a.get<std::string>());
    if (a.is_array())
        for (auto& p : a)
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

std::optional<std::string> QueuedDialogs::pick_folder() {
    json a = next({{"kind", "folder"}});
    if (a.is_string()) return a.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> QueuedDialogs::save_file(const std::string& default_name,
                                                    const std::vector<FileFilter>& filters) {
    json a = next({{"kind", "save"}, {"defaultName", default_name}, {"filters", filters_json(filters)}});
    if (a.is_string()) return a.get<std::string>();
    return std::nullopt;
}

void TestHost::emit(const std::string& event, const json& payload) {
    Event e;
    {
        std::lock_guard g(m_mutex);
        // Numbering and appending share the lock, so m_events stays sorted by seq.
        e = Event{++m_seq, event, payload};
        m_events.push_back(e);
    }
    // Waiters and the callback run after the lock is released, so on_event may call back into this
    // host without blocking itself.
    m_cv.notify_all();
    if (on_event) on_event(e);
}

void TestHost::bring_forward() {
    std::lock_guard g(m_mutex);
    ++m_forward;
}

Result<void> TestHost::open_url(const std::string& url) {
    std::lock_guard g(m_mutex);
    // The text stays set, so later calls fail as well until it is cleared; a refused address is
    // not recorded.
    if (m_url_failure) return fail(command_error_new("browser", *m_url_failure));
    m_urls.push_back(url);
    return {};
}

Result<void> TestHost::reveal(const std::filesystem::path& path) {
    std::lock_guard g(m_mutex);
    m_revealed.push_back(path.string());
    return {};
}

Result<void> TestHost::print_pdf(const PrintJob&) {
    // No print engine here: the failure takes the form the real printer gives the page.
    return fail(command_error_new("pdf", "تعذّر حفظ PDF: لا محرك طباعة في مضيف الاختبار"));
}

// Only notes the request; the host keeps serving.
void TestHost::quit() {
    std::lock_guard g(m_mutex);
    m_quit = true;
}

void TestHost::fail_open_url(std::optional<std::string> text) {
    std::lock_guard g(m_mutex);
    m_url_failure = std::move(text);
}

// Returns at once if newer events exist: with m_seq at 7 and after at 5 it gives 6 and 7. Events
// are not removed, so several pages can each read from their own position. A timeout gives an
// empty list.
std::vector<Event> TestHost::events_after(uint64_t after, int wait_ms) {
    std::unique_lock l(m_mutex);
    m_cv.wait_for(l, std::chrono::milliseconds(wait_ms), [&] { return m_seq > after; });
    std::vector<Event> out;
    for (auto& e : m_events)
        if (e.seq > after) out.push_back(e);
    return out;
}

uint64_t TestHost::last_seq() {
    std::lock_guard g(m_mutex);
    return m_seq;
}

json TestHost::recorded() {
    std::lock_guard g(m_mutex);
    // asked takes the dialogs' mutex while this one is held. QueuedDialogs never takes the host's
    // mutex, and it must stay so, or the two could deadlock.
    return {{"urls", m_urls}, {"revealed", m_revealed}, {"forward", m_forward},
            {"dialogs", m_dialogs.asked()}, {"quit", m_quit}};
}

}  // namespace brs::testhost
