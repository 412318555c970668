#pragma once

// A test database plus everything a screen model needs around it: shared state, a data module,
// scripted dialogs, and a path.ini in a folder of its own whose "路径" reaches the test database.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/quoting.h"
#include "framework/screen.h"
#include "state/data_module.h"
#include "state/passwords.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "support/scripted_dialogs.h"
#include "support/test_db.h"

namespace korvell::test {

class ShellTest : public DbTest {
  protected:
    // The "路径" that reaches the test database on PostgreSQL (the program itself would open
    // database wqdata there, not this process's test schema).
    static constexpr const char* kPgServer = "pg-test-database";
    static constexpr const char* kDbPassword = "wq-secret";
    static constexpr const char* kRefusedPassword = "refused-by-the-server";

    void SetUp() override {
        DbTest::SetUp();
        state::useFastPasswordHashing(true);
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("korvell-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ctx.iniPath = dir_ / "path.ini";
        ctx.programDir = dir_;
        ctx.openDatabase = [this](std::string_view server, std::string_view user,
                                  std::string_view password, const std::filesystem::path& baseDir) {
            if (server == kPgServer) return openPg(password);
            return state::openDatabase(server, user, password, baseDir);
        };
        writeIni(server(), kDbPassword, "");
    }

    void TearDown() override {
        dm.close();
        std::filesystem::remove_all(dir_);
        DbTest::TearDown();
    }

    // The "路径" of the test database.
    std::string server() const {
        return backend() == db::Backend::SQLite ? lastSqlitePath() : std::string(kPgServer);
    }

    void writeIni(const std::string& serverValue, const std::string& password,
                  const std::string& user) {
        state::writeConnectionSettings(ctx.iniPath,
                                       {serverValue, state::ScramblePassword(password), user});
    }

    // Opens the data module on the test database, as a successful login leaves it.
    void connect() { dm.open(ctx.open(server(), kDbPassword)); }

    void addOperator(const std::string& code, const std::string& name,
                     const std::string& password) {
        conn().exec("insert into yhb (yhbm, yhxm, yhmm) values (" + db::quoteLiteral(code) + ", " +
                    db::quoteLiteral(name) + ", " +
                    db::quoteLiteral(state::HashPassword(password)) + ")");
    }

    std::string storedPassword(const std::string& code) {
        db::ResultSet r = conn().exec("select yhmm from yhb where yhbm=" + db::quoteLiteral(code));
        return r.rowCount() == 1 ? r.at(0, 0).asString() : "<no row>";
    }

    // Another workstation on the same database: a connection, shared state and dialogs of
    // its own, as a second copy of the program has.
    struct Workstation {
        state::SharedState state;
        state::DataModule dm;
        ScriptedDialogs dialogs;
        framework::AppContext ctx{state, dm, dialogs};
    };
    std::unique_ptr<Workstation> otherWorkstation() {
        auto w = std::make_unique<Workstation>();
        w->ctx.iniPath = ctx.iniPath;
        w->ctx.programDir = ctx.programDir;
        w->ctx.openDatabase = ctx.openDatabase;
        w->dm.open(w->ctx.open(server(), kDbPassword));
        return w;
    }
    // A plain connection to the test database (to hold locks or watch for waiting sessions).
    std::unique_ptr<db::Connection> openAnother() { return ctx.open(server(), kDbPassword); }

    state::SharedState state;
    state::DataModule dm;
    ScriptedDialogs dialogs;
    framework::AppContext ctx{state, dm, dialogs};
    std::filesystem::path dir_;

  private:
    // This process's test schema. It keeps no operator roles (tests/shell/role_login_test.cpp
    // has a server that does), so the login checks the password against yhb as on SQLite; a
    // server refusing a login is played by kRefusedPassword.
    std::unique_ptr<db::Connection> openPg(std::string_view password) {
        if (password == kRefusedPassword)
            throw db::DbError("password authentication failed for user", db::DbError::kWrongPassword);
        auto c = db::Connection::openPostgres(std::getenv("KORVELL_TEST_PG"));
        c->execNative("SET search_path TO " + pgSchemaName());
        return c;
    }
};

}  // namespace korvell::test
