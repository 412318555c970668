#include "db/query.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "db/quoting.h"
#include "support/test_db.h"

namespace korvell {
namespace {

using db::DbError;
using db::Query;
using db::Value;

class QueryTest : public test::DbTest {
  protected:
    void exec(const std::string& sql) { conn().exec(sql); }
    std::string scalar(const std::string& sql) {
        db::ResultSet r = conn().exec(sql);
        return r.rowCount() ? r.at(0, 0).asString() : std::string("<none>");
    }
    void addCustomer(const std::string& code, const std::string& name) {
        exec("insert into khda(khbm,khmc,sfty) values(" + db::quoteLiteral(code) + "," +
             db::quoteLiteral(name) + ",0)");
    }
};

TEST_P(QueryTest, CursorMovesAsTheOriginalPlatformDid) {
    Query q(conn());
    q.setSql("select 1 as n union all select 2 union all select 3 order by 1");
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    std::string seen;
    while (!q.eof()) {
        seen += q.field("N").asString();
        q.next();
    }
    EXPECT_EQ(seen, "123");
    EXPECT_EQ(q.field("n").asInt(), 3) << "past the end the cursor stays on the last row";
    q.prior();
    EXPECT_EQ(q.field("n").asInt(), 2);
    q.first();
    EXPECT_TRUE(q.bof());
    q.prior();
    EXPECT_TRUE(q.bof());
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field("n").asInt(), 3);
}

TEST_P(QueryTest, EmptyResultReadsAsEmptyZeroAndFalse_MissingFieldIsAnError) {
    Query q(conn());
    q.addSql("select * from khda");
    q.addSql("where khbm='none'");
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(q.field("khmc").asString(), "");
    EXPECT_EQ(q.field("KHMC").asDouble(), 0.0);
    EXPECT_FALSE(q.field("sfty").asBool());
    EXPECT_THROW(q.field("no_such_column"), DbError);
}

TEST_P(QueryTest, EditThroughAliasWritesExactlyThatRow) {
    // Two operators share a name and a password: only the key tells them apart.
    exec("insert into yhb(yhbm,yhxm,yhmm) values('u1','张三','')");
    exec("insert into yhb(yhbm,yhxm,yhmm) values('u2','张三','')");
    Query q(conn());
    q.addSql("SELECT yhbm AS 用户编码, yhxm AS 用户姓名,yhmm");
    q.addSql("FROM yhb");
    q.addSql("where yhxm='张三' order by yhbm");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldCount(), 3) << "the key fetched for writing stays hidden";
    q.next();
    ASSERT_EQ(q.field("用户编码").asString(), "u2");
    q.edit();
    q.setField("用户姓名", Value("李四"));
    q.post();
    EXPECT_EQ(q.field("用户姓名").asString(), "李四");
    EXPECT_EQ(scalar("select yhxm from yhb where yhbm='u1'"), "张三");
    EXPECT_EQ(scalar("select yhxm from yhb where yhbm='u2'"), "李四");
}

TEST_P(QueryTest, AppendAndDeleteHitTheIntendedRow) {
    addCustomer("K1", "same");
    addCustomer("K2", "same");
    Query q(conn());
    q.setSql("select * from khda where 1=0");
    q.open();
    q.append();
    q.setField("khbm", Value("K3"));
    q.setField("khmc", Value("same"));
    q.setField("sfty", Value(true));
    q.post();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_FALSE(q.field("id").isNull()) << "the server-assigned key comes back";
    EXPECT_EQ(scalar("select count(*) from khda where khmc='same'"), "3");

    Query d(conn());
    d.setSql("select khmc from khda where khmc='same' order by khbm");
    d.open();
    d.next();  // K2
    d.deleteCurrent();
    EXPECT_EQ(d.recordCount(), 2);
    EXPECT_EQ(scalar("select count(*) from khda where khbm='K2'"), "0");
    EXPECT_EQ(scalar("select count(*) from khda where khbm in ('K1','K3')"), "2");
}

TEST_P(QueryTest, RightsAreWrittenThroughTheRightsView) {
    Query q(conn());
    q.setSql(
        "select qxid as 编号,qxm as 权限名称,sfqx as 查看 from v_yhqx where yhid='admin' order by "
        "qxid");
    q.open();
    ASSERT_GT(q.recordCount(), 10);
    q.moveTo(3);
    std::string qxid = q.field("编号").asString();
    q.edit();
    q.setField("查看", Value(0));
    q.post();
    EXPECT_EQ(scalar("select sfqx from yhqx where yhid='admin' and qxid=" + db::quoteLiteral(qxid)),
              "0");
    EXPECT_EQ(scalar("select count(*) from yhqx where yhid='admin' and sfqx=0"), "1");
}

TEST_P(QueryTest, AwkwardValuesComeBackUnchanged) {
    const std::vector<std::string> values = {
        "O'Neil",  "'; drop table yhb; --", "[a]]b]", "say \"hi\"", "C:\\dir\\x", "  blanks  ",
        "😀 emoji", "𠀀 (not in GBK)",       "",       "%_ wild"};
    Query q(conn());
    q.setSql("select * from khda where 1=0");
    q.open();
    for (std::size_t i = 0; i < values.size(); ++i) {
        q.append();
        q.setField("khbm", Value("k" + std::to_string(i)));
        q.setField("khmc", Value(values[i]));
        q.post();
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        Query r(conn());
        r.setSql("select * from khda where khmc=" + db::quoteLiteral(values[i]));
        r.open();
        ASSERT_EQ(r.recordCount(), 1) << values[i];
        EXPECT_EQ(r.field("khmc").asString(), values[i]);
        EXPECT_EQ(r.field("khbm").asString(), "k" + std::to_string(i));
    }
    EXPECT_EQ(scalar("select count(*) from yhb"), "1");
}

TEST_P(QueryTest, ComputedColumnsAreReadOnlyAndJoinsCannotBeWritten) {
    addCustomer("K1", "x");
    Query q(conn());
    q.setSql("select *, khbm+'/'+khmc as 显示 from khda");
    q.open();
    EXPECT_EQ(q.field("显示").asString(), "K1/x");
    q.edit();
    q.setField("显示", Value("y"));
    EXPECT_THROW(q.post(), DbError);
    q.cancel();

    Query j(conn());
    j.setSql("select a.khbm from khda a, khda b where a.id=b.id");
    j.open();
    j.edit();
    j.setField("khbm", Value("K9"));
    EXPECT_THROW(j.post(), DbError);
}

// A short result ends while the first rows are read; the kinds its values showed stay, so a
// grid formats and sums a computed number as a number.
TEST_P(QueryTest, ComputedColumnsOfAShortResultKeepTheKindOfTheirValues) {
    addCustomer("K1", "x");
    Query q(conn());
    q.setSql("select khbm, sfty*1.5 as 倍数, (select count(*) from khda) as 行数 from khda");
    q.open();
    EXPECT_EQ(q.fieldKind(1), Value::Kind::Float);
    EXPECT_EQ(q.fieldKind(2), Value::Kind::Int);
    EXPECT_EQ(q.fieldKind(0), Value::Kind::Text);
}

TEST_P(QueryTest, FailingStatementCarriesTheBackendMessageAndLeavesTheConnectionUsable) {
    Query q(conn());
    q.setSql("select * from no_such_table");
    try {
        q.open();
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    }
    q.setSql("select count(*) as n from yhb");
    q.open();
    EXPECT_EQ(q.field("n").asInt(), 1);
}

// A long list stays open while the connection runs other statements (writes and scratch-table
// rebuilds among them) and shows the rows as they were when it was opened; a read inside a
// transaction sees what the transaction wrote.
TEST_P(QueryTest, LongListStaysOpenBesideOtherStatements) {
    exec("create table longlist (id integer primary key, mc text)");
    {
        db::Transaction tx(conn());
        for (int i = 1; i <= 3000; ++i)
            exec("insert into longlist (id, mc) values (" + std::to_string(i) + ", 'r" +
                 std::to_string(i) + "')");
        tx.commit();
    }
    Query list(conn());
    list.setSql("select * from longlist order by id");
    list.open();
    ASSERT_FALSE(list.allFetched());

    exec("delete from longlist where id = 1");
    exec("insert into longlist (id, mc) values (5000, 'new')");
    exec("create table tmp_ws_scratch (id integer)");
    exec("drop table tmp_ws_scratch");
    // A read inside a transaction sees what the transaction wrote.
    {
        db::Transaction tx(conn());
        exec("insert into longlist (id, mc) values (5001, 'mine')");
        Query q(conn());
        q.setSql("select mc from longlist where id >= 5000 order by id");
        q.open();
        EXPECT_EQ(q.recordCount(), 2);
        tx.commit();
    }

    ASSERT_EQ(list.recordCount(), 3000);
    EXPECT_EQ(list.field("id").asInt(), 1);
    list.last();
    EXPECT_EQ(list.field("mc").asString(), "r3000");
    EXPECT_EQ(scalar("select count(*) from longlist"), "3001");
}

TEST_P(QueryTest, TransactionRollsBackEveryStatementOnFailure) {
    try {
        db::Transaction tx(conn());
        addCustomer("T1", "first");
        {
            db::Transaction inner(conn());
            addCustomer("T2", "second");
            inner.commit();
        }
        exec("insert into no_such_table values(1)");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(scalar("select count(*) from khda"), "0");
    EXPECT_EQ(conn().transactionDepth(), 0);

    {
        db::Transaction tx(conn());
        addCustomer("T3", "kept");
        try {
            db::Transaction inner(conn());
            addCustomer("T4", "dropped");
            exec("insert into no_such_table values(1)");
            inner.commit();
        } catch (const DbError&) {
        }
        tx.commit();
    }
    EXPECT_EQ(scalar("select khbm from khda"), "T3");
}

// A row another workstation removed meanwhile: editing or deleting it through the dataset
// must say so, whether the dataset reads the table or a view writing it through triggers.
TEST_P(QueryTest, WriteThatReachesNoRowIsAnErrorThroughTableAndView) {
    struct Case {
        const char* what;
        const char* select;  // the dataset's statement, cursor on the first row
        const char* field;   // set on edit
        const char* base;    // the table the row lives in
    };
    const Case cases[] = {
        {"table", "select * from khda order by khbm", "khmc", "khda"},
        {"view", "select id,qxid,sfqx from v_yhqx where yhid='admin' order by qxid", "sfqx",
         "yhqx"},
    };
    for (const Case& c : cases) {
        for (bool post : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (post ? " post" : " delete"));
            addCustomer("K" + std::string(post ? "1" : "2") + c.what, "x");
            Query q(conn());
            q.setSql(c.select);
            q.open();
            ASSERT_FALSE(q.eof());
            // Another workstation removes the row under the cursor.
            exec(std::string("delete from ") + c.base + " where id=" + q.field("id").asString());
            try {
                if (post) {
                    q.edit();
                    q.setField(c.field, Value(q.field(c.field).asString() + "1"));
                    q.post();
                } else {
                    q.deleteCurrent();
                }
                ADD_FAILURE() << "a write that reached no row reported success";
            } catch (const DbError& e) {
                EXPECT_NE(
                    std::string(e.what()).find(post ? "找不到要更新的记录" : "找不到要删除的记录"),
                    std::string::npos)
                    << e.what();
            }
        }
    }
}

// A second connection to this test's database, as another workstation would have.
std::unique_ptr<db::Connection> secondConnection(db::Backend backend) {
    if (backend == db::Backend::SQLite) return db::Connection::openSqlite(test::lastSqlitePath());
    auto c = db::Connection::openPostgres(std::getenv("KORVELL_TEST_PG"));
    c->execNative("SET search_path TO " + test::pgSchemaName());
    return c;
}

// Two workstations open the same customer; one changes its name, the other its address, each
// saving every field of its editor as the screens do. Neither change may be lost.
TEST_P(QueryTest, DisjointEditsOfTwoWorkstationsBothSurvive) {
    addCustomer("K1", "old name");
    exec("update khda set khdz='old address'");
    auto other = secondConnection(backend());
    const char* sql = "select * from khda where khbm='K1'";
    Query a(conn()), b(*other);
    a.setSql(sql);
    b.setSql(sql);
    a.open();
    b.open();
    auto saveEditor = [](Query& q, const char* name, const char* address) {
        q.edit();
        q.setField("khbm", q.field("khbm").value());
        q.setField("khmc", Value(name));
        q.setField("khdz", Value(address));
        q.setField("sfty", q.field("sfty").value());
        q.post();
    };
    saveEditor(a, "new name", "old address");
    saveEditor(b, "old name", "new address");
    EXPECT_EQ(scalar("select khmc from khda"), "new name");
    EXPECT_EQ(scalar("select khdz from khda"), "new address");

    // A field set back to what was read is no change either.
    a.edit();
    a.setField("khdz", Value("typed"));
    a.setField("khdz", Value("old address"));
    a.setField("khmc", Value("third name"));
    a.post();
    EXPECT_EQ(scalar("select khdz from khda"), "new address");
    EXPECT_EQ(scalar("select khmc from khda"), "third name");

    // A command (clear the password, tick every right) writes the value it sets regardless.
    a.edit();
    a.setFieldAlways("khdz", Value("old address"));
    a.post();
    EXPECT_EQ(scalar("select khdz from khda"), "old address");
}

// The server ends this workstation's idle session (a restart does the same to every session).
// The next read runs on a new session, in this test's schema; a write reports the loss and
// is not made, and the statement after it works again.
TEST_P(QueryTest, LostIdleSessionRunsAReadAgainAndReportsAWrite) {
    if (backend() != db::Backend::PostgreSQL) GTEST_SKIP() << "an embedded file has no session";
    addCustomer("K1", "x");
    auto admin = secondConnection(backend());
    // Settings made on the session, like this test's schema, are made again on the new one.
    auto endSession = [&] {
        std::string pid = scalar("select pg_backend_pid()");
        // Waits until the session has ended.
        ASSERT_EQ(
            admin->execNative("select pg_terminate_backend(" + pid + ", 10000)").at(0, 0).asBool(),
            true);
    };

    endSession();
    Query q(conn());
    q.setSql("select khmc from khda");
    q.open();
    EXPECT_EQ(q.field("khmc").asString(), "x");

    endSession();
    EXPECT_THROW(exec("insert into khda(khbm,khmc,sfty) values('K2','y',0)"), DbError);
    EXPECT_EQ(scalar("select count(*) from khda"), "1");

    endSession();
    {
        db::Transaction tx(conn());  // starting one is no write: it is run again too
        exec("update khda set khmc='z'");
        endSession();
        EXPECT_THROW(scalar("select khmc from khda"), DbError)
            << "inside a transaction the loss must show";
    }
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(scalar("select khmc from khda"), "x");
}

KORVELL_ON_EACH_BACKEND(QueryTest);

}  // namespace
}  // namespace korvell
