// Failures a clerk can meet, made for real on each backend: each carries the backend's code,
// and ClerkMessage() turns the code (never the English text) into Chinese that says what
// happened and what to do.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "support/test_db.h"

namespace korvell::db {
namespace {

namespace fs = std::filesystem;

// The clerk's message of the failure `run` raises; the failure itself in `failure`.
template <class F>
std::string clerkMessageOf(F&& run, std::string* backendText = nullptr) {
    try {
        run();
    } catch (const DbError& e) {
        if (backendText) *backendText = e.what();
        return ClerkMessage(e, "订单录入");
    }
    ADD_FAILURE() << "no DbError";
    return {};
}

bool hasLatinLetters(const std::string& s) {
    return s.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
           std::string::npos;
}

class SqliteFailureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("korvell-failures-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "k.db").string();
        auto c = Connection::openSqlite(file_);
        c->exec("create table t (id integer primary key, v text)");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string file_;
};

// Another program holds the file for writing: the write waits a while, then fails with a
// message saying so; nothing is lost, and once the file is free the same write goes through.
TEST_F(SqliteFailureTest, AFileHeldByAnotherProgramIsReportedAndTheRetryWorks) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t (v) VALUES ('held')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    auto conn = Connection::openSqlite(file_);
    std::string backend;
    const std::string message =
        clerkMessageOf([&] { conn->exec("insert into t (v) values ('mine')"); }, &backend);
    EXPECT_NE(message.find("正被另一个程序占用"), std::string::npos) << message;
    EXPECT_NE(message.find("再试"), std::string::npos) << message;
    EXPECT_FALSE(hasLatinLetters(message));
    EXPECT_FALSE(backend.empty());  // kept for the details

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    conn->exec("insert into t (v) values ('mine')");
    EXPECT_EQ(conn->exec("select count(*) from t").at(0, 0).asInt(), 2);
}

TEST_F(SqliteFailureTest, EachFailureOfTheFileSaysWhatHappened) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* says;
    };
    std::ofstream(dir_ / "notes.db", std::ios::binary) << std::string(8192, 'x');
    std::ofstream(dir_ / "half.db", std::ios::binary)
        << std::string("SQLite format 3\0", 16) << std::string(8192, '\xff');
    const std::vector<Case> cases = {
        {"not a database",
         [&] { Connection::openSqlite((dir_ / "notes.db").string())->exec("select 1"); },
         "数据库文件已损坏"},
        {"damaged database",
         [&] { Connection::openSqlite((dir_ / "half.db").string())->exec("select * from t"); },
         "数据库文件已损坏"},
        {"disk full",
         [&] {
             auto c = Connection::openSqlite(file_);
             c->execNative("PRAGMA max_page_count=" +
                           c->execNative("PRAGMA page_count").at(0, 0).asString());
             c->exec("insert into t (v) values ('" + std::string(65536, 'x') + "')");
         },
         "磁盘已满"},
        {"read-only",
         [&] {
             auto c = Connection::openSqlite(file_);
             c->execNative("PRAGMA query_only=1");
             c->exec("insert into t (v) values ('x')");
         },
         "只读"},
        {"folder gone", [&] { Connection::openSqlite((dir_ / "gone" / "k.db").string()); },
         "打不开"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = clerkMessageOf(c.run);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_FALSE(hasLatinLetters(message)) << message;
    }
}

// On either backend a statement the data refuses, or one the program got wrong, reads as
// Chinese too, and a failure of the program's own (no code) keeps its own text.
class StatementFailureTest : public test::DbTest {};

TEST_P(StatementFailureTest, EveryCodedFailureHasAClerksMessage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"insert into yhb (yhbm, yhxm) values ('admin', '重复')", "要保存的数据与数据库中已有的"},
        {"select * from no_such_table", "数据库操作出错"},
        {"selec 1", "数据库操作出错"},
    };
    for (const auto& [sql, says] : cases) {
        SCOPED_TRACE(sql);
        const std::string message = clerkMessageOf([&] { conn().exec(sql); });
        EXPECT_EQ(message.rfind(says, 0), 0u) << message;
        EXPECT_FALSE(hasLatinLetters(message)) << message;
    }
    EXPECT_EQ(ClerkMessage(DbError("数据库连接已关闭")), "");
}

KORVELL_ON_EACH_BACKEND(StatementFailureTest);

// ---- PostgreSQL ----

const char* testServer() {
    const char* v = std::getenv("KORVELL_TEST_PG");
    return v && *v ? v : nullptr;
}

// A stand-in server on a port of its own that asks for the password and refuses it, as a
// server whose role has another password does.
class RefusingServer {
  public:
    RefusingServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RefusingServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

  private:
    static bool readAll(int fd, char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t got = ::recv(fd, p, n, 0);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }
    static std::uint32_t be32(const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return ntohl(v);
    }
    static void put32(std::string& s, std::uint32_t v) {
        v = htonl(v);
        s.append(reinterpret_cast<const char*>(&v), 4);
    }
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            talk(c);
            ::close(c);
        }
    }
    // Encryption requests are declined; the startup message is answered with a request for
    // the password in clear, and the password with the refusal.
    void talk(int c) {
        for (;;) {
            char head[4];
            if (!readAll(c, head, 4)) return;
            const std::uint32_t len = be32(head);
            if (len < 8 || len > 10000) return;
            std::string body(len - 4, '\0');
            if (!readAll(c, body.data(), body.size())) return;
            const std::uint32_t code = be32(body.data());
            if (code == 80877103 || code == 80877104) {  // SSL or GSS encryption request
                ::send(c, "N", 1, 0);
                continue;
            }
            break;
        }
        std::string ask = "R";
        put32(ask, 8);
        put32(ask, 3);  // cleartext password
        ::send(c, ask.data(), ask.size(), 0);
        char type;
        char head[4];
        if (!readAll(c, &type, 1) || !readAll(c, head, 4)) return;
        std::string pw(be32(head) - 4, '\0');
        if (!readAll(c, pw.data(), pw.size())) return;
        std::string fields;
        for (const char* f : {"SFATAL", "VFATAL", "C28P01", "Mpassword authentication failed"}) {
            fields += f;
            fields += '\0';
        }
        fields += '\0';
        std::string refusal = "E";
        put32(refusal, static_cast<std::uint32_t>(fields.size() + 4));
        refusal += fields;
        ::send(c, refusal.data(), refusal.size(), 0);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(PostgresFailureTest, ConnectionFailuresSayWhetherThePasswordOrTheServerIsWrong) {
    RefusingServer refusing;
    const std::string refused = clerkMessageOf([&] {
        Connection::openPostgres("host=127.0.0.1 port=" + std::to_string(refusing.port()) +
                                 " dbname=wqdata user=wq password=wrong connect_timeout=5");
    });
    EXPECT_EQ(refused.rfind("数据库服务器拒绝登录：用户或密码不正确", 0), 0u) << refused;

    // Nothing listens on port 1.
    const std::string unreachable = clerkMessageOf([] {
        Connection::openPostgres("host=127.0.0.1 port=1 dbname=wqdata user=wq connect_timeout=5");
    });
    EXPECT_EQ(unreachable.rfind("连接不上数据库服务器", 0), 0u) << unreachable;
    EXPECT_FALSE(hasLatinLetters(refused + unreachable));
}

TEST(PostgresFailureTest, ALostSessionAndARefusedRightSayWhatHappened) {
    if (!testServer()) GTEST_SKIP() << "KORVELL_TEST_PG not set";
    auto conn = Connection::openPostgres(testServer());
    auto other = Connection::openPostgres(testServer());
    const std::string pid = conn->execNative("select pg_backend_pid()").at(0, 0).asString();
    // Inside a transaction the statement is not run again on a new session: it fails.
    conn->begin();
    other->execNative("select pg_terminate_backend(" + pid + ")");
    const std::string lost = clerkMessageOf([&] { conn->exec("select 1 as n"); });
    EXPECT_FALSE(lost.empty());
    EXPECT_FALSE(hasLatinLetters(lost)) << lost;
    try {
        conn->rollback();
    } catch (const DbError&) {
    }

    const std::string refused =
        clerkMessageOf([&] { other->execNative("select pg_read_file('postmaster.pid') as f"); });
    EXPECT_EQ(refused, "您没有执行此操作的权限：订单录入。请与系统管理员联系。");
}

}  // namespace
}  // namespace korvell::db
