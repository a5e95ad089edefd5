#pragma once
// One check of the connection: a TCP connection to a numeric probe address ("1.2.3.4:443",
// "[::1]:80"), made on a worker
// thread of its own with a time limit. Connected means the connection was made (it is closed at
// once; nothing is sent). Poll done() from the main thread; the destructor cancels a running
// probe and waits for its thread, which looks at the cancel flag every 50 ms.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace engine::net {

class ConnectionProbe {
public:
    ConnectionProbe(std::string address, std::chrono::milliseconds timeout);
    ~ConnectionProbe();
    ConnectionProbe(const ConnectionProbe&) = delete;
    ConnectionProbe& operator=(const ConnectionProbe&) = delete;

    bool done() const { return done_; }
    // Meaningful once done().
    bool connected() const { return connected_; }

private:
    void Run(std::string address, std::chrono::milliseconds timeout);

    std::atomic<bool> done_{false}, connected_{false}, cancel_{false};
    std::thread worker_;
};

}  // namespace engine::net
