// The dialect layer: statements of the server dialect as the screens write them, turned into
// SQLite and PostgreSQL statements. Rewrites are checked as text where the form matters, and
// by running the translations on real databases (raw sqlite3 / libpq, so nothing else of the
// data layer is involved) where the result matters.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/error.h"
#include "support/test_db.h"

namespace korvell::db {
namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Keeps only the statements; the recorded spellings and the schema flag of the translation are
// tested separately below.
std::vector<std::string> sqliteOf(std::string_view sql) {
    return translateSql(sql, Backend::SQLite).statements;
}
std::vector<std::string> pgOf(std::string_view sql) {
    return translateSql(sql, Backend::PostgreSQL).statements;
}

// ---------------------------------------------------------------------------------------
// Rewrites as text

struct RewriteCase {
    // Names the case in failure messages and has no influence on the translation.
    const char* what;
    const char* sql;
    // One entry for each native statement, in the order they are to run. PostgreSQL may need more
    // entries than SQLite for the same text, as when a column comment follows a CREATE TABLE.
    std::vector<std::string> sqlite;
    std::vector<std::string> pg;
};

// GoogleTest finds this function through the argument's namespace and prints the case by its label
// instead of dumping the bytes of the struct.
void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.what;
}

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

// Whole vectors are compared, so the number of statements, their order and their exact spacing all
// count. A harmless change of blanks in the translator's output fails here too.
TEST_P(Rewrite, GivesTheNativeStatements) {
    const RewriteCase& c = GetParam();
    EXPECT_EQ(sqliteOf(c.sql), c.sqlite) << c.what;
    EXPECT_EQ(pgOf(c.sql), c.pg) << c.what;
}

const RewriteCase kRewrites[] = {
    {"names: brackets, dbo prefixes, folding on PostgreSQL, Chinese names without delimiters",
     "SELECT *  FROM [dbo].[V_yhqx]  where yhid=N'admin' and dbo.boms.id=订单号",
     {R"(SELECT * FROM "V_yhqx" where "yhid" = 'admin' and "boms"."id" = "订单号")"},
     {R"(SELECT * FROM "v_yhqx" where "yhid" = 'admin' and "boms"."id" = "订单号")"}},
    {"text + and LEFT/RIGHT inside one another",
     "select max(right(djh,3)) as djh from xsdd where LEFT(RIGHT(djh,9),6) ='202403'",
     {R"(select max(kv_right("djh", 3)) as "djh" from "xsdd" where kv_left(kv_right("djh", 9), 6) = '202403')"},
     {R"(select max(right(CAST("djh" AS text), 3)) as "djh" from "xsdd" where left(CAST(right(CAST("djh" AS text), 9) AS text), 6) = '202403')"}},
    {"a + chain with -, * and parentheses keeps its precedence",
     "select a+b*2-c+(d+e)/2 as x, -f + g from t",
     {R"(select kv_add(kv_add("a", "b" * 2) - "c", (kv_add("d", "e")) / 2) as "x", kv_add(- "f", "g") from "t")"},
     {R"(select "a" + "b" * 2 - "c" + ("d" + "e") / 2 as "x", - "f" + "g" from "t")"}},
    {"a + chain stops at comparisons, AND, CASE words and LIKE",
     "select * from t where a+'x'=b+'y' and c like '%'+d+'%' and (case when e+1>2 then f+g else h "
     "end)=1",
     {R"(select * from "t" where kv_add("a", 'x') = kv_add("b", 'y') and "c" like kv_add(kv_add('%', "d"), '%') and (case when kv_add("e", 1) > 2 then kv_add("f", "g") else "h" end) = 1)"},
     {R"(select * from "t" where "a" + 'x' = "b" + 'y' and "c" ILIKE '%' + "d" + '%' ESCAPE '' and (case when "e" + 1 > 2 then "f" + "g" else "h" end) = 1)"}},
    {"CAST and CONVERT",
     "SELECT CAST(sl AS varchar)+'/', CAST(x AS int), CAST(y AS decimal(10,2)), "
     "CONVERT(varchar(10), rq, 120) from t",
     {R"(SELECT kv_add(kv_str("sl"), '/'), CAST("x" AS INTEGER), round(CAST("y" AS REAL), 2), substr(kv_str("rq"), 1, 10) from "t")"},
     {R"(SELECT CAST("sl" AS text) + '/', CAST("x" AS integer), CAST("y" AS numeric(10,2)), substr(CAST("rq" AS text), 1, 10) from "t")"}},
    {"other functions of the server dialect",
     "select LEN(a), ISNULL(b,0), GETDATE(), SUBSTRING(c,2,3), CHARINDEX('/',d), YEAR(rq) from t",
     {R"(select length(rtrim("a", ' ')), COALESCE("b", 0), datetime('now', 'localtime'), substr("c", 2, 3), instr("d", '/'), CAST(strftime('%Y', "rq") AS INTEGER) from "t")"},
     {R"(select length(rtrim(CAST("a" AS text))), COALESCE("b", 0), LOCALTIMESTAMP(0), substr(CAST("c" AS text), 2, 3), strpos(CAST("d" AS text), '/'), CAST(EXTRACT(YEAR FROM CAST("rq" AS timestamp)) AS integer) from "t")"}},
    {"TOP becomes LIMIT at the end of its SELECT",
     "select top 1 * from t where id in (select top (2) id from u order by id) order by id desc",
     {R"(select * from "t" where "id" in (select "id" from "u" order by "id" LIMIT 2) order by "id" desc LIMIT 1)"},
     {R"(select * from "t" where "id" in (select "id" from "u" order by "id" LIMIT 2) order by "id" desc LIMIT 1)"}},
    {"a number glued to * and a Chinese alias",
     "select *,单耗*12 as 数量 from V_ddbommx where 订单号='X'",
     {R"(select *, "单耗" * 12 as "数量" from "V_ddbommx" where "订单号" = 'X')"},
     {R"(select *, "单耗" * 12 as "数量" from "v_ddbommx" where "订单号" = 'X')"}},
    {"literals pass unchanged, quotes inside identifiers are doubled",
     "insert into [a\"b]([c]]d]) values (N'it''s; drop table yhb; --\\')",
     {R"(insert into "a""b" ("c]d") values ('it''s; drop table yhb; --\'))"},
     {R"(insert into "a""b" ("c]d") values ('it''s; drop table yhb; --\'))"}},
    {"the drop batch, on two lines",
     " IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[tmp_PC-01_ewb]') "
     "AND type in (N'U'))\n DROP TABLE [dbo].[tmp_PC-01_ewb]",
     {R"(DROP TABLE IF EXISTS "tmp_PC-01_ewb")"},
     {R"(DROP TABLE IF EXISTS "tmp_pc-01_ewb")"}},
    {"the drop batch testing with OBJECT_ID ... IS NOT NULL",
     "IF OBJECT_ID('dbo.tmp_x', 'U') IS NOT NULL DROP TABLE dbo.tmp_x",
     {R"(DROP TABLE IF EXISTS "tmp_x")"},
     {R"(DROP TABLE IF EXISTS "tmp_x")"}},
    {"CREATE TABLE with IDENTITY, the key constraint and storage options",
     " CREATE TABLE [dbo].[tmp_PC-01_ewb]( \n [id] [int] IDENTITY(1,1) NOT NULL, \n"
     " [Navy] [varchar](50) NULL, [sl] [float] NULL, [rq] [datetime] NULL, [f] [bit] NULL,\n"
     " CONSTRAINT [PK_tmp_PC-01_ewb] PRIMARY KEY CLUSTERED  \n (  \n [id] ASC   \n"
     " )WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = OFF, "
     "ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY] \n ) ON [PRIMARY]",
     {R"(CREATE TABLE "tmp_PC-01_ewb" ("id" INTEGER NOT NULL CONSTRAINT "PK_tmp_PC-01_ewb" PRIMARY KEY AUTOINCREMENT, "Navy" TEXT NULL, "sl" REAL NULL, "rq" TEXT NULL, "f" INTEGER NULL))"},
     {R"(CREATE TEMP TABLE "tmp_pc-01_ewb" ("id" integer GENERATED BY DEFAULT AS IDENTITY NOT NULL, "navy" text NULL, "sl" double precision NULL, "rq" timestamp(0) NULL, "f" smallint NULL, CONSTRAINT "pk_tmp_pc-01_ewb" PRIMARY KEY ("id")))",
      R"(COMMENT ON COLUMN "tmp_pc-01_ewb"."navy" IS 'Navy')"}},
    {"ALTER TABLE ADD of several columns, without delimiters and with a hyphenated table",
     "alter table tmp_PC-01_ewb add 合计 float, [Navy Blue] [float] NULL",
     {R"(ALTER TABLE "tmp_PC-01_ewb" ADD COLUMN "合计" REAL)",
      R"(ALTER TABLE "tmp_PC-01_ewb" ADD COLUMN "Navy Blue" REAL NULL)"},
     {R"(ALTER TABLE "tmp_pc-01_ewb" ADD COLUMN "合计" double precision)",
      R"(ALTER TABLE "tmp_pc-01_ewb" ADD COLUMN "navy blue" double precision NULL)",
      R"(COMMENT ON COLUMN "tmp_pc-01_ewb"."navy blue" IS 'Navy Blue')"}},
    {"UPDATE ... SET t.c = x.c FROM x",
     "update tmp_PC-01_jhscs set tmp_PC-01_jhscs.ddsl = xsdds.sl from xsdds where "
     "tmp_PC-01_jhscs.ddh = xsdds.djh",
     {R"(update "tmp_PC-01_jhscs" set "ddsl" = "xsdds"."sl" from "xsdds" WHERE "tmp_PC-01_jhscs"."ddh" = "xsdds"."djh")"},
     {R"(update "tmp_pc-01_jhscs" set "ddsl" = "xsdds"."sl" from "xsdds" WHERE "tmp_pc-01_jhscs"."ddh" = "xsdds"."djh")"}},
    {"UPDATE t ... FROM t INNER JOIN x ON ...: the target is not joined twice",
     "update bom set bom.lc=x.lc, zt=1 from bom inner join x on bom.ddh=x.ddh where x.f=1",
     {R"(update "bom" set "lc" = "x"."lc", "zt" = 1 from "x" WHERE ("bom"."ddh" = "x"."ddh") AND ("x"."f" = 1))"},
     {R"(update "bom" set "lc" = "x"."lc", "zt" = 1 from "x" WHERE ("bom"."ddh" = "x"."ddh") AND ("x"."f" = 1))"}},
    {"UPDATE alias ... FROM t alias JOIN x",
     "update b set b.lc=x.lc from x join bom b on b.ddh=x.ddh",
     {R"(update "bom" AS "b" set "lc" = "x"."lc" from "x" WHERE "b"."ddh" = "x"."ddh")"},
     {R"(update "bom" AS "b" set "lc" = "x"."lc" from "x" WHERE "b"."ddh" = "x"."ddh")"}},
    {"INSERT ... (SELECT ...) loses the parentheses around its source",
     "insert into yhqx(yhid,qxid,sfqx)(SELECT CAST('u1' AS varchar) AS yhid,qxid,0 as sfyq "
     "from yhqx where yhid='admin' and qxid not like '0%')",
     {R"(insert into "yhqx" ("yhid", "qxid", "sfqx") SELECT kv_str('u1') AS "yhid", "qxid", 0 as "sfyq" from "yhqx" where "yhid" = 'admin' and "qxid" not like '0%')"},
     {R"(insert into "yhqx" ("yhid", "qxid", "sfqx") SELECT CAST('u1' AS text) AS "yhid", "qxid", 0 as "sfyq" from "yhqx" where "yhid" = 'admin' and "qxid" not ILIKE '0%' ESCAPE '')"}},
    {"a batch of statements without separators",
     "delete from xsdd where djh='1'\ndelete from xsdds where djh='1'; select 1",
     {R"(delete from "xsdd" where "djh" = '1')", R"(delete from "xsdds" where "djh" = '1')",
      "select 1"},
     {R"(delete from "xsdd" where "djh" = '1')", R"(delete from "xsdds" where "djh" = '1')",
      "select 1"}},
    {"statements that continue across a SELECT stay whole",
     "insert into t(a) select a from u union all select a from v "
     "create view V_x as select a from t",
     {R"(insert into "t" ("a") select "a" from "u" union all select "a" from "v")",
      R"(create view "V_x" as select "a" from "t")"},
     {R"(insert into "t" ("a") select "a" from "u" union all select "a" from "v")",
      R"(create view "v_x" as select "a" from "t")"}},
    {"comments and != go",
     "select a /* note /* nested */ */ from t -- trailing\nwhere b != 1",
     {R"(select "a" from "t" where "b" <> 1)"},
     {R"(select "a" from "t" where "b" <> 1)"}},
};

// Each row of kRewrites becomes a test of its own, numbered by its position, so a row inserted in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Dialect, Rewrite, ::testing::ValuesIn(kRewrites));

// The map leads from the stored, folded name to the spelling in the statement, so that a result
// column can be shown as it was written.
TEST(DialectTranslation, RecordsCreatedSpellingsOnPostgresOnly) {
    Translation pg =
        translateSql("select Navy, [Navy Blue], 合计, navy2 from T", Backend::PostgreSQL);
    EXPECT_EQ(pg.spellings.at("navy"), "Navy");
    EXPECT_EQ(pg.spellings.at("navy blue"), "Navy Blue");
    // Chinese characters have no letter case, so folding changes nothing and no entry is needed.
    EXPECT_FALSE(pg.spellings.contains("合计"));
    EXPECT_FALSE(pg.spellings.contains("navy2"));  // spelled as stored already
    // The first spelling written wins.
    EXPECT_EQ(translateSql("select ID, Id from t", Backend::PostgreSQL).spellings.at("id"), "ID");
    // Nothing is folded for SQLite, so there is no spelling to bring back.
    EXPECT_TRUE(translateSql("select Navy from T", Backend::SQLite).spellings.empty());
}

// The flag covers the whole text, not just its first statement.
TEST(DialectTranslation, MarksSchemaChanges) {
    for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
        EXPECT_TRUE(translateSql("create table t(a int)", b).changesSchema);
        EXPECT_TRUE(translateSql("alter table t add b float", b).changesSchema);
        EXPECT_TRUE(translateSql("drop table t", b).changesSchema);
        // The schema change comes second and without a separator, so the text has to be split
        // correctly for the flag to be set.
        EXPECT_TRUE(translateSql("select 1 drop view v", b).changesSchema);
        // Two statements that only touch rows leave the flag unset.
        EXPECT_FALSE(translateSql("update t set a=1 select * from t", b).changesSchema);
    }
}

TEST(DialectTranslation, RejectsUnterminatedTexts) {
    // In N'it''s the doubled quote is content, so the literal is still open at the end of the
    // text. The last two cases leave a comment and a parenthesis open.
    for (const char* sql : {"select 'abc", "select [abc from t", "select \"abc from t",
                            "select N'it''s", "select 1 /* open", "select (1"}) {
        EXPECT_THROW(translateSql(sql, Backend::SQLite), DbError) << sql;
        EXPECT_THROW(translateSql(sql, Backend::PostgreSQL), DbError) << sql;
    }
}

TEST(DialectTranslation, RejectsAnIfItCannotHonour) {
    // Dropping another table than the one tested would drop it unconditionally.
    EXPECT_THROW(translateSql("IF EXISTS (SELECT * FROM sys.objects WHERE object_id = "
                              "OBJECT_ID(N'[dbo].[a]')) DROP TABLE [dbo].[b]",
                              Backend::SQLite),
                 DbError);
    // This condition looks at rows, not at the existence of a table, and it guards a delete, so
    // DROP TABLE IF EXISTS cannot stand in for it. Running the delete without its condition would
    // be wrong, hence the error.
    EXPECT_THROW(translateSql("IF EXISTS (select * from t) delete from t", Backend::SQLite),
                 DbError);
}

// ---------------------------------------------------------------------------------------
// Single-source statements, for writing rows back

TEST(DialectSingleSource, ReadsItemsTableAndAlias) {
    // The select list mixes the ways to name an output: AS, a bare alias, a qualified column
    // without alias, and an expression. The table name contains a hyphen and carries an owner
    // prefix, which is dropped.
    auto s = parseSingleSource(
        "SELECT  [dylx] as 对应类型,clbm 材料编码, t.[mf], sl*2 AS 双倍, ddh,id  FROM "
        "[dbo].[tmp_PC-01_boms] t "
        "where id > 1 order by id");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->table, "tmp_PC-01_boms");
    EXPECT_EQ(s->alias, "t");
    // Asserted rather than expected, because the indexes below would otherwise reach past the end.
    ASSERT_EQ(s->items.size(), 6u);
    const SelectItem& dylx = s->items[0];
    EXPECT_EQ(dylx.kind, SelectItem::Kind::Column);
    EXPECT_EQ(dylx.column, "dylx");
    EXPECT_EQ(dylx.outputName, "对应类型");
    EXPECT_EQ(s->items[1].column, "clbm");
    EXPECT_EQ(s->items[1].outputName, "材料编码");
    // The qualifier t. and the brackets are gone, and without an alias the column's own name
    // serves as the output name.
    EXPECT_EQ(s->items[2].column, "mf");
    EXPECT_EQ(s->items[2].outputName, "mf");
    // sl*2 has no single column behind it, so it is marked as an expression although it reads only
    // sl.
    EXPECT_EQ(s->items[3].kind, SelectItem::Kind::Expression);
    EXPECT_EQ(s->items[3].outputName, "双倍");
    EXPECT_EQ(s->items[5].outputName, "id");

    // Set by the ORDER BY at the end of the statement; the next statement has none.
    EXPECT_TRUE(s->ordered);
    auto star = parseSingleSource("select x.*, yhxm AS [用户 姓名] from yhb as x");
    ASSERT_TRUE(star);
    EXPECT_FALSE(star->ordered);
    EXPECT_EQ(star->alias, "x");
    // x.* counts as a star just as a plain * does, and it may stand beside named columns.
    EXPECT_EQ(star->items[0].kind, SelectItem::Kind::Star);
    EXPECT_EQ(star->items[1].outputName, "用户 姓名");
    // The hyphenated name is taken as one name even without brackets, not as a subtraction.
    EXPECT_EQ(parseSingleSource("select * from tmp_PC-01_ewb")->table, "tmp_PC-01_ewb");
}

TEST(DialectSingleSource, RefusesWhatCannotBeWrittenBack) {
    // The reasons differ: several tables, merged or aggregated rows, a limited or combined result,
    // a derived table, a statement that is no SELECT, a second statement, or no table at all. The
    // answer is an empty result, not an exception.
    for (const char* sql : {
             "select * from a join b on a.id = b.id",
             "select * from a, b",
             "select distinct a from t",
             "select top 5 * from t",
             "select a, count(*) from t group by a",
             "select sum(sl) as sl from xsdds where djh='1'",
             "select * from t having 1=1",
             "select * from t union select * from u",
             "select * from (select * from t) x",
             "update t set a = 1",
             "select * from t select * from u",
             "select 1",
         })
        EXPECT_FALSE(parseSingleSource(sql)) << sql;
    // A sub-select in the condition still reads one table.
    EXPECT_TRUE(parseSingleSource("select * from t where id in (select id from u)"));
}

TEST(DialectSingleSource, AddsAColumnToTheOuterSelectList) {
    // The new column goes in front of the outer FROM. The FROM inside the parenthesised sub-select
    // comes earlier in the text and must be passed over, as must the one in the condition.
    EXPECT_EQ(addSelectColumn("select a, (select max(x) from u) m from t where b in (select b "
                              "from v)",
                              "t.[id]", "kv_rowkey"),
              "select a, (select max(x) from u) m , t.[id] AS kv_rowkey from t where b in (select "
              "b from v)");
    const std::string added = addSelectColumn("SELECT * FROM yhb", "[id]", "k");
    EXPECT_EQ(added, "SELECT * , [id] AS k FROM yhb");
    // The extended text is still in the server dialect, so it can be parsed again, and the added
    // column shows up as the last item with its alias.
    auto s = parseSingleSource(added);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->items.back().column, "id");
    EXPECT_EQ(s->items.back().outputName, "k");
}

// ---------------------------------------------------------------------------------------
// Running translations

// One database of either backend, reached without the rest of the data layer.
class RawDb {
  public:
    // Virtual because the fixture owns its database through a pointer to this base class.
    virtual ~RawDb() = default;
    virtual Backend backend() const = 0;
    // Sends one statement that is already in the backend's own dialect, without translating it.
    // Both implementations refill columnNames, give NULL as nullopt and raise DbError on failure.
    virtual Rows native(const std::string& sql) = 0;

    // Runs a text of the server dialect; the rows of its last statement that has any.
    Rows run(std::string_view sql) {
        // Kept after the call so that a test can look at the spellings of the text it has just
        // run.
        last = translateSql(sql, backend());
        Rows rows;
        for (const std::string& s : last.statements) {
            Rows r = native(s);
            // A result with rows replaces the one before it, while an empty result is taken only
            // as long as nothing has been found. For an insert, a select of two rows and then an
            // update, the two rows are returned.
            if (!r.empty() || rows.empty()) rows = std::move(r);
        }
        return rows;
    }
    // The first value of the first row. A missing row raises an error, so nullopt from here means
    // a NULL in the database and nothing else.
    std::optional<std::string> one(std::string_view sql) {
        Rows r = run(sql);
        if (r.empty() || r[0].empty()) throw DbError("no row for: " + std::string(sql));
        return r[0][0];
    }
    std::vector<std::string> columnNames;  // of the last native statement
    Translation last;
};

class SqliteDb : public RawDb {
  public:
    // Each instance opens its own in-memory database, so tests share no tables. The functions are
    // registered before any translated statement runs, since SQLite itself has no kv_add, kv_left,
    // kv_right or kv_str.
    SqliteDb() {
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw DbError("cannot open SQLite");
        registerSqliteFunctions(db_);
    }
    ~SqliteDb() override { sqlite3_close(db_); }
    Backend backend() const override { return Backend::SQLite; }
    Rows native(const std::string& sql) override {
        sqlite3_stmt* st = nullptr;
        // Prepare compiles only the first statement of a text, which suits a translation that is
        // already split. On an error st stays null, so there is nothing to finalize before the
        // throw.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw DbError(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        Rows rows;
        const int n = sqlite3_column_count(st);
        columnNames.clear();
        for (int c = 0; c < n; ++c) columnNames.emplace_back(sqlite3_column_name(st, c));
        int rc;
        // The loop ends on completion as well as on failure, so rc has to be examined afterwards.
        // An insert or update finishes at the first step without giving a row.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < n; ++c) {
                // SQLite converts numbers to text here and gives a null pointer for NULL, which
                // keeps NULL apart from an empty text.
                const unsigned char* v = sqlite3_column_text(st, c);
                if (v)
                    row.emplace_back(reinterpret_cast<const char*>(v));
                else
                    row.emplace_back(std::nullopt);
            }
        }
        // The message belongs to the connection and can be overwritten by later calls, so it is
        // copied before the statement is finalized. Finalizing comes before the throw so that the
        // statement is released on failure too.
        std::string err = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw DbError(err + " in: " + sql);
        return rows;
    }
    // The storage class of the one value a statement gives.
    std::string typeOf(std::string_view expr) {
        // The translation's leading "select " is 7 characters long and is cut off, and the rest is
        // wrapped: 1+2 becomes select typeof(kv_add(1, 2)). The text goes through native, so last
        // is left as it was.
        Rows r = native(
            "select typeof(" +
            translateSql("select " + std::string(expr), Backend::SQLite).statements[0].substr(7) +
            ")");
        return *r[0][0];
    }

  private:
    sqlite3* db_ = nullptr;
};

class PgDb : public RawDb {
  public:
    // Works in a schema of its own on an existing database, so tables from other schemas are
    // neither seen nor changed by unqualified names.
    explicit PgDb(const char* conninfo) {
        conn_ = PQconnectdb(conninfo);
        if (PQstatus(conn_) != CONNECTION_OK) throw DbError(PQerrorMessage(conn_));
        // Drops the notices PostgreSQL sends, for instance when DROP ... IF EXISTS finds nothing
        // to drop, so they do not clutter the test output.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // The process id keeps test processes on one machine apart. An id can come round again, so
        // a schema left over from an earlier run is dropped first.
        schema_ = "kvd_" + std::to_string(::getpid());
        native("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        native("CREATE SCHEMA " + schema_);
        // Has to come before the support statements and the tests' tables, so that names without a
        // schema are created and found here.
        native("SET search_path TO " + schema_);
        // Twice: schema creation runs them every time.
        for (int i = 0; i < 2; ++i)
            for (const std::string& s : supportStatements(Backend::PostgreSQL)) native(s);
    }
    ~PgDb() override {
        // Calls the library directly instead of native, because native throws on an error and a
        // destructor must not. CASCADE takes the tables and support functions along with the
        // schema.
        PQclear(PQexec(conn_, ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE").c_str()));
        PQfinish(conn_);
    }
    Backend backend() const override { return Backend::PostgreSQL; }
    Rows native(const std::string& sql) override {
        // The extended protocol, as the backend uses it: one statement per call.
        PGresult* r = PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        // Commands without a result end in COMMAND_OK and queries in TUPLES_OK, even when a query
        // finds no rows; any other status is treated as a failure.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            // The message is owned by the result, so it is copied before PQclear releases it.
            std::string msg = PQresultErrorMessage(r);
            PQclear(r);
            throw DbError(msg + " in: " + sql);
        }
        Rows rows;
        columnNames.clear();
        for (int c = 0; c < PQnfields(r); ++c) columnNames.emplace_back(PQfname(r, c));
        for (int i = 0; i < PQntuples(r); ++i) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < PQnfields(r); ++c) {
                // PQgetvalue gives an empty string for NULL as well, so NULL has to be asked for
                // separately.
                if (PQgetisnull(r, i, c))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(PQgetvalue(r, i, c));
            }
        }
        PQclear(r);
        return rows;
    }

  private:
    PGconn* conn_ = nullptr;
    std::string schema_;
};

// Floats are compared as numbers because the backends write them differently: a float of 7 reads
// 7.0 from SQLite and 7 from PostgreSQL.
double number(const std::optional<std::string>& v) {
    if (!v) throw DbError("NULL where a number was expected");
    return std::stod(*v);
}

class DialectRun : public ::testing::TestWithParam<Backend> {
  protected:
    // Runs for each test, so each one starts with an empty database of the backend given as its
    // parameter. The PostgreSQL connection string comes from the environment.
    void SetUp() override {
        if (GetParam() == Backend::SQLite)
            db_ = std::make_unique<SqliteDb>();
        else
            db_ = std::make_unique<PgDb>(std::getenv("KORVELL_TEST_PG"));
    }
    RawDb& db() { return *db_; }
    std::unique_ptr<RawDb> db_;
};

// The first row has n=2, x=1.5 and t='7', the second n=3, x=2 and NULL in flmc and t. The same +
// has to join or add according to its operands, which the translator cannot tell from the column
// names.
TEST_P(DialectRun, PlusJoinsTextsAndAddsNumbers) {
    db().run(
        "CREATE TABLE [dbo].[chfl]( [flbm] [varchar](50) NULL, [flmc] [nvarchar](50) NULL, "
        "[n] [int] NULL, [x] [float] NULL, [t] [varchar](10) NULL)");
    db().run("insert into chfl(flbm,flmc,n,x,t) values ('01','面料',2,1.5,'7')");
    db().run("insert into chfl(flbm,flmc,n,x,t) values ('0101',NULL,3,2,NULL)");
    Rows r = db().run(
        "SELECT flbm,flbm+'/'+flmc as flmc, n+n as nn, x+n as xn, n+1-2+3 as arith, "
        "CAST(n AS varchar)+'/' as ns, 'a'+'b' as lit, '1'+'2' as digits "
        "FROM chfl order by flbm");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][1], "01/面料");
    EXPECT_EQ(r[1][1], std::nullopt);  // a NULL operand makes the whole text NULL
    EXPECT_EQ(r[0][2], "4");           // integers stay integers
    EXPECT_DOUBLE_EQ(number(r[0][3]), 3.5);
    // Worked from the left: 2+1-2+3 is 4.
    EXPECT_EQ(r[0][4], "4");
    EXPECT_EQ(r[0][5], "2/");
    EXPECT_EQ(r[0][6], "ab");
    // Both operands are texts, so '1'+'2' joins them although they look like numbers.
    EXPECT_EQ(r[0][7], "12");
    // A matrix row total sums float columns.
    db().run("update chfl set x = x+n+x where flbm='0101'");
    // The second row had x=2 and n=3, so x+n+x gives 7.
    EXPECT_DOUBLE_EQ(number(db().one("select x from chfl where flbm='0101'")), 7);
    if (GetParam() == Backend::SQLite) {
        auto& lite = static_cast<SqliteDb&>(db());
        EXPECT_EQ(lite.typeOf("1+2"), "integer");
        EXPECT_EQ(lite.typeOf("1+2.5"), "real");
        // A text operand of an addition with a number is converted, as the server does.
        EXPECT_EQ(*db().one("select t+1 from chfl where flbm='01'"), "8");
        // SQLite alone would read 面料 as 0 and answer 1; kv_add must refuse a text that is no
        // number.
        EXPECT_THROW(db().run("select flmc+1 from chfl where flbm='01'"), DbError);
    }
}

TEST_P(DialectRun, LeftRightAndLenCountCharacters) {
    db().run("create table s(v nvarchar(20))");
    // Five characters but eleven bytes in UTF-8, so counting bytes would cut a character in two or
    // give a wrong length.
    db().run("insert into s(v) values (N'订单号AB')");
    Rows r = db().run(
        "select LEFT(v,2), RIGHT(v,3), RIGHT(v,0), LEFT(v,99), RIGHT(v,99), "
        "LEN(N'合计  '), LEN(v) from s");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "订单");
    EXPECT_EQ(r[0][1], "号AB");
    // A count of 0 gives an empty text, not NULL.
    EXPECT_EQ(r[0][2], "");
    // A count beyond the length gives the whole text and no error.
    EXPECT_EQ(r[0][3], "订单号AB");
    EXPECT_EQ(r[0][4], "订单号AB");
    EXPECT_EQ(r[0][5], "2");  // trailing blanks do not count
    EXPECT_EQ(r[0][6], "5");
    EXPECT_EQ(db().one("select LEFT(NULL, 2)"), std::nullopt);
}

TEST_P(DialectRun, NextOrderSerialOfTheMonth) {
    db().run("create table xsdd(djh varchar(20))");
    // In KZD202403001 the last nine characters are 202403001, of which the first six are year and
    // month and the last three the serial. Only the first two numbers belong to 202403; the others
    // differ in month or year.
    for (const char* djh : {"KZD202403001", "KZD202403005", "KZD202402009", "KZD202503007"})
        db().run(std::string("insert into xsdd(djh) values ('") + djh + "')");
    // The maximum is taken over texts, which works because the serials are padded to three digits.
    EXPECT_EQ(db().one("select max(right(djh,3)) as djh from xsdd where LEFT(RIGHT(djh,9),6) "
                       "='202403'"),
              "005");
    // max over no rows still gives one row holding NULL, so one() returns nullopt here and does
    // not throw.
    EXPECT_EQ(db().one("select max(right(djh,3)) as djh from xsdd where LEFT(RIGHT(djh,9),6) "
                       "='202404'"),
              std::nullopt);
}

TEST_P(DialectRun, CastOfWholeFloatsToTextHasNoFraction) {
    db().run("create table f(x float)");
    db().run("insert into f(x) values (2.0)");
    db().run("insert into f(x) values (2.5)");
    db().run("insert into f(x) values (-0.1)");
    // Sorted by the float itself, not by its text. A plain SQLite cast would write 2.0 for the
    // middle row, which is why the translation uses kv_str.
    Rows r = db().run("select CAST(x AS varchar(20)) from f order by x");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0], "-0.1");
    EXPECT_EQ(r[1][0], "2");
    EXPECT_EQ(r[2][0], "2.5");
}

// The numbering belongs to tmpid, the last column, while id is an ordinary nullable integer. Navy
// is there for its capital letter, which PostgreSQL folds.
const char* const kCreateBoms =
    " CREATE TABLE [dbo].[tmp_PC-01_boms](   \n"
    " [id] [int] NULL,   \n"
    " [ddh] [varchar](50) NULL,  \n"
    " [sl] [float] NULL,  \n"
    " [Navy] [float] NULL,  \n"
    " [tmpid] [int] IDENTITY(1,1) NOT NULL,  \n"
    " CONSTRAINT [PK_tmp_PC-01_boms] PRIMARY KEY CLUSTERED   \n"
    " ( \n"
    " [tmpid] ASC   \n"
    " )WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = OFF, "
    "ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY] \n"
    " ) ON [PRIMARY] ";
// Spread over two lines with leading blanks, as a screen sends it; both the test and the drop name
// the same table, which the translator insists on.
const char* const kDropBoms =
    " IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = "
    "OBJECT_ID(N'[dbo].[tmp_PC-01_boms]') AND type in (N'U')) \n"
    " DROP TABLE [dbo].[tmp_PC-01_boms] ";

TEST_P(DialectRun, ScratchTableIsDroppedAndCreatedAgainAndNumbersItsRows) {
    // Dropping a table that is missing must pass without an error, since the screens send this
    // batch before each creation.
    db().run(kDropBoms);  // not there yet
    db().run(kCreateBoms);
    for (const char* ddh : {"A", "B", "C"})
        db().run(std::string("insert into [tmp_PC-01_boms](ddh, sl) values ('") + ddh + "', 1)");
    Rows r = db().run("select tmpid, ddh from tmp_PC-01_boms order by tmpid");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0], "1");
    EXPECT_EQ(r[2][0], "3");
    EXPECT_EQ(r[2][1], "C");
    // Numbers are not reused after the last row goes.
    db().run("delete from tmp_PC-01_boms where tmpid=3");
    db().run("insert into tmp_PC-01_boms(ddh) values ('D')");
    // The rows were numbered 1 to 3, and the new one gets 4 although 3 has been deleted. On SQLite
    // this needs AUTOINCREMENT; a plain integer key would hand out 3 again.
    EXPECT_EQ(db().one("select max(tmpid) from tmp_PC-01_boms"), "4");
    // Drop and create go in one text with only a line break between them, so the splitter must
    // find the boundary. The count of 0 shows that the table is a new one.
    db().run(std::string(kDropBoms) + "\n" + kCreateBoms);
    EXPECT_EQ(db().one("select count(*) from tmp_PC-01_boms"), "0");
}

TEST_P(DialectRun, MatrixColumnsAddedByName) {
    db().run(kCreateBoms);
    // One ALTER with two columns becomes two statements, because SQLite adds a single column at a
    // time.
    db().run("alter table tmp_PC-01_boms add [Navy Blue] float, 合计 float");
    db().run("insert into tmp_PC-01_boms(ddh, Navy, [Navy Blue]) values ('r1', 1, 2)");
    db().run("update tmp_PC-01_boms set 合计 = [Navy]+[Navy Blue]");
    EXPECT_DOUBLE_EQ(number(db().one("select 合计 from tmp_PC-01_boms")), 3);
    // Run only for its column names; the row itself is not examined.
    db().run("select * from tmp_PC-01_boms");
    const std::vector<std::string> names = db().columnNames;
    if (GetParam() == Backend::SQLite) {
        EXPECT_EQ(names, (std::vector<std::string>{"id", "ddh", "sl", "Navy", "tmpid", "Navy Blue",
                                                   "合计"}));
    } else {
        // Stored folded; the created spelling is each column's comment.
        EXPECT_EQ(names, (std::vector<std::string>{"id", "ddh", "sl", "navy", "tmpid", "navy blue",
                                                   "合计"}));
        // Sent untranslated, since it reads PostgreSQL's own catalog. The table name is quoted in
        // its folded form, and attnum > 0 leaves out the system columns.
        Rows c = db().native(
            "select a.attname, col_description(a.attrelid, a.attnum) from pg_attribute a "
            "where a.attrelid = '\"tmp_pc-01_boms\"'::regclass and a.attnum > 0 order by "
            "a.attnum");
        ASSERT_EQ(c.size(), 7u);
        EXPECT_EQ(c[3][1], "Navy");
        EXPECT_EQ(c[5][1], "Navy Blue");
        // 合计 is the same folded or not, so it was created without a comment.
        EXPECT_EQ(c[6][1], std::nullopt);
    }
}

TEST_P(DialectRun, UpdateFromAnotherTable) {
    db().run("create table xsdds(djh varchar(20), hbt varchar(20), lbt varchar(20), sl float)");
    db().run("insert into xsdds(djh,hbt,lbt,sl) values ('K1','红','S',10)");
    db().run("insert into xsdds(djh,hbt,lbt,sl) values ('K1','红','M',20)");
    db().run(
        " CREATE TABLE [dbo].[tmp_PC-01_jhscs]( [id] [int] IDENTITY(1,1) NOT NULL, "
        "[ddh] [varchar](50) NULL, [ys] [varchar](200) NULL, [cm] [varchar](200) NULL, "
        "[dh] [float] NULL, [ddsl] [float] NULL, [sl] [float] NULL, "
        "CONSTRAINT [PK_tmp_PC-01_jhscs] PRIMARY KEY CLUSTERED ( [id] ASC ) ) ON [PRIMARY]");
    // Sizes S and M have a cell in the order matrix and L has none, so one row stays without a
    // match.
    for (const char* cm : {"S", "M", "L"})
        db().run(std::string("insert into tmp_PC-01_jhscs(ddh,ys,cm,dh) values ('K1','红','") + cm +
                 "',2)");
    db().run(
        "update tmp_PC-01_jhscs set tmp_PC-01_jhscs.ddsl = xsdds.sl from xsdds where "
        "tmp_PC-01_jhscs.ddh = xsdds.djh and tmp_PC-01_jhscs.ys = xsdds.hbt and "
        "tmp_PC-01_jhscs.cm = xsdds.lbt");
    db().run("update tmp_PC-01_jhscs set sl=dh*ddsl*(5+100)/100*(0+100)/100 ");
    Rows r = db().run("select cm, ddsl, sl from tmp_PC-01_jhscs order by id");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_DOUBLE_EQ(number(r[0][1]), 10);
    // Row M: 2 * 20 * 105 / 100 * 100 / 100 is 42.
    EXPECT_DOUBLE_EQ(number(r[1][2]), 42);
    EXPECT_EQ(r[2][1], std::nullopt);  // no matching cell
    // ddsl stayed NULL for L, and a NULL factor makes the whole product NULL.
    EXPECT_EQ(r[2][2], std::nullopt);

    // The target named again in FROM, joined to another table, and through an alias.
    db().run(
        "update tmp_PC-01_jhscs set tmp_PC-01_jhscs.dh = xsdds.sl from tmp_PC-01_jhscs "
        "inner join xsdds on tmp_PC-01_jhscs.cm = xsdds.lbt where xsdds.sl > 15");
    // Only size S has an order quantity of 10, so its ddsl alone is set to 0. The update before
    // this one reached only M, whose quantity of 20 is above 15.
    db().run(
        "update j set j.ddsl = 0 from xsdds x inner join tmp_PC-01_jhscs j on j.cm = x.lbt "
        "where x.sl = 10");
    r = db().run("select dh, ddsl from tmp_PC-01_jhscs order by id");
    EXPECT_DOUBLE_EQ(number(r[0][0]), 2);
    EXPECT_DOUBLE_EQ(number(r[0][1]), 0);
    EXPECT_DOUBLE_EQ(number(r[1][0]), 20);
    EXPECT_DOUBLE_EQ(number(r[1][1]), 20);
    // L has no row in xsdds, so neither join reaches it and its dh is still 2. If the target were
    // joined to itself, rows like this one would change too.
    EXPECT_DOUBLE_EQ(number(r[2][0]), 2);
}

TEST_P(DialectRun, InsertFromAParenthesisedSelect) {
    db().run(
        "create table yhqx(id int IDENTITY(1,1) PRIMARY KEY, yhid varchar(20), "
        "qxid varchar(10), sfqx int)");
    db().run("insert into yhqx(yhid,qxid,sfqx) values ('admin','01',1)");
    db().run("insert into yhqx(yhid,qxid,sfqx) values ('admin','11',1)");
    db().run("insert into yhqx(yhid,qxid,sfqx) values ('admin','12',1)");
    // Reads from the table it inserts into. Columns are matched by position, so the alias sfyq is
    // of no consequence, and right 01 is left out by the pattern 0%.
    db().run(
        "insert into yhqx(yhid,qxid,sfqx)(SELECT CAST('u1' AS varchar) AS yhid,qxid,0 as "
        "sfyq from yhqx where yhid='admin' and qxid not like '0%')");
    Rows r = db().run("select qxid, sfqx from yhqx where yhid='u1' order by qxid");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0], "11");
    EXPECT_EQ(r[1][0], "12");
    // The copied rights start at 0 even though the admin rows hold 1.
    EXPECT_EQ(r[1][1], "0");
}

TEST_P(DialectRun, JoinedInsertOfTheBillOfMaterials) {
    db().run(
        "create table clda(clbm varchar(20), clmc varchar(50), clgg varchar(50), dyms "
        "varchar(20))");
    db().run("create table boms(id int, ddh varchar(20), clbm varchar(20), sl float)");
    db().run("insert into clda(clbm,clmc,clgg,dyms) values ('M1','棉布','150cm','Y1')");
    db().run("insert into boms(id,ddh,clbm,sl) values (7,'K1','M1',1.25)");
    db().run("insert into boms(id,ddh,clbm,sl) values (8,'K1','M9',1)");  // no material row
    db().run(
        " CREATE TABLE [dbo].[tmp_PC-01_bomsdr]( [id] [int] IDENTITY(1,1) NOT NULL, "
        "[ddh] [varchar](50) NULL, [clmc] [varchar](50) NULL, [dyms] [varchar](50) NULL, "
        "[sl] [float] NULL, [bomsid] [int] NULL, CONSTRAINT [PK_tmp_PC-01_bomsdr] PRIMARY "
        "KEY CLUSTERED ( [id] ASC ) ) ON [PRIMARY]");
    // Columns are named with owner and table in front, and both prefixes have to resolve once the
    // owner is removed. The scratch table numbers its own id, so the bill line's id travels in
    // bomsid.
    db().run(
        " insert into tmp_PC-01_bomsdr(ddh,clmc,dyms,sl,bomsid)  SELECT dbo.boms.ddh, "
        "dbo.clda.clmc, dbo.clda.dyms, dbo.boms.sl, dbo.boms.id \n FROM dbo.clda INNER JOIN "
        "\n dbo.boms ON dbo.clda.clbm = dbo.boms.clbm \n WHERE boms.ddh= 'K1'");
    Rows r = db().run("select clmc, bomsid, sl from tmp_PC-01_bomsdr");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], "棉布");
    EXPECT_EQ(r[0][1], "7");
}

TEST_P(DialectRun, LikeIgnoresLetterCaseAndTakesBackslashLiterally) {
    db().run("create table k(v nvarchar(20))");
    for (const char* v : {"xABCx", "abd", "a\\b", "ab", "Ärosa", "ΣΟΦΙΑ", "50%off"})
        db().run(std::string("insert into k(v) values (N'") + v + "')");
    EXPECT_EQ(db().one("select count(*) from k where v like '%abc%'"), "1");
    // abd, a\b and ab start with an a and drop out, which leaves four. Ärosa is among them: letter
    // case is ignored, but an accent is not.
    EXPECT_EQ(db().one("select count(*) from k where v not like 'A%'"), "4");
    // Beyond ASCII as well: letters match whatever their case.
    EXPECT_EQ(db().one("select v from k where v like N'%äro%'"), "Ärosa");
    // The underscore stands for exactly one character, here the capital iota, even though that
    // takes two bytes.
    EXPECT_EQ(db().one("select v from k where v like N'σοφ_α'"), "ΣΟΦΙΑ");
    // The ! makes the second percent sign a literal one, so only a text that contains % matches.
    EXPECT_EQ(db().one("select v from k where v like '%!%%' escape '!'"), "50%off");
    // The pattern is %B_, a B followed by one last character. Only abd fits; xABCx has two
    // characters after its B.
    EXPECT_EQ(db().one("select count(*) from k where v like '%' + 'B' + '_'"), "1");
    // With PostgreSQL's default escape character the pattern would mean ab and find that row
    // instead.
    EXPECT_EQ(db().one("select v from k where v like 'a\\b'"), "a\\b");
}

TEST_P(DialectRun, UnknownNamesAreErrors) {
    db().run("create table k(v varchar(20))");
    db().run("insert into k(v) values ('a')");
    // Not a text that happens to equal the name.
    EXPECT_THROW(db().run("select no_such_column from k"), DbError);
    // The translation puts names in double quotes, and SQLite by default may read an unknown
    // quoted name as a text. The condition would then compare equal texts and return the whole
    // table.
    EXPECT_THROW(db().run("select * from k where no_such_column = 'no_such_column'"), DbError);
}

TEST_P(DialectRun, LongNamesSharingTheirBeginningStayApart) {
    // The stem alone takes 71 bytes, more than the 63 PostgreSQL keeps of a name. Simply cut off,
    // both names would become the same column.
    const std::string stem = "C0125深蓝色混纺麻灰色含羊毛与桑蚕丝的特别定制颜色";
    const std::string a = "[" + stem + "Navy Heather濃紺]", b = "[" + stem + "Navy Melange濃紺杢]";
    db().run("create table m(id int)");
    db().run("alter table m add " + a + " float, " + b + " float");
    db().run("insert into m(id, " + a + ", " + b + ") values (1, 10, 20)");
    // Selected in reverse order with different values, so that a mix-up of the two columns would
    // show.
    Rows r = db().run("select " + b + ", " + a + " from m");
    EXPECT_EQ(number(r[0][0]), 20);
    EXPECT_EQ(number(r[0][1]), 10);
    if (GetParam() == Backend::PostgreSQL) {
        // The stored names come back to their written spelling.
        const std::string stored = storedName(stem + "Navy Melange濃紺杢", Backend::PostgreSQL);
        // The second name was selected first, hence index 0.
        EXPECT_EQ(db().columnNames[0], stored);
        EXPECT_EQ(db().last.spellings.at(stored), stem + "Navy Melange濃紺杢");
    }
}

TEST(DialectNames, StoredNamesFitPostgres) {
    EXPECT_EQ(storedName("Navy Blue", Backend::PostgreSQL), "navy blue");
    EXPECT_EQ(storedName("Navy Blue", Backend::SQLite), "Navy Blue");
    const std::string stem(60, 'x');
    // 60 letters, three bytes for 号 and one for A make 64 bytes, one more than fits, and the two
    // names differ only in that last byte.
    const std::string a = storedName(stem + "号A", Backend::PostgreSQL);
    const std::string b = storedName(stem + "号B", Backend::PostgreSQL);
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 63u);
    // Two spellings of one long name must lead to the same stored name, so letter case has to be
    // removed before the name is shortened.
    EXPECT_EQ(a, storedName(stem + "号a", Backend::PostgreSQL));  // letter case still ignored
    // Cut at a character boundary: "号" is whole or gone.
    const std::string han = storedName(std::string(52, 'y') + "号号号zzzz", Backend::PostgreSQL);
    // The full name has 65 bytes. The first 号 would fill bytes 53 to 55 but does not fit whole, so
    // the kept part ends after the 52 letters and the ~ follows directly.
    EXPECT_EQ(han.substr(0, 53), std::string(52, 'y') + "~");
}

TEST_P(DialectRun, LiteralsAndOddNamesArriveIntact) {
    db().run("create table yhb(yhbm varchar(20), yhxm varchar(100))");
    // The plain value; the insert below writes it with its quote doubled. If the literal were
    // split at the semicolon, the drop would run and the later reads would fail.
    const std::string evil = "'; drop table yhb; --";
    db().run("insert into yhb(yhbm,yhxm) values ('x', N'''; drop table yhb; --')");
    EXPECT_EQ(db().one("select yhxm from yhb where yhbm='x'"), evil);
    EXPECT_EQ(db().one("select yhbm+'/'+yhxm as zhi from yhb"), "x/" + evil);
    // A character of four bytes, backslashes and doubled quotes in one literal. The backslashes
    // are ordinary characters and must not be taken as escapes.
    db().run("insert into yhb(yhbm,yhxm) values ('e', N'😀 C:\\temp\\ ''q''')");
    EXPECT_EQ(db().one("select yhxm from yhb where yhbm='e'"), "😀 C:\\temp\\ 'q'");

    // Inside brackets ]] stands for a single ], which makes the table we]ird"name. The dot in
    // [a.b] is part of the name and does not separate a table from a column.
    db().run("create table [we]]ird\"name]([co]]l \"x\"] int, [a.b] int)");
    db().run("insert into [we]]ird\"name]([co]]l \"x\"], [a.b]) values (5, 6)");
    // The same table is reached here through double quotes, where the inner quote is the one that
    // is doubled.
    Rows r = db().run("select [co]]l \"x\"] + [a.b] as [s]]um] from \"we]ird\"\"name\"");
    EXPECT_EQ(r[0][0], "11");
    EXPECT_EQ(db().columnNames[0], "s]um");
}

TEST_P(DialectRun, ChineseViewColumnsWithoutDelimiters) {
    db().run("create table mfl(ddh varchar(20), dh float, clbm varchar(20))");
    db().run("insert into mfl(ddh,dh,clbm) values ('X',0.5,'M1')");
    db().run(
        "create view V_ddbommx as select ddh as 订单号, dh as 单耗, clbm as 材料编码 from mfl");
    Rows r = db().run("select *,单耗*12 as 数量 from V_ddbommx where 订单号='X'");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(db().columnNames.back(), "数量");
    // The view gives three columns, so the computed one has index 3, and 0.5 * 12 is 6.
    EXPECT_DOUBLE_EQ(number(r[0][3]), 6);
    // Another mix of capitals still finds the view: PostgreSQL gets the folded name, and SQLite
    // ignores ASCII case in names by itself.
    EXPECT_EQ(db().one("select count(*) from v_DDBOMMX"), "1");
}

TEST_P(DialectRun, TopAndGetDate) {
    db().run("create table n(v int)");
    // Three inserts without separators in one text; all of them have to run for the largest value
    // to be 3.
    db().run("insert into n(v) values (3) insert into n(v) values (1) insert into n(v) values (2)");
    EXPECT_EQ(db().one("select top 1 v from n order by v desc"), "3");
    const std::string now = *db().one("select CONVERT(varchar(19), GETDATE(), 120)");
    // A date and time to the second, as in 2024-03-01 08:30:00, has 19 characters. The value
    // changes with the clock, so only the length and some separators are checked.
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(now[4], '-');
    EXPECT_EQ(now[10], ' ');
    EXPECT_EQ(now[16], ':');
}

// Supplies the backend that GetParam returns; without an instantiation the TEST_P bodies above
// would not run at all.
KORVELL_ON_EACH_BACKEND(DialectRun);

}  // namespace
}  // namespace korvell::db
