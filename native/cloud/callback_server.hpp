#pragma once
// The one-shot loopback listener that receives the browser's redirect after sign-in.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/result.hpp"

namespace brs::cloud {

// A TCP socket listening on 127.0.0.1 with a port the system chose; closed with the object.
class LoopbackListener {
public:
    static Result<LoopbackListener> open();
    LoopbackListener(LoopbackListener&& o) noexcept : m_fd(o.m_fd), m_port(o.m_port) { o.m_fd = -1; }
    LoopbackListener& operator=(LoopbackListener&&) = delete;
    ~LoopbackListener();
    int fd() const { return m_fd; }
    int port() const { return m_port; }

private:
    LoopbackListener(int fd, int port) : m_fd(fd), m_port(port) {}
    int m_fd = -1;
    int m_port = 0;
};

struct CallbackResult {
    std::string code;
    std::string state;
};

struct ListenOptions {
    std::chrono::milliseconds wait{std::chrono::seconds(300)};         // for a usable callback
    std::chrono::milliseconds connection_wait{std::chrono::seconds(5)};  // for one connection's request line
};

// Waits for "/callback" with a code and the expected state. Other requests get the 404 answer and the
// wait goes on; a callback with an error, without code or state, or with another state gets the failure
// page and ends the wait. A silent connection never holds up the others or the cancel check.
// The listener is closed when this returns.
Result<CallbackResult> callback_server(LoopbackListener listener, std::shared_ptr<std::atomic<bool>> cancel,
                                       const std::string& expected_state, ListenOptions options = {});

// The reply page; write errors are ignored and the connection is closed afterwards.
void write_callback_page(int fd, bool success);
std::string callback_page(bool success);

}  // namespace brs::cloud
