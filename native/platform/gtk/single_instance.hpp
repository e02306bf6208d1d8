#pragma once
// One running copy per user: a lock file and a Unix socket in a private folder under $XDG_RUNTIME_DIR.
// A second start hands its arguments and working folder to the first over the socket and ends.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace brs::gtk {

struct HandOver {
    std::vector<std::string> args;
    std::filesystem::path cwd;
};

class InstanceListener {
public:
    InstanceListener(int lock_fd, int listen_fd, std::filesystem::path socket_path);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Starts accepting hand-overs; each one is passed to `on_handover` on a background thread.
    void start(std::function<void(HandOver)> on_handover);

private:
    void serve(std::stop_token st);

    int m_lock_fd;
    int m_listen_fd;
    std::filesystem::path m_socket_path;
    std::function<void(HandOver)> m_on_handover;
    std::jthread m_thread;
};

struct HandedOver {};  // this start gave its arguments to the running copy
struct InstanceError {
    std::string message;
};

// Becomes the running copy (a listener) or hands `args` over to it.
std::variant<std::unique_ptr<InstanceListener>, HandedOver, InstanceError> claim_instance(
    const std::filesystem::path& folder, const std::vector<std::string>& args);

// The message on the wire: a 4-byte little-endian length, then JSON {args, cwd}.
std::string encode_handover(const HandOver& h);
bool decode_handover(std::string_view payload, HandOver& out);

}  // namespace brs::gtk
