// The parts of the process entry that do not need the window: the mode choice, the context thread
// and the start-up failure message.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/entry.hpp"

namespace brs {
namespace {

constexpr size_t context_stack_size = 8u * 1024 * 1024;

void* trampoline(void* p) {
    auto* job = static_cast<std::pair<void (*)(void*), void*>*>(p);
    job->first(job->second);
    return nullptr;
}

}  // namespace

Mode choose_mode(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[1] != "--update-watch") return Mode::Shell;
    return args.size() >= 5 ? Mode::UpdateWatch : Mode::EndAtOnce;
}

int startup_failure(std::string_view error) {
    std::fprintf(stderr, "تعذّر تشغيل البرنامج: %.*s\n", static_cast<int>(error.size()), error.data());
    return 101;
}

bool run_on_context_thread(void (*work)(void*), void* arg) {
    std::pair<void (*)(void*), void*> job{work, arg};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, context_stack_size);
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, trampoline, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "cannot create the context thread with an 8 MiB stack: %s\n", std::strerror(rc));
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace brs
