#include "update/update_watch.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/text.hpp"
#include "platform/process.hpp"

namespace brs {

int run_update_watch(const std::string& installer, const std::string& program, const std::string& status,
                     std::chrono::milliseconds patience) {
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;

    // The program that started us is on its way out; only another copy counts as running again.
    const int handing_over = static_cast<int>(::getppid());
    std::string result = "launch";
    if (auto child = platform::spawn(installer, {"/S", "/R", "/UPDATE"})) {
        int code = child->wait();
        // wait() answers -1 only when waiting failed; a death by signal N is -N.
        result = std::to_string(code);
    }
    {
        std::ofstream out(status, std::ios::binary | std::ios::trunc);
        out << result;
    }

    // The installer may have started the program itself: then it must not run twice.
    std::string target = unicode_lower(fs::path(program).filename().string());
    auto started = std::chrono::steady_clock::now();
    bool running = false;
    for (;;) {
        if (!target.empty()) {
            for (auto& p : platform::running_programs())
                if (p.pid != handing_over && unicode_lower(p.name) == target) running = true;
        }
        if (running || std::chrono::steady_clock::now() - started > patience) break;
        std::this_thread::sleep_for(500ms);
    }
    if (!running && !program.empty()) (void)platform::spawn(program, {}, {.detached = true});
    return 0;
}

}  // namespace brs
