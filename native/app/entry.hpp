#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace brs {

// The process entry: the update-watch mode or the desktop shell. Answers the exit status.
int run_program(int argc, char** argv);

// What the first arguments select (argument 0 is the program path; the switch is case-sensitive).
enum class Mode { Shell, UpdateWatch, EndAtOnce };
Mode choose_mode(const std::vector<std::string>& args);

// Prints "تعذّر تشغيل البرنامج" with the error on the error stream and answers the exit status 101.
int startup_failure(std::string_view error);

// Runs `work` on a new thread with an 8 MiB stack and waits for it. False when the thread
// cannot be created (the message naming the stack size is already printed).
bool run_on_context_thread(void (*work)(void*), void* arg);

}  // namespace brs
