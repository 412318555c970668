#pragma once

// Two workstations on one database, made to meet at a given point without timing guesses:
// workstation A holds a lock, B starts its step in a thread, the test waits until the server
// shows B waiting for a lock, then lets A go on.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "db/connection.h"

namespace korvell::test {

// The server process of a PostgreSQL connection.
inline std::int64_t backendPid(db::Connection& conn) {
    return conn.execNative("select pg_backend_pid()").at(0, 0).asInt();
}

// Returns once the PostgreSQL session pid waits for a lock (pg_locks shows an ungranted one).
// Read on probe, a connection of its own: pg_locks is read live, not from a snapshot.
inline void waitUntilWaitingForLock(db::Connection& probe, std::int64_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const db::Value p(pid);
        db::ResultSet r = probe.execNative(
            "select count(*) from pg_locks where not granted and pid = " + probe.placeholder(1),
            std::span<const db::Value>(&p, 1));
        if (r.at(0, 0).asInt() > 0) return;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "session " << pid << " never waited for a lock";
            return;
        }
        std::this_thread::yield();
    }
}

// A step of the other workstation, run in a thread; join() rethrows what it threw.
class Background {
  public:
    explicit Background(std::function<void()> step)
        : thread_([this, step = std::move(step)] {
              try {
                  step();
              } catch (...) {
                  error_ = std::current_exception();
              }
          }) {}
    ~Background() {
        if (thread_.joinable()) thread_.join();
    }
    void join() {
        thread_.join();
        if (error_) std::rethrow_exception(error_);
    }

  private:
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace korvell::test
