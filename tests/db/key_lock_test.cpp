#include "db/key_lock.h"

#include <gtest/gtest.h>

#include "support/race.h"
#include "support/test_db.h"

namespace korvell::db {
namespace {

class KeyLockTest : public test::DbTest {
  protected:
    // A second connection to the same database, as another workstation has.
    std::unique_ptr<Connection> openSecond() {
        if (backend() == Backend::SQLite) return Connection::openSqlite(test::lastSqlitePath());
        auto c = Connection::openPostgres(std::getenv("KORVELL_TEST_PG"));
        c->execNative("SET search_path TO " + test::pgSchemaName());
        return c;
    }
};

TEST_P(KeyLockTest, UniqueViolationIsRecognisedAndNothingElseIs) {
    conn().exec("insert into khda (khbm, khmc) values ('K1', '甲')");
    struct Case {
        const char* what;
        const char* sql;
        bool unique;
    };
    const Case cases[] = {
        {"unique index", "insert into khda (khbm, khmc) values ('K1', '乙')", true},
        {"primary key", "insert into yhqx (id, yhid, qxid) select id, 'x', 'y' from yhqx", true},
        {"missing table", "insert into no_such_table (a) values (1)", false},
        {"bad syntax", "selec 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            conn().exec(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.isUniqueViolation(), c.unique) << e.what();
        }
    }
}

TEST_P(KeyLockTest, RightsRowsAreUniquePerOperatorAndRight) {
    conn().exec("insert into yhqx (yhid, qxid, sfqx) values ('u', '101', 0)");
    try {
        conn().exec("insert into yhqx (yhid, qxid, sfqx) values ('u', '101', 1)");
        ADD_FAILURE() << "a second row for the same right was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.what();
    }
}

TEST_P(KeyLockTest, KeyIsLockedOnlyInsideATransaction) {
    EXPECT_THROW(lockKey(conn(), "khda", "K1"), DbError);
    KeyLock lock(conn(), "khda", "K1");
    lock.commit();
    EXPECT_EQ(conn().transactionDepth(), 0);
}

TEST_P(KeyLockTest, KeysIgnoreLetterCaseAndKeepCompositePartsApart) {
    EXPECT_EQ(keyLockId("khda", "abc"), keyLockId("KHDA", "ABC"));
    EXPECT_NE(keyLockId("khda", "abc"), keyLockId("gysda", "abc"));
    EXPECT_NE(keyLockId("ewbda", joinKey("ab", "c")), keyLockId("ewbda", joinKey("a", "bc")));
    EXPECT_NE(keyLockId("ab", "c"), keyLockId("a", "bc"));
}

// The second writer of a key waits until the first has committed; another key does not wait.
TEST_P(KeyLockTest, SecondWriterOfAKeyWaitsForTheFirst) {
    auto second = openSecond();
    if (backend() == Backend::SQLite) {
        // The key rides on the transaction's write lock, taken as it begins: nobody else can
        // start writing, whatever their key, until it ends.
        KeyLock held(conn(), "lcda", "裁剪");
        second->execNative("PRAGMA busy_timeout=0");
        EXPECT_THROW(second->execNative("BEGIN IMMEDIATE"), DbError);
        held.commit();
        second->execNative("BEGIN IMMEDIATE");
        second->execNative("ROLLBACK");
        return;
    }
    {
        // Another key: no wait (a wait would fail after a while instead of hanging).
        second->execNative("SET lock_timeout = '5s'");
        KeyLock held(conn(), "lcda", "裁剪");
        KeyLock free(*second, "lcda", "缝制");
        free.commit();
        held.commit();
        second->execNative("SET lock_timeout = 0");
    }
    Transaction held(conn());
    lockKey(conn(), "lcda", "Cut");
    conn().exec("insert into lcda (lcda) values ('Cut')");
    std::int64_t seen = -1;
    test::runWhileHolding(conn(), held, *second, [&] {
        KeyLock lock(*second, "lcda", "CUT");
        seen = second->exec("select count(*) from lcda").at(0, 0).asInt();
        lock.commit();
    });
    // It waited, and its check saw the first writer's row.
    EXPECT_EQ(seen, 1);
}

KORVELL_ON_EACH_BACKEND(KeyLockTest);

}  // namespace
}  // namespace korvell::db
