/*
 * Starts programs with posix_spawn, waits for them or kills them, and lists what runs by reading
 * /proc. spawn() hands back a Child that owns the process id until a wait has collected the exit
 * status; after that the id is -1 and further waits answer -1 at once. Killing does not collect
 * the status, so a wait is still needed after it.
 */
#include "platform/process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/fsx.hpp"

extern char** environ;

namespace brs::platform {

Child::~Child() {
    // A child we started and never waited for is reaped so it does not linger as a zombie.
    if (m_pid > 0) ::waitpid(m_pid, nullptr, WNOHANG);
}

// An exit with code 3 gives 3, a death by SIGKILL gives -9.
static int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1;
}

std::optional<int> Child::wait_for(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto step = std::chrono::milliseconds(2);
    // Wake on the child's exit where the kernel offers a process descriptor; poll otherwise.
    int pfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        // A result of 0 means the child still runs, and EINTR means try again; anything else ends
        // the wait for good.
        if (r == m_pid || (r < 0 && errno != EINTR)) {
            if (pfd >= 0) ::close(pfd);
            int code = r == m_pid ? decode_status(status) : -1;
            m_wait_failed = r != m_pid;
            // Once reaped, the id may be given to another process, so it must not be signalled or
            // waited for again.
            m_pid = -1;
            return code;
        }
        auto now = std::chrono::steady_clock::now();
        // Checked after waitpid, so even a zero timeout notices a child that has already ended.
        // The id is kept, and the caller can wait again or terminate.
        if (now >= deadline) {
            if (pfd >= 0) ::close(pfd);
            return std::nullopt;
        }
        if (pfd >= 0) {
            // The cast rounds down, so 0.4 ms left becomes 0; the added 1 below keeps poll from
            // returning at once and spinning until the deadline.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            pollfd p{pfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, 1 << 30)));
        } else {
            std::this_thread::sleep_for(step);
            // The pauses grow 2, 4, 8, 16, 32 and then stay at 50 ms.
            step = std::min(step * 2, std::chrono::milliseconds(50));
        }
    }
}

int Child::wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0)
        if (errno != EINTR) {
            m_pid = -1;
            m_wait_failed = true;
            return -1;
        }
    m_pid = -1;
    return decode_status(status);
}

void Child::terminate() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
}

void Child::terminate_group() {
    // A negative id addresses the process group with that number, which exists only if the child
    // was made a group leader.
    if (m_pid > 0) ::kill(-m_pid, SIGKILL);
}

Result<Child, std::string> spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                                 const SpawnOptions& options) {
    std::vector<std::string> argv_s;
    argv_s.push_back(program.string());
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of argv_s, which must not change or move before the
    // spawn.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals would otherwise pass through exec; the child starts with none
    // blocked and all at their defaults.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A new session already brings its own process group, so own_group adds nothing to detached.
    if (options.detached) flags |= POSIX_SPAWN_SETSID;
    else if (options.own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);
    if (options.cwd) posix_spawn_file_actions_addchdir_np(&fa, options.cwd->c_str());
    // No inherited descriptors beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    if (options.detached) {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }

    pid_t pid = -1;
    // A name without a slash is looked up in PATH. The error comes back as the result, not in
    // errno.
    int rc = posix_spawnp(&pid, argv_s[0].c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return fail(system_text(rc));
    return Child(pid);
}

std::vector<RunningProgram> running_programs() {
    std::vector<RunningProgram> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end) continue;
        // A process that has ended but was not yet reaped is not running.
        std::ifstream stat_file(std::filesystem::path("/proc") / e->d_name / "stat");
        std::string stat_line;
        std::getline(stat_file, stat_line);
        // The name in parentheses may itself hold spaces and parentheses, so the last one counts:
        // in "42 (a) b) S 1" the state is the S two places after it. A process that vanished
        // meanwhile gives an empty line and is skipped.
        size_t paren = stat_line.rfind(')');
        if (paren == std::string::npos || paren + 2 >= stat_line.size()) continue;
        char state = stat_line[paren + 2];
        if (state == 'Z' || state == 'X') continue;
        std::error_code ec;
        auto exe = std::filesystem::read_symlink(std::filesystem::path("/proc") / e->d_name / "exe", ec);
        std::string base = ec ? std::string() : exe.filename().string();
        // A program whose file was replaced while it ran reads "name (deleted)".
        if (base.ends_with(" (deleted)")) base.resize(base.size() - 10);
        // The exe link cannot be read for kernel threads or, often, for other users' processes;
        // comm stands in, though the kernel cuts it to 15 characters.
        if (base.empty()) {
            std::ifstream comm(std::filesystem::path("/proc") / e->d_name / "comm");
            std::getline(comm, base);
        }
        out.push_back({static_cast<int>(pid), base});
    }
    ::closedir(d);
    return out;
}

std::vector<int> processes_named(const std::string& name) {
    std::vector<int> out;
    for (auto& p : running_programs())
        if (p.name == name) out.push_back(p.pid);
    return out;
}

}  // namespace brs::platform
