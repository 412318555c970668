#pragma once

// Two workstations on one database, made to meet at a given point without timing guesses:
// workstation A holds a lock, B starts its step in a thread, the test waits until the server
// shows B waiting for a lock, then lets A go on.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "db/connection.h"
#include "db/key_lock.h"

namespace korvell::test {

// The server process of a PostgreSQL connection.
inline std::int64_t backendPid(db::Connection& conn) {
    return conn.execNative("select pg_backend_pid()").at(0, 0).asInt();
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
              finished_.store(true);
          }) {}
    ~Background() {
        if (thread_.joinable()) thread_.join();
    }
    void join() {
        thread_.join();
        if (error_) std::rethrow_exception(error_);
    }

    // The step has returned or thrown.
    bool finished() const { return finished_.load(); }

  private:
    std::exception_ptr error_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// Returns once the PostgreSQL session pid waits for a lock (pg_locks shows an ungranted one)
// or the step has finished without waiting (then there was nothing to wait for: the fault the
// caller's checks then find). pg_locks is read live on probe, a connection of its own.
inline void waitUntilWaitingForLock(db::Connection& probe, std::int64_t pid,
                                    const Background& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const db::Value p(pid);
    while (!step.finished()) {
        db::ResultSet r = probe.execNative(
            "select count(*) from pg_locks where not granted and pid = " + probe.placeholder(1),
            std::span<const db::Value>(&p, 1));
        if (r.at(0, 0).asInt() > 0) return;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "session " << pid << " neither waited nor finished";
            return;
        }
        std::this_thread::yield();
    }
}

// The other workstation's step meets a writer that holds its transaction open on holder
// (having taken its locks and written): the step starts in a thread, and holder commits once
// the step waits for it. The step's own error, if any, is rethrown.
inline void runWhileHolding(db::Connection& holder, db::Transaction& held, db::Connection& other,
                            std::function<void()> step) {
    const std::int64_t pid = backendPid(other);
    Background b(std::move(step));
    waitUntilWaitingForLock(holder, pid, b);
    held.commit();
    b.join();
}

// Another workstation's writer meets the step at its most fragile moment. The writer (on
// holder) takes its key and writes; on PostgreSQL it holds its transaction open until the step,
// run on stepConn, waits for it, then commits. On SQLite a write transaction holds the whole
// file, so the step can only come before or after the writer: the writer commits first.
inline void meetWriter(db::Connection& holder, std::string_view scope, std::string_view key,
                       const std::function<void(db::Connection&)>& write, db::Connection& stepConn,
                       std::function<void()> step) {
    db::Transaction tx(holder);
    db::lockKey(holder, scope, key);
    write(holder);
    if (holder.backend() == db::Backend::PostgreSQL) {
        runWhileHolding(holder, tx, stepConn, std::move(step));
    } else {
        tx.commit();
        step();
    }
}

}  // namespace korvell::test
