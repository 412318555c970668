// The PostgreSQL backend on its own: connection strings, value kinds, texts that need care,
// column spellings, errors, lost connections, table descriptions and the statement cache.
// Tests that need a server run when KORVELL_TEST_PG names a test database.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/query.h"
#include "db/quoting.h"
#include "support/linked_libraries.h"

namespace korvell::db {
namespace {

// The options libpq reads from a conninfo, unset ones left out.
std::map<std::string, std::string> parseConnInfo(const std::string& conninfo) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
    std::map<std::string, std::string> out;
    if (!opts) {
        std::string msg = err ? err : "unparsable";
        PQfreemem(err);
        ADD_FAILURE() << conninfo << ": " << msg;
        return out;
    }
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val) out[o->keyword] = o->val;
    PQconninfoFree(opts);
    return out;
}

TEST(PostgresConnInfo, EveryValueComesBackIntactAndAddsNoOption) {
    struct Case {
        std::string server, password, database, user;
        std::string host, port;  // as libpq reads them; empty: not set
    };
    const std::vector<Case> cases = {
        {"db.factory.lan", "a b' host=evil", "wqdata", "wq", "db.factory.lan", ""},
        {"10.0.0.5:6543", R"(back\slash'quote" port=1 \')", "wqdata", "wq", "10.0.0.5", "6543"},
        {" pgsrv:5432 ", "  blanks at both ends  ", "wqdata", "wq", "pgsrv", "5432"},
        {"[::1]:5433", "密码😀", "wqdata", "wq", "::1", "5433"},
        {"[fe80::1]", "x", "wqdata", "wq", "fe80::1", ""},
        {"::1", "x", "wqdata", "wq", "::1", ""},
        {"h", "pw", "name with 'quote", R"(us\er)", "h", ""},
        {"h", "", "wqdata", "wq", "h", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server + " / " + c.password);
        auto opts = parseConnInfo(postgresConnInfo(c.server, c.password, c.database, c.user));
        EXPECT_EQ(opts["host"], c.host);
        EXPECT_EQ(opts.count("port") ? opts["port"] : "", c.port);
        EXPECT_EQ(opts["dbname"], c.database);
        EXPECT_EQ(opts["user"], c.user);
        EXPECT_EQ(opts.count("password") ? opts["password"] : "", c.password);
        EXPECT_EQ(opts["connect_timeout"], "10");
        EXPECT_EQ(opts.count("hostaddr"), 0u);
        EXPECT_EQ(opts.count("sslmode"), 0u);
    }
}

TEST(PostgresConnInfo, DefaultsToTheProgramsDatabaseAndRole) {
    auto opts = parseConnInfo(postgresConnInfo("srv", "pw"));
    EXPECT_EQ(opts["dbname"], "wqdata");
    EXPECT_EQ(opts["user"], "wq");
}

// The client library is loaded when a server is named, never linked: a workstation without it
// runs on an embedded database, and one naming a server is told what to install.
TEST(PostgresClientLibrary, MissingLibraryIsNamedAndTheProgramsDoNotLinkIt) {
    try {
        checkPostgresClientLibrary("libpq-korvell-not-installed.so.5");
        FAIL() << "loaded a library that does not exist";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("PostgreSQL 客户端库未安装（libpq5）"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(checkPostgresClientLibrary());

    std::string libs;
    ASSERT_TRUE(test::LinkedLibraries(KORVELL_ADMIN_PATH, libs)) << libs;
    EXPECT_NE(libs.find("libsqlite3"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libpq"), std::string::npos) << libs;
}

TEST(PostgresOpen, UnreachableServerGivesLibpqsMessage) {
    try {
        Connection::openPostgres("host=127.0.0.1 port=1 dbname=x user=y connect_timeout=3");
        FAIL() << "opened a connection to port 1";
    } catch (const DbError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("127.0.0.1"), std::string::npos) << msg;
        EXPECT_FALSE(msg.empty() || msg.back() == '\n' || msg.back() == ' ') << msg;
    }
}

const char* testServer() {
    const char* v = std::getenv("KORVELL_TEST_PG");
    return (v && *v) ? v : nullptr;
}

// A connection to the test database; every table a test makes carries a per-process prefix
// and is dropped afterwards, so runs sharing the database do not meet.
class PgConnection : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testServer()) GTEST_SKIP() << "KORVELL_TEST_PG not set";
        conn_ = open();
        prefix_ = "kvpgt" + std::to_string(::getpid()) + "_";
    }
    void TearDown() override {
        if (!conn_) return;
        try {
            while (conn_->transactionDepth() > 0) conn_->rollback();
        } catch (const DbError&) {
        }
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            try {
                conn_->execNative("drop " + it->first + " if exists " + it->second + " cascade");
            } catch (const DbError& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

    static std::unique_ptr<Connection> open() { return Connection::openPostgres(testServer()); }

    // A name of this test's own, dropped after the test (kind: "table" or "view").
    std::string name(const std::string& base, const std::string& kind = "table") {
        std::string n = prefix_ + base;
        made_.emplace_back(kind, "\"" + n + "\"");
        return n;
    }

    Connection& conn() { return *conn_; }

    ResultSet run(const std::string& sql, std::vector<Value> params = {}) {
        return conn_->execNative(sql, params);
    }

    std::string scalar(const std::string& sql, std::vector<Value> params = {}) {
        ResultSet r = conn_->execNative(sql, params);
        EXPECT_EQ(r.rowCount(), 1u) << sql;
        return r.rowCount() ? r.at(0, 0).asString() : std::string();
    }

    std::unique_ptr<Connection> conn_;
    std::string prefix_;
    std::vector<std::pair<std::string, std::string>> made_;
};

// The composed connection string reaches the server as it would from the login; a missing
// database is reported in the server's words.
TEST_F(PgConnection, ComposedConnInfoOpensAndAMissingDatabaseIsNamed) {
    auto opts = parseConnInfo(testServer());
    std::string server = opts["host"];
    if (opts.count("port")) server += ":" + opts["port"];
    std::string password = opts.count("password") ? opts["password"] : "";
    std::string user = opts.count("user") ? opts["user"] : "wq";

    auto opened =
        Connection::openPostgres(postgresConnInfo(server, password, opts["dbname"], user));
    EXPECT_EQ(opened->execNative("select current_database()").at(0, 0), Value(opts["dbname"]));

    try {
        Connection::openPostgres(
            postgresConnInfo(server, password, "korvell_no_such_database", user));
        FAIL() << "opened a missing database";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("\"korvell_no_such_database\" does not exist"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(PgConnection, ColumnsReadAsTheirKinds) {
    std::string t = name("kinds");
    run("set time zone 'UTC'");
    run("create table " + t +
        " (n int, a int2, b int4, c int8, d float4, e float8, f numeric(12,3), "
        "g date, h timestamp, i timestamptz, j bool, k text, l varchar(20), "
        "m char(3), o interval)");
    run("insert into " + t +
        " values (1, -7, 2147483647, 9007199254740993, 1.5, 0.1, 12345.678, "
        "'2024-02-29', '2024-02-29 13:45:10.5', '2024-02-29 13:45:10+00', true, "
        "'txt', 'var', 'ab', '1 day')");
    run("insert into " + t + " (n, j) values (2, false)");
    run("insert into " + t + " (n) values (3)");
    ResultSet r = run("select a, b, c, d, e, f, g, h, i, j, k, l, m, o from " + t + " order by n");
    using K = Value::Kind;
    const std::vector<std::pair<std::string, K>> expectColumns = {
        {"a", K::Int},   {"b", K::Int},  {"c", K::Int},  {"d", K::Float}, {"e", K::Float},
        {"f", K::Float}, {"g", K::Date}, {"h", K::Date}, {"i", K::Date},  {"j", K::Int},
        {"k", K::Text},  {"l", K::Text}, {"m", K::Text}, {"o", K::Text}};
    ASSERT_EQ(r.columns.size(), expectColumns.size());
    for (std::size_t i = 0; i < expectColumns.size(); ++i) {
        EXPECT_EQ(r.columns[i].name, expectColumns[i].first);
        EXPECT_EQ(r.columns[i].kind, expectColumns[i].second) << r.columns[i].name;
    }
    ASSERT_EQ(r.rowCount(), 3u);
    const std::vector<Value> row0 = {Value(-7),
                                     Value(2147483647),
                                     Value(std::int64_t{9007199254740993}),
                                     Value(1.5),
                                     Value(0.1),
                                     Value(12345.678),
                                     Value(DateTime{2024, 2, 29}),
                                     Value(DateTime{2024, 2, 29, 13, 45, 10}),
                                     Value(DateTime{2024, 2, 29, 13, 45, 10}),
                                     Value(1),
                                     Value("txt"),
                                     Value("var"),
                                     Value("ab "),
                                     Value("1 day")};
    for (std::size_t c = 0; c < row0.size(); ++c)
        EXPECT_EQ(r.at(0, c), row0[c]) << r.columns[c].name;
    EXPECT_EQ(r.at(1, 9), Value(0));
    for (std::size_t c = 0; c < r.columns.size(); ++c) {
        if (c != 9) {
            EXPECT_TRUE(r.at(1, c).isNull()) << r.columns[c].name;
        }
        EXPECT_TRUE(r.at(2, c).isNull()) << r.columns[c].name;
    }
}

TEST_F(PgConnection, AffectedRowsCountOnlyChanges) {
    std::string t = name("affected");
    run("create table " + t + " (id int primary key, v text)");
    EXPECT_EQ(run("insert into " + t + " values (1,'a'),(2,'b'),(3,'c')").affected, 3);
    EXPECT_EQ(run("update " + t + " set v = 'x' where id > $1", {Value(1)}).affected, 2);
    EXPECT_EQ(run("delete from " + t + " where id = $1", {Value(9)}).affected, 0);
    ResultSet sel = run("select * from " + t);
    EXPECT_EQ(sel.rowCount(), 3u);
    EXPECT_EQ(sel.affected, 0);
    ResultSet ret =
        run("insert into " + t + " values ($1, $2) returning id", {Value(4), Value("d")});
    ASSERT_TRUE(ret.hasColumns());
    EXPECT_EQ(ret.at(0, 0), Value(4));
}

// Texts that break hand-made statements come back unchanged by every route: as parameters,
// as quoted literals of the native dialect, and through the dialect layer.
TEST_F(PgConnection, AwkwardTextsRoundTrip) {
    std::string t = name("texts");
    run("create table " + t + " (id int primary key, v text)");
    const std::vector<std::string> texts = {"O'Neil",
                                            "'; drop table yhb; --",
                                            R"(back\slash \n \\ \')",
                                            "😀 emoji 和 汉字",
                                            "  blanks  ",
                                            "[brackets] and \"double quotes\"",
                                            "$1 and $$ dollar",
                                            "",
                                            "tab\tand\nnewline"};
    int id = 0;
    for (const std::string& s : texts) {
        SCOPED_TRACE(s);
        ++id;
        run("insert into " + t + " values ($1, $2)", {Value(id), Value(s)});
        EXPECT_EQ(scalar("select v from " + t + " where id = $1", {Value(id)}), s);
        EXPECT_EQ(scalar("select v from " + t + " where v = $1", {Value(s)}), s);
        EXPECT_EQ(scalar("select " + quoteLiteral(s)), s);
        ResultSet viaDialect = conn().exec("SELECT " + quoteLiteral(s) + " AS v");
        ASSERT_EQ(viaDialect.rowCount(), 1u);
        EXPECT_EQ(viaDialect.at(0, 0), Value(s));
    }
}

TEST_F(PgConnection, ParametersOfEveryKindBindByContext) {
    std::string t = name("params");
    run("create table " + t +
        " (id int primary key, q float8, n numeric(10,2), d date, ts timestamp, "
        "s text, i int)");
    const std::vector<Value> row = {Value(1),
                                    Value(2.5),
                                    Value(0.1),
                                    Value(DateTime{2023, 12, 31}),
                                    Value(DateTime{2023, 12, 31, 23, 59, 58}),
                                    Value(std::int64_t{42}),  // a number into a text column
                                    Value("17")};             // a text into an int column
    run("insert into " + t + " values ($1, $2, $3, $4, $5, $6, $7)", row);
    run("insert into " + t + " values ($1, $2, $3, $4, $5, $6, $7)",
        {Value(2), Value(), Value(), Value(), Value(), Value(), Value()});
    ResultSet r = run("select * from " + t + " order by id");
    ASSERT_EQ(r.rowCount(), 2u);
    EXPECT_EQ(r.at(0, 1), Value(2.5));
    EXPECT_EQ(r.at(0, 2), Value(0.1));
    EXPECT_EQ(r.at(0, 3), Value(DateTime{2023, 12, 31}));
    EXPECT_EQ(r.at(0, 4), Value(DateTime{2023, 12, 31, 23, 59, 58}));
    EXPECT_EQ(r.at(0, 5), Value("42"));
    EXPECT_EQ(r.at(0, 6), Value(17));
    for (std::size_t c = 1; c < r.columns.size(); ++c) EXPECT_TRUE(r.at(1, c).isNull());
    // Untyped parameters standing alone read as text.
    EXPECT_EQ(scalar("select $1", {Value("alone")}), "alone");
}

TEST_F(PgConnection, ColumnsKeepTheSpellingTheyWereCreatedWith) {
    std::string t = name("colours");
    // As the dialect layer creates a column written "Navy": folded, with the spelling kept.
    // A title too long for the server is stored shortened; its comment keeps all of it.
    const std::string longTitle = "C0125深蓝色混纺麻灰色含羊毛与桑蚕丝的特别定制款";
    const std::string longFolded = storedName(longTitle, Backend::PostgreSQL);
    run("create table " + t + " (id int primary key, navy int, sand int, grey int, \"" +
        longFolded + "\" int)");
    run("comment on column " + t + ".navy is 'Navy'");
    run("comment on column " + t + ".grey is 'a remark, not a spelling'");
    run("comment on column " + t + ".\"" + longFolded + "\" is " + quoteLiteral(longTitle));
    run("insert into " + t + " values (1, 2, 3, 4, 5)");

    ResultSet star = run("select * from " + t);
    ASSERT_EQ(star.columns.size(), 5u);
    EXPECT_EQ(star.columns[1].name, "Navy");
    EXPECT_TRUE(star.columns[1].spellingFixed);
    EXPECT_EQ(star.columns[2].name, "sand");
    EXPECT_FALSE(star.columns[2].spellingFixed);
    EXPECT_EQ(star.columns[3].name, "grey");
    EXPECT_EQ(star.columns[4].name, longTitle);

    // An alias names the column as written, whatever the table's spelling.
    ResultSet aliased = run("select navy as dark, navy + 0 as sum from " + t);
    EXPECT_EQ(aliased.columns[0].name, "dark");
    EXPECT_FALSE(aliased.columns[0].spellingFixed);
    EXPECT_EQ(aliased.columns[1].name, "sum");
}

TEST_F(PgConnection, ColumnCreatedWithCapitalsShowsSoThroughTheDialect) {
    std::string t = name("dialectcolours");
    conn().exec("CREATE TABLE [" + t +
                "] (id int NOT NULL PRIMARY KEY, Navy float, PaleRed float)");
    conn().exec("INSERT INTO [" + t + "] (id, Navy, PaleRed) VALUES (1, 2, 3)");
    ResultSet r = conn().exec("SELECT * FROM [" + t + "]");
    ASSERT_EQ(r.columns.size(), 3u);
    EXPECT_EQ(r.columns[1].name, "Navy");
    EXPECT_TRUE(r.columns[1].spellingFixed);  // "SELECT *" names no column to take it from
    EXPECT_EQ(r.columns[2].name, "PaleRed");
    EXPECT_EQ(r.at(0, 1), Value(2.0));
    // A column added later is found as well.
    conn().exec("ALTER TABLE [" + t + "] ADD DarkBlue float");
    ResultSet added = conn().exec("SELECT * FROM [" + t + "]");
    ASSERT_EQ(added.columns.size(), 4u);
    EXPECT_EQ(added.columns[3].name, "DarkBlue");
}

// A long read shows its first rows before the server has sent the rest and keeps the rows as
// they were when it was opened while other statements run; a read let go early leaves the
// connection free at once, and a read of a table met for the first time still has its
// columns' spellings.
TEST_F(PgConnection, ReadsArriveAsTheServerSendsThem) {
    std::string t = name("streamed");
    conn().exec("CREATE TABLE [" + t + "] (id int NOT NULL PRIMARY KEY, RowName text)");
    run("insert into " + t + " select g, 'r' || g from generate_series(1, 5000) g");

    Query q(conn());
    q.setSql("select * from [" + t + "] order by id");
    q.open();
    EXPECT_FALSE(q.allFetched());
    EXPECT_LT(q.fetchedCount(), 5000);
    EXPECT_EQ(q.fieldName(1), "RowName");
    run("delete from " + t + " where id = 5000");
    ASSERT_EQ(q.recordCount(), 5000);  // as they were when it was opened
    q.last();
    EXPECT_EQ(q.field("RowName").asString(), "r5000");

    // Let go half-way (the server still sending): the connection answers at once.
    q.setSql("select g, md5(CAST(g AS text)) from generate_series(1, 200000) g");
    q.open();
    EXPECT_FALSE(q.allFetched());
    q.close();
    EXPECT_EQ(scalar("select 7"), "7");

    // Inside a transaction, and for a statement that fails on its first row.
    {
        Transaction tx(conn());
        q.setSql("select * from [" + t + "] where id <= 3");
        q.open();
        EXPECT_EQ(q.recordCount(), 3);
        run("delete from " + t + " where id = 1");
        tx.commit();
    }
    q.setSql("select id / (id - id) from [" + t + "]");
    EXPECT_THROW(q.open(), DbError);
    EXPECT_EQ(scalar("select count(*) from " + t), "4998");
}

// Lists opened outside a transaction read through cursors on sessions of their own: several
// stay open at once (more than there are such sessions), beside writes, a schema change of
// the table they read (which would otherwise wait for them) and a change of search_path; each
// shows its rows as they were when it was opened, and reads on after the connection is gone.
TEST_F(PgConnection, ListsStayOpenBesideSchemaChangesAndSettings) {
    std::string a = name("lista"), b = name("listb"), s = prefix_ + "other";
    made_.emplace_back("schema", s);
    run("create table " + a + " (id int primary key, v text)");
    run("insert into " + a + " select g, 'a' || g from generate_series(1, 3000) g");
    run("create table " + b + " (id int primary key, v text)");
    run("insert into " + b + " select g, 'b' || g from generate_series(1, 3000) g");
    // Nothing may wait for a lock for long: a wait is a failure here, not a hang.
    run("set lock_timeout = '10s'");

    std::vector<std::unique_ptr<Query>> lists;
    for (int i = 0; i < 6; ++i) {
        auto q = std::make_unique<Query>(conn());
        q->setSql("select * from " + (i % 2 ? b : a) + " where id > " + std::to_string(i) +
                  " order by id");
        q->open();
        ASSERT_FALSE(q->allFetched());
        lists.push_back(std::move(q));
    }
    run("delete from " + a + " where id > 2000");
    run("alter table " + b + " add column w text");
    run("create schema " + s);
    run("create table " + s + "." + a + " (id int primary key, v text)");
    run("insert into " + s + "." + a + " values (1, 'other')");
    run("set search_path to " + s + ", public");
    Query other(conn());
    other.setSql("select v from " + a);
    other.open();
    ASSERT_EQ(other.recordCount(), 1);
    EXPECT_EQ(other.field("v").asString(), "other");
    run("reset search_path");

    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Query& q = *lists[static_cast<std::size_t>(i)];
        EXPECT_EQ(q.recordCount(), 3000 - i);
        q.last();
        EXPECT_EQ(q.field("v").asString(), std::string(i % 2 ? "b" : "a") + "3000");
    }

    // Open while the connection closes: the rows are still there to read.
    Query left(conn());
    left.setSql("select * from " + a + " order by id");
    left.open();
    conn_.reset();
    conn_ = open();
    EXPECT_EQ(left.recordCount(), 2000);
}

// A list left waiting in its window keeps its rows on a server that ends idle transactions.
TEST_F(PgConnection, ListWaitingBetweenReadsOutlastsTheIdleTransactionTimeout) {
    run("set idle_in_transaction_session_timeout = '100ms'");
    Query q(conn());
    q.setSql("select g from generate_series(1, 5000) g");
    q.open();
    ASSERT_FALSE(q.allFetched());
    ::usleep(400 * 1000);
    EXPECT_EQ(q.recordCount(), 5000);
    EXPECT_EQ(scalar("select 1"), "1");
}

TEST_F(PgConnection, FailingStatementCarriesTheServersTextAndLeavesTheConnectionUsable) {
    std::string t = name("errors");
    run("create table " + t + " (id int primary key, v text)");
    run("insert into " + t + " values (1, 'a')");
    try {
        run("insert into " + t + " values ($1, $2)", {Value(1), Value("dup")});
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("duplicate key value violates unique constraint"), std::string::npos)
            << msg;
        EXPECT_NE(msg.find("Key (id)=(1) already exists."), std::string::npos) << msg;
    }
    EXPECT_THROW(run("select * from " + prefix_ + "no_such_table"), DbError);
    EXPECT_THROW(run("selec 1"), DbError);
    EXPECT_EQ(scalar("select count(*) from " + t), "1");

    // Inside a transaction the server aborts it; rolling back makes the connection usable and
    // leaves nothing of the transaction behind.
    {
        Transaction tx(conn());
        run("insert into " + t + " values (2, 'b')");
        EXPECT_THROW(run("insert into " + t + " values (1, 'dup')"), DbError);
        EXPECT_THROW(run("select 1"), DbError);  // aborted until rolled back
    }
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(scalar("select count(*) from " + t), "1");

    // A failure inside an inner level rolls back to its savepoint; the outer level goes on.
    {
        Transaction outer(conn());
        run("insert into " + t + " values ($1, $2)", {Value(3), Value("c")});
        {
            Transaction inner(conn());
            run("insert into " + t + " values ($1, $2)", {Value(4), Value("d")});
            EXPECT_THROW(run("insert into " + t + " values ($1, $2)", {Value(1), Value("x")}),
                         DbError);
        }
        run("insert into " + t + " values ($1, $2)", {Value(5), Value("e")});
        outer.commit();
    }
    ResultSet ids = run("select id from " + t + " order by id");
    ASSERT_EQ(ids.rowCount(), 3u);
    EXPECT_EQ(ids.at(0, 0), Value(1));
    EXPECT_EQ(ids.at(1, 0), Value(3));
    EXPECT_EQ(ids.at(2, 0), Value(5));
}

TEST_F(PgConnection, LostConnectionFailsClearlyAndReconnectsWhenIdle) {
    auto killer = open();
    auto kill = [&] {
        std::string pid = scalar("select pg_backend_pid()");
        ResultSet r = killer->execNative("select pg_terminate_backend($1::int, 5000)",
                                         std::vector<Value>{Value(pid)});
        ASSERT_EQ(r.at(0, 0), Value(1));
    };

    // Outside a transaction a read runs again on a new session; a write reports the loss.
    kill();
    EXPECT_EQ(scalar("select 1"), "1");
    std::string t = name("lost");
    kill();
    try {
        run("create table " + t + " (id int)");
        FAIL() << "statement ran on a terminated connection";
    } catch (const DbError& e) {
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_EQ(scalar("select 2"), "2");  // connected again
    run("create table " + t + " (id int)");
    {
        Transaction tx(conn());
        run("insert into " + t + " values (1)");
        kill();
        EXPECT_THROW(run("insert into " + t + " values (2)"), DbError);
        EXPECT_THROW(run("select 1", {}), DbError);
        EXPECT_THROW(run("select $1", {Value(1)}), DbError);
    }
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(scalar("select count(*) from " + t), "0");
}

TEST_F(PgConnection, DescribesTablesAndViewsInAnyLetterCase) {
    std::string items = name("items");
    std::string pair = name("pairs");
    std::string loose = name("loose");
    std::string withId = name("itemview", "view");
    std::string noId = name("codeview", "view");
    run("create table " + items + " (id serial primary key, code text, navy text)");
    run("create table " + pair + " (a int, b int, primary key (a, b))");
    run("create table " + loose + " (x int)");
    run("create view " + withId + " as select id, code from " + items);
    run("create view " + noId + " as select code from " + items);

    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    using K = TableInfo::Kind;
    struct Case {
        std::string asWritten;
        K kind;
        std::string stored;
        std::vector<std::string> columns;
        std::string key;
    };
    const std::vector<Case> cases = {
        {upper(items), K::Table, items, {"id", "code", "navy"}, "id"},
        {items, K::Table, items, {"id", "code", "navy"}, "id"},
        {upper(pair), K::Table, pair, {"a", "b"}, ""},
        {loose, K::Table, loose, {"x"}, ""},
        {upper(withId), K::View, withId, {"id", "code"}, "id"},
        {noId, K::View, noId, {"code"}, ""},
        {prefix_ + "Nothing", K::Missing, "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asWritten);
        auto fresh = open();  // descriptions are cached per connection
        const TableInfo& info = fresh->tableInfo(c.asWritten);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.name, c.stored);
        EXPECT_EQ(info.columns, c.columns);
        EXPECT_EQ(info.keyColumn, c.key);
    }
}

TEST_F(PgConnection, StatementCacheStaysBoundedAndFollowsSchemaChanges) {
    std::string t = name("cache");
    run("create table " + t + " (id int primary key, v text)");
    const std::string insert = "insert into " + t + " values ($1, $2)";
    for (int i = 1; i <= 50; ++i) run(insert, {Value(i), Value("r")});
    // Many different texts: old ones are dropped on the server as new ones come.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(scalar("select $1::int + " + std::to_string(i), {Value(1)}),
                  std::to_string(i + 1));
    EXPECT_LE(std::stoi(scalar("select count(*) from pg_prepared_statements")), 200);
    run(insert, {Value(51), Value("again")});
    EXPECT_EQ(scalar("select count(*) from " + t), "51");

    // Another workstation changes the table under a cached statement.
    const std::string byId = "select * from " + t + " where id = $1";
    EXPECT_EQ(run(byId, {Value(1)}).columns.size(), 2u);
    open()->execNative("alter table " + t + " add column extra int default 7", {});
    ResultSet r = run(byId, {Value(1)});
    ASSERT_EQ(r.columns.size(), 3u);
    EXPECT_EQ(r.at(0, 2), Value(7));

    // A schema change of this connection drops what it had prepared.
    conn().exec("CREATE TABLE [" + name("cache2") + "] (id int NOT NULL PRIMARY KEY)");
    EXPECT_EQ(scalar("select count(*) from pg_prepared_statements"), "0");
    EXPECT_EQ(run(byId, {Value(2)}).rowCount(), 1u);
}

}  // namespace
}  // namespace korvell::db
