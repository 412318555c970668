/*
 * Checks the per-workstation scratch tables, first as text and then on a database. The plain tests
 * compare the name and the drop and create batches line by line, including names that need
 * escaping. The ScratchTableTest cases run on the backends given at the end: they recreate a
 * table, fill it through a query and read it back through another. Workstation and suffix together
 * form the table name, which is what keeps two workstations apart.
 */
#include "state/scratch_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/query.h"
#include "db/quoting.h"
#include "support/test_db.h"

namespace korvell::state {
namespace {

using Lines = std::vector<std::string>;

TEST(ScratchTableName, WorkstationAndSuffixAsTheyAre) {
    EXPECT_EQ(ScratchTableName("PC-01", "ewb"), "tmp_PC-01_ewb");
    EXPECT_EQ(ScratchTableName("", "boms"), "tmp__boms");
}

TEST(ScratchTableBatches, LinesAsTheScreensWriteThem) {
    EXPECT_EQ(scratchDropLines("PC-01", "ewb"),
              (Lines{" IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = "
                     "OBJECT_ID(N'[dbo].[tmp_PC-01_ewb]') AND type in (N'U'))",
                     " DROP TABLE [dbo].[tmp_PC-01_ewb]"}));
    // The column lines are passed through unchanged between the CREATE TABLE line and the
    // constraint, so the last of them has to end in a comma. The key text lands inside the
    // parentheses of the primary key.
    EXPECT_EQ(
        scratchCreateLines("PC-01", "ewb", {" [id] [int] IDENTITY(1,1) NOT NULL, "},
                           " [id] ASC   "),
        (Lines{" CREATE TABLE [dbo].[tmp_PC-01_ewb]( ", " [id] [int] IDENTITY(1,1) NOT NULL, ",
               " CONSTRAINT [PK_tmp_PC-01_ewb] PRIMARY KEY CLUSTERED  ", " (  ", " [id] ASC   ",
               " )WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = "
               "OFF, ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY] ",
               " ) ON [PRIMARY]"}));
}

TEST(ScratchTableBatches, OddComputerNamesStayOneIdentifier) {
    // "]" doubled inside the brackets; a quote doubled where the name sits in a literal.
    const Lines drop = scratchDropLines("my pc]'x", "boms");
    EXPECT_EQ(drop[0],
              " IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = "
              "OBJECT_ID(N'[dbo].[tmp_my pc]]''x_boms]') AND type in (N'U'))");
    // Outside a string literal the single quote stays single; only the bracket is doubled.
    EXPECT_EQ(drop[1], " DROP TABLE [dbo].[tmp_my pc]]'x_boms]");
    // With no column lines the constraint moves up to index 1, the opening parenthesis to 2 and
    // the key column to 3.
    const Lines create = scratchCreateLines("my pc]'x", "boms", {}, " [tmpid] ASC   ");
    EXPECT_EQ(create.front(), " CREATE TABLE [dbo].[tmp_my pc]]'x_boms]( ");
    EXPECT_EQ(create[1], " CONSTRAINT [PK_tmp_my pc]]'x_boms] PRIMARY KEY CLUSTERED  ");
    EXPECT_EQ(create[3], " [tmpid] ASC   ");
}

// Column lines of the plan scratch table, spacing as the plan screen writes them.
const Lines kPlanColumns = {
    " [id] [int] IDENTITY(1,1) NOT NULL,   ",
    " [ddh] [varchar](50) NULL,  ",
    " [ys] [varchar](200) NULL,  ",
    " [cm] [varchar](200) NULL,  ",
    " [dh] [float] NULL,  ",
};

class ScratchTableTest : public test::DbTest {
  protected:
    // Counts through a query of its own, so the result comes from the table and not from rows a
    // test's query still holds. The name is quoted because workstation names may contain blanks,
    // hyphens or brackets.
    int rowCount(const std::string& ws) {
        db::Query q(conn());
        q.setSql("select * from " + db::quoteIdent(ScratchTableName(ws, "jhscs")));
        q.open();
        return q.recordCount();
    }
};

TEST_P(ScratchTableTest, RecreateTwiceThenFillAndRead) {
    for (const std::string ws : {"PC-01", "my pc]x", "O'Neil-PC"}) {
        SCOPED_TRACE(ws);
        db::Query q(conn());
        RecreateScratchTable(q, ws, "jhscs", kPlanColumns, " [id] ASC   ");
        // The second call meets the table the first one made, so it has to drop it before creating
        // it again.
        RecreateScratchTable(q, ws, "jhscs", kPlanColumns, " [id] ASC   ");

        const std::string table = db::quoteIdent(ScratchTableName(ws, "jhscs"));
        q.setSql("select * from " + table);
        q.open();
        EXPECT_EQ(q.recordCount(), 0);
        const char* colours[] = {"藏青", "Navy Blue", "O'Neil"};
        for (const char* colour : colours) {
            // id is left unset so that the database numbers the row; cm stays null.
            q.append();
            q.setField("ddh", "2401001");
            q.setField("ys", colour);
            // 1.25 has an exact binary form, so the float column can return it unchanged.
            q.setField("dh", 1.25);
            q.post();
        }

        db::Query r(conn());
        r.setSql("select id, ys, dh from " + table + " order by id");
        r.open();
        // An ASSERT ends the test here on a wrong count, before the loop reads rows that are not
        // there.
        ASSERT_EQ(r.recordCount(), 3);
        for (int i = 0; i < 3; ++i, r.next()) {
            EXPECT_EQ(r.field("id").asInt(), i + 1);  // numbered by the database, from 1
            EXPECT_EQ(r.field("ys").asString(), colours[i]);
            EXPECT_DOUBLE_EQ(r.field("dh").asDouble(), 1.25);
        }

        // Recreating drops the rows: the screens rely on an empty table.
        RecreateScratchTable(q, ws, "jhscs", kPlanColumns, " [id] ASC   ");
        EXPECT_EQ(rowCount(ws), 0);
    }
}

TEST_P(ScratchTableTest, WorkstationsDoNotShareATable) {
    db::Query q(conn());
    RecreateScratchTable(q, "PC-01", "jhscs", kPlanColumns, " [id] ASC   ");
    RecreateScratchTable(q, "PC-02", "jhscs", kPlanColumns, " [id] ASC   ");
    // The brackets are needed because of the hyphen in the name. Only the table of PC-01 gets a
    // row, so a shared table would show up as a count of 1 for PC-02.
    conn().exec("insert into [tmp_PC-01_jhscs] (ddh) values ('1')");
    EXPECT_EQ(rowCount("PC-01"), 1);
    EXPECT_EQ(rowCount("PC-02"), 0);
}

// Supplies the backends as parameters for the TEST_P cases above.
KORVELL_ON_EACH_BACKEND(ScratchTableTest);

}  // namespace
}  // namespace korvell::state
