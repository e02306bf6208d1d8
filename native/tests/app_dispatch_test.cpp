/*
 * Checks the dispatcher against small command tables and real runtime threads: name lookup,
 * argument checks, required states, sync and task execution, raw bodies, failure conversion and
 * the queue of session-holding commands. Seven of the tests build their table with
 * recording_table, send an Invoke through call(), which blocks for the one answer, and then look
 * at the Answer and, where it matters, at what the Recorder saw. Tests about overlap and queueing
 * use dispatch directly with promises, because call() would wait for each answer before the next
 * command could be sent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/states.hpp"
#include "app_fakes.hpp"

using namespace brs;
using namespace brs::test;

namespace {

// A table shaped like the real one, with handlers that record what reached them.
struct Recorder {
    // Atomic because a task command runs its handler on a runtime thread, while the test thread
    // reads the count without taking the mutex.
    std::atomic<int> runs{0};
    // Written under the mutex; the tests read it unlocked, but only after call() has returned the
    // answer of the command that wrote it.
    json last_args;
    std::mutex mutex;
};

// The handlers keep a reference to r, so the recorder must outlive the table and each task started
// from it.
CommandTable recording_table(Recorder& r) {
    auto record = [&r](Call& c) {
        ++r.runs;
        std::lock_guard g(r.mutex);
        r.last_args = c.args;
        return Answer::success("ran");
    };
    CommandTable t;
    t.add({.name = "db_load", .states = {StateKey::Dir}, .fails = FailsWith::Text, .handler = record});
    // Lists no states, so it can succeed with an empty States and isolates the argument checks.
    t.add({.name = "typed",
           .args = {{"s", ArgType::String}, {"b", ArgType::Bool}, {"i", ArgType::Integer}, {"n", ArgType::Number},
                    {"list", ArgType::StringArray}, {"obj", ArgType::Object}, {"any", ArgType::Any}},
           .handler = record});
    // The true makes the argument optional. FailsWith::None does not silence the argument check: a
    // number for list must still be answered with a text.
    t.add({.name = "recent_list", .args = {{"list", ArgType::String, true}}, .states = {StateKey::Dir},
           .fails = FailsWith::None, .handler = record});
    t.add({.name = "needs_picked", .args = {{"path", ArgType::String}}, .states = {StateKey::Picked},
           .handler = record});
    // Same argument and state as needs_picked, but run as a task, so both paths through the
    // dispatcher meet the same checks.
    t.add({.name = "task_needs_picked", .args = {{"path", ArgType::String}}, .states = {StateKey::Picked},
           .run = Run::Task, .handler = record});
    // The handler dereferences the body without a check, so a call that has none must be refused
    // before it gets here.
    t.add({.name = "raw", .handler = [](Call& c) { return Answer::binary(*c.invoke.body); }, .raw_body = true});
    // These two bytes are never valid UTF-8. The handler itself reports success, so the failure
    // can only arise when the answer is serialized.
    t.add({.name = "bad_utf8", .handler = [](Call&) { return Answer::success(std::string("\xff\xfe")); }});
    t.add({.name = "throws", .handler = [](Call&) -> Answer { throw std::runtime_error("boom"); }});
    // The same exception as above, but declared to fail with text, so the page gets a string
    // instead of a record with code and message.
    t.add({.name = "throws_text", .fails = FailsWith::Text,
           .handler = [](Call&) -> Answer { throw std::runtime_error("boom"); }});
    return t;
}

States states_with_dir() {
    States s;
    s.dir = std::make_unique<DataDir>();
    s.picked = std::make_unique<Picked>();
    return s;
}

// One fitting value for each argument of "typed". The false and the null are deliberate: both
// count as present, the null because its argument takes any type.
json good_typed() {
    return {{"s", "نص"}, {"b", false}, {"i", -3}, {"n", 1.5}, {"list", {"a", "b"}}, {"obj", {{"k", 1}}}, {"any", nullptr}};
}

}  // namespace

TEST(Dispatch, NamesAreLookedUpByteForByte) {
    Recorder r;
    CommandTable t = recording_table(r);
    FakeHost host;
    States s = states_with_dir();

    struct Case { std::string name; bool known; };
    // The near misses would pass a prefix match, a case-insensitive match or a trimmed one.
    for (const Case& c : {Case{"db_load", true}, Case{"db_loadx", false}, Case{"DB_LOAD", false},
                          Case{"db_loa", false}, Case{"", false}, Case{" db_load", false}}) {
        // The recorder is shared by all cases, so each one compares with the count just before its
        // own call.
        int before = r.runs;
        Answer a = call(t, s, host, json_invoke(c.name));
        if (c.known) {
            EXPECT_TRUE(a.ok) << c.name;
            EXPECT_EQ(r.runs, before + 1) << c.name;
        } else {
            EXPECT_FALSE(a.ok) << c.name;
            ASSERT_TRUE(a.value.is_string()) << c.name;
            EXPECT_NE(a.value.get<std::string>().find("command " + c.name + " not found"), std::string::npos);
            EXPECT_EQ(r.runs, before) << c.name;
        }
    }
}

TEST(Dispatch, MissingOrMistypedArgumentsAreTextsNamingCommandAndKey) {
    Recorder r;
    CommandTable t = recording_table(r);
    FakeHost host;
    States none;  // no state registered: a bad argument must stop the call before the states are looked at

    // With remove set the key is erased and value is ignored. A null with remove unset stays in
    // the arguments and must be refused for a string just like a missing key.
    struct Case { std::string key; json value; bool remove; };
    const Case cases[] = {
        {"s", nullptr, true},   {"s", 5, false},         {"s", nullptr, false},     {"b", "true", false},
        {"b", 0, false},        {"i", 1.5, false},       {"i", "3", false},         {"n", "1", false},
        {"list", "a", false},   {"list", {"a", 1}, false}, {"obj", {1, 2}, false},  {"any", nullptr, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a full valid set, so only the named key can be the cause of the
        // failure.
        json args = good_typed();
        if (c.remove) args.erase(c.key);
        else args[c.key] = c.value;
        Answer a = call(t, none, host, json_invoke("typed", args));
        ASSERT_FALSE(a.ok) << c.key << " " << c.value;
        ASSERT_TRUE(a.value.is_string());
        std::string text = a.value.get<std::string>();
        EXPECT_NE(text.find("`" + c.key + "`"), std::string::npos) << text;
        EXPECT_NE(text.find("`typed`"), std::string::npos) << text;
    }
    EXPECT_EQ(r.runs, 0);

    // The same arguments, well typed, reach the command; a body that is not an object lacks every key.
    EXPECT_FALSE(call(t, none, host, json_invoke("typed", json::array())).ok);
    // Also shows that the checks pass values on unconverted: -3, 1.5 and the null arrive as they
    // were sent.
    Answer ok = call(t, none, host, json_invoke("typed", good_typed()));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(r.last_args, good_typed());
}

TEST(Dispatch, OptionalArgumentAbsentOrNullIsAbsent) {
    Recorder r;
    CommandTable t = recording_table(r);
    FakeHost host;
    States s = states_with_dir();

    // A null optional is dropped, and so is a key the command never declared: {"list": null,
    // "other": 1} reaches the handler as {}.
    const json cases[] = {json::object(), {{"list", nullptr}}, {{"list", nullptr}, {"other", 1}}};
    for (const json& args : cases) {
        ASSERT_TRUE(call(t, s, host, json_invoke("recent_list", args)).ok);
        EXPECT_EQ(r.last_args, json::object()) << args;
    }
    ASSERT_TRUE(call(t, s, host, json_invoke("recent_list", {{"list", "brs"}})).ok);
    EXPECT_EQ(r.last_args, json({{"list", "brs"}}));
    // Optional excuses absence only; a value of the wrong type is still a failure.
    Answer wrong = call(t, s, host, json_invoke("recent_list", {{"list", 7}}));
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.value.is_string());
}

TEST(DispatchDeath, StateNeverRegisteredStopsNamingItsType) {
    // The task case needs the runtime's threads, which a forked child does not have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Recorder r;
    CommandTable t = recording_table(r);
    // In the threadsafe style the child process runs this test again from the top, so it makes its
    // own host with live runtime threads.
    FakeHost host;
    States none;
    // The argument is valid, so the call passes that check and ends at the missing state. The
    // pattern is matched against what the dying process wrote to standard error.
    EXPECT_DEATH(call(t, none, host, json_invoke("needs_picked", {{"path", "/x"}})), "Picked");
    EXPECT_DEATH(call(t, none, host, json_invoke("task_needs_picked", {{"path", "/x"}})), "Picked");
}

TEST(Dispatch, SyncAnswersBeforeReturningTaskAnswersFromTheRuntime) {
    CommandTable t;
    std::thread::id ran_on;
    t.add({.name = "s", .handler = [&](Call&) { ran_on = std::this_thread::get_id(); return Answer::success(1); }});
    FakeHost host;
    States s;

    // A plain bool read right after dispatch, with no wait: it is only true if the callback ran
    // before dispatch returned.
    bool answered = false;
    dispatch(t, s, host, json_invoke("s"), [&](Answer a) { answered = a.ok && a.serialized == "1"; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    // Two tasks overlap: each waits until the other has started.
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    t.add({.name = "t", .run = Run::Task, .handler = [&](Call&) {
               std::unique_lock l(m);
               ++started;
               cv.notify_all();
               // Waiting releases the mutex so the other task can enter. If the tasks ran one
               // after the other, the first would see started at 1 until the timeout and answer
               // false, so the test fails rather than hangs.
               bool both = cv.wait_for(l, std::chrono::seconds(30), [&] { return started == 2; });
               return Answer::success(both);
           }});
    auto p1 = std::make_shared<std::promise<Answer>>();
    auto p2 = std::make_shared<std::promise<Answer>>();
    auto f1 = p1->get_future(), f2 = p2->get_future();
    dispatch(t, s, host, json_invoke("t"), [p1](Answer a) { p1->set_value(std::move(a)); });
    dispatch(t, s, host, json_invoke("t"), [p2](Answer a) { p2->set_value(std::move(a)); });
    // Both answers must be in before the scope ends, because the handlers use m, cv and started by
    // reference.
    EXPECT_EQ(f1.get().value, json(true));
    EXPECT_EQ(f2.get().value, json(true));
}

TEST(Dispatch, TaskArgumentsAreCheckedInsideTheTask) {
    Recorder r;
    CommandTable t = recording_table(r);
    FakeHost host;
    States s = states_with_dir();
    Answer a = call(t, s, host, json_invoke("task_needs_picked", json::object()));
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.value.is_string());
    EXPECT_EQ(r.runs, 0);
    EXPECT_TRUE(call(t, s, host, json_invoke("task_needs_picked", {{"path", "/x"}})).ok);
}

TEST(Dispatch, RawBodyArrivesUnchanged) {
    Recorder r;
    CommandTable t = recording_table(r);
    FakeHost host;
    States s;
    // The explicit length is needed because the first byte is zero and would end a C string at
    // once: four control or high bytes plus the seven of {"a":1} make 11.
    std::string bytes("\0\xff\r\n{\"a\":1}", 11);
    Invoke inv = json_invoke("raw");
    inv.body = bytes;
    Answer a = call(t, s, host, inv);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.bytes, bytes);

    Answer none = call(t, s, host, json_invoke("raw"));
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.value.is_string());
}

TEST(Dispatch, UnserialisableSuccessAndThrownExceptionsBecomeFailures) {
    Recorder r;
    CommandTable t = recording_table(r);
    FakeHost host;
    States s;

    Answer a = call(t, s, host, json_invoke("bad_utf8"));
    EXPECT_FALSE(a.ok);
    ASSERT_TRUE(a.value.is_string());
    EXPECT_NE(a.value.get<std::string>().find("UTF-8"), std::string::npos);
    // The conversion has to replace the serialized text as well as the value, or the two would
    // disagree.
    EXPECT_EQ(json::parse(a.serialized), a.value);

    Answer rec = call(t, s, host, json_invoke("throws"));
    EXPECT_FALSE(rec.ok);
    EXPECT_EQ(rec.value["code"], "internal");
    EXPECT_NE(rec.value["message"].get<std::string>().find("boom"), std::string::npos);

    Answer text = call(t, s, host, json_invoke("throws_text"));
    EXPECT_FALSE(text.ok);
    EXPECT_TRUE(text.value.is_string());
}

TEST(Dispatch, ServiceCommandsWaitForTheSessionWithoutHoldingAThread) {
    // The first call holds the session until released; more calls than the runtime has threads queue
    // behind it, and an unrelated task still runs at once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex order_mutex;
    std::vector<int> order;
    CommandTable t;
    t.add({.name = "held", .states = {StateKey::Cloud}, .run = Run::Task, .handler = [&](Call& c) {
               released.wait();
               std::lock_guard g(order_mutex);
               // "held" is sent without n, so it records 0 and marks the start of the order.
               order.push_back(c.args.value("n", 0));
               return Answer::success(nullptr);
           }, .holds_session = true});
    t.add({.name = "held_n", .args = {{"n", ArgType::Integer}}, .states = {StateKey::Cloud}, .run = Run::Task,
           .handler = [&](Call& c) {
               std::lock_guard g(order_mutex);
               order.push_back(c.args["n"].get<int>());
               return Answer::success(nullptr);
           }, .holds_session = true});
    t.add({.name = "other", .run = Run::Task, .handler = [](Call&) { return Answer::success("free"); }});
    States s;
    s.cloud = std::make_unique<CloudState>();
    FakeHost host;

    std::vector<std::future<Answer>> queued;
    auto send = [&](Invoke inv) {
        auto p = std::make_shared<std::promise<Answer>>();
        queued.push_back(p->get_future());
        dispatch(t, s, host, std::move(inv), [p](Answer a) { p->set_value(std::move(a)); });
    };
    send(json_invoke("held"));
    // With 4 hardware threads this is 12 calls behind the held one; if the count is unknown and
    // reported as 0, 8 remain.
    const int waiting = static_cast<int>(std::thread::hardware_concurrency()) + 8;
    for (int n = 1; n <= waiting; ++n) send(json_invoke("held_n", {{"n", n}}));
    // Checked without a wait, so a call must already be queued when dispatch returns. The running
    // "held" is not counted.
    EXPECT_EQ(s.cloud->session_turn.waiting(), static_cast<size_t>(waiting));

    // Sent from a thread of its own so that the wait can time out; call() alone would block for as
    // long as no thread is free.
    auto other = std::async(std::launch::async, [&] { return call(t, s, host, json_invoke("other")); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "a waiting call held every thread";
    EXPECT_EQ(other.get().value, "free");

    release.set_value();
    for (auto& f : queued) EXPECT_TRUE(f.get().ok);
    // One slot more than the waiting calls, for the 0 of "held". The order is read without its
    // mutex because all answers are in and no handler is left to write.
    std::vector<int> expected(static_cast<size_t>(waiting) + 1);
    for (int n = 0; n <= waiting; ++n) expected[static_cast<size_t>(n)] = n;
    EXPECT_EQ(order, expected) << "the calls ran one at a time, in the order they came";
    EXPECT_EQ(s.cloud->session_turn.waiting(), 0u);
}
