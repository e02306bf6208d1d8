#pragma once
// Child processes by argument list (posix_spawn, never a shell).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/result.hpp"

namespace brs::platform {

struct SpawnOptions {
    std::optional<std::filesystem::path> cwd;
    bool detached = false;   // own session, standard input from /dev/null
    bool own_group = false;  // own process group, so a time-out can end the child and everything it started
};

class Child {
public:
    Child() = default;
    explicit Child(int pid) : m_pid(pid) {}
    Child(Child&& o) noexcept : m_pid(o.m_pid) { o.m_pid = -1; }
    Child& operator=(Child&& o) noexcept { std::swap(m_pid, o.m_pid); return *this; }
    ~Child();
    int pid() const { return m_pid; }
    // Waits up to `timeout`; the exit code, "-N" style negative for a death by signal N; nullopt on time-out.
    std::optional<int> wait_for(std::chrono::milliseconds timeout);
    int wait();
    // True when the last wait failed itself (its -1 is then no exit code nor a death by signal 1).
    bool wait_failed() const { return m_wait_failed; }
    void terminate();
    void terminate_group();  // for children started with own_group

private:
    int m_pid = -1;
    bool m_wait_failed = false;
};

Result<Child, std::string> spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                 const SpawnOptions& options = {});
// Process ids of running programs whose executable file name is `name`.
std::vector<int> processes_named(const std::string& name);

struct RunningProgram {
    int pid;
    std::string name;  // the executable's file name
};
std::vector<RunningProgram> running_programs();

}  // namespace brs::platform
