// Awkward input: values and typed names that carry quotes, brackets, backslashes, blanks at
// both ends, emoji and characters outside GBK go through the quoting helpers, the dialect
// layer and the dataset and come back unchanged on each backend; a failing statement raises
// DbError with the backend's own message and the connection goes on working.

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/sendable.h"
#include "statements_support.h"

namespace korvell::test::statements {
namespace {

class BadInputTest : public StatementFixture {};

// Values an operator can type into any box.
const std::vector<std::string> kAwkwardValues = {
    "O'Neil",
    "'; drop table yhb; --",
    "''",
    "XL[2]",
    "a]b[c",
    "say \"hi\"",
    "C:\\temp\\new",
    "\\'",
    "  both ends  ",
    "tab\there",
    "😀",
    "𠀀",
    "混合 O'Neil 😀 𠀀",
    "100%_off",
    "$1 ? :name @p",
    "/* not a comment */ -- nor this",
};

// Titles an operator can type into the two-dimensional table archive; the matrix uses them
// as column names.
const std::vector<std::string> kAwkwardTitles = {
    "O'Neil",
    "Navy Blue",
    "Rose[2]",
    "a]b[c",
    "'; drop table yhb; --",
    "say \"hi\"",
    "C:\\dir",
    "😀",
    "𠀀",
    "100%",
    "select",
    "order",
    "合计 2",
    "Ünïcode Ärger",
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

TEST_P(BadInputTest, ValuesComeBackUnchangedThroughStatements) {
    int n = 0;
    for (const std::string& v : kAwkwardValues) {
        SCOPED_TRACE(v);
        const std::string code = "Z" + std::to_string(++n);
        try {
            // any screen: a value read back as a literal
            EXPECT_EQ(read("select " + lit(v) + " as v"), Rows{v});
            // customer editor and list: stored by a statement, found by it
            exec("insert into khda(khbm,khmc,khdz,sfty) values(" + lit(code) + "," + lit(v) + "," +
                 lit(v) + ",0)");
            EXPECT_EQ(read("select khbm, khmc, khdz from khda where khmc=" + lit(v)),
                      Rows{row({code, v, v})});
            // customer picker: the typed text finds the customer it was taken from ("[" opens
            // a character class in a LIKE pattern of the screens' dialect, so such texts are
            // left out here)
            if (v.find('[') != std::string::npos) continue;
            const std::string p = lit("%" + v + "%");
            Rows found =
                read("select * from V_khda where 客户编码 like " + p + " or 客户名称 like " + p,
                     {"客户编码"});
            EXPECT_NE(std::find(found.begin(), found.end(), code), found.end())
                << "picker did not find it";
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(read("select yhbm from yhb where yhbm='admin'"), Rows{"admin"});
}

TEST_P(BadInputTest, ValuesComeBackUnchangedThroughTheDataset) {
    int n = 0;
    for (const std::string& v : kAwkwardValues) {
        SCOPED_TRACE(v);
        const std::string code = "Y" + std::to_string(++n) + v;
        try {
            // customer editor: appended with the typed values, read back, changed again
            db::Query q(conn());
            setLines(q, "SELECT * FROM khda where khbm =" + lit(code));
            q.open();
            q.append();
            q.setField("khbm", code);
            q.setField("khmc", v);
            q.setField("khdz", v);
            q.setField("sfty", false);
            q.post();
            setLines(q, "SELECT * FROM khda where khbm =" + lit(code));
            q.open();
            ASSERT_EQ(q.recordCount(), 1);
            EXPECT_EQ(q.field("khbm").asString(), code);
            EXPECT_EQ(q.field("khmc").asString(), v);
            q.edit();
            q.setField("khdz", v + v);
            q.post();
            EXPECT_EQ(read("select khmc, khdz from khda where khbm=" + lit(code)),
                      Rows{row({v, v + v})});
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(value("select count(*) as n from khda"), std::to_string(3 + kAwkwardValues.size()));
}

TEST_P(BadInputTest, TypedTitlesBecomeColumnNamesUnchanged) {
    const std::string category = "Size's [EU]";
    const std::string table = scratch("ewb");
    try {
        exec(dropBatch("ewb"));
        exec(ewbCreateBatch());
        exec("alter table " + table + " add " + ident(category) + " varchar(50)");
        // rows appended through the grid before the title columns come, as the layout does
        db::Query q(conn());
        setLines(q, "select * from " + table);
        q.open();
        for (const char* r : {"O'Neil [L]", "😀"}) {
            q.append();
            q.setField(category, r);
            q.post();
        }
        std::string expectedHeader = "id\t" + category;
        for (const std::string& t : kAwkwardTitles) {
            exec("alter table " + table + " add " + ident(t) + " float");
            exec("update " + table + " set " + ident(t) + "=0");
            expectedHeader += "\t" + t;
        }
        // cells of one row set by statement, of the other through the grid
        int i = 0;
        for (const std::string& t : kAwkwardTitles)
            exec("update " + table + " set " + ident(t) + "=" + std::to_string(++i) + " where " +
                 ident(category) + "=" + lit("O'Neil [L]"));
        setLines(q, "select * from " + table);
        q.open();
        for (q.first(); !q.eof() && q.field(category).asString() != "😀";) q.next();
        ASSERT_FALSE(q.eof());
        q.edit();
        i = 0;
        for (const std::string& t : kAwkwardTitles) q.setField(t, 100.0 + ++i);
        q.post();

        std::string first = "1\tO'Neil [L]", second = "2\t😀";
        i = 0;
        for (std::size_t k = 0; k < kAwkwardTitles.size(); ++k) {
            ++i;
            first += "\t" + std::to_string(i);
            second += "\t" + std::to_string(100 + i);
        }
        expectRead("matrix with typed titles", "select * from " + table,
                   {.rows = {first, second}, .header = expectedHeader});
        // each column also by its own name, in a select list
        for (const std::string& t : kAwkwardTitles) {
            SCOPED_TRACE(t);
            std::string header;
            Rows r = read("select " + ident(t) + " from " + table + " where " + ident(category) +
                              "=" + lit("😀"),
                          {}, &header);
            EXPECT_EQ(header, t);
            EXPECT_EQ(r.size(), 1u);
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(value("select count(*) as n from yhb"), "4");
}

TEST_P(BadInputTest, LongTitlesStayWhole) {
    // A colour shows as its number, name, English and Japanese names run together, so a
    // title can be long: it keeps its whole name, and two that share a long beginning are
    // still two columns.
    const std::string stem = "C0125深蓝色混纺麻灰色含羊毛与桑蚕丝的特别定制颜色";
    const std::vector<std::string> titles = {stem + "Navy Heather濃紺",
                                             stem + "Navy Melange濃紺杢"};
    const std::string table = scratch("ewb");
    try {
        exec(dropBatch("ewb"));
        exec(ewbCreateBatch());
        exec("alter table " + table + " add " + ident("尺码") + " varchar(50)");
        exec("alter table " + table + " add " + ident(titles[0]) + " float");
        exec("insert into " + table + "(" + ident("尺码") + "," + ident(titles[0]) +
             ") values('S',1)");
        expectRead("one long title", "select * from " + table,
                   {.rows = {row({"1", "S", "1"})}, .header = "id\t尺码\t" + titles[0]});
        expectRead("one long title by name", "select " + ident(titles[0]) + " from " + table,
                   {.rows = {"1"}, .header = titles[0]});
    } catch (const std::exception& e) {
        ADD_FAILURE() << "one long title: " << e.what();
    }
    try {
        exec("alter table " + table + " add " + ident(titles[1]) + " float");
        exec("update " + table + " set " + ident(titles[1]) + "=2");
        expectRead("two long titles", "select * from " + table,
                   {.rows = {row({"1", "S", "1", "2"})},
                    .header = "id\t尺码\t" + titles[0] + "\t" + titles[1]});
    } catch (const std::exception& e) {
        ADD_FAILURE() << "two long titles: " << e.what();
    }
    try {
        // written through the dataset, as the grid and the layout write cells
        db::Query q(conn());
        setLines(q, "select * from " + table);
        q.open();
        q.edit();
        q.setField(titles[1], 3.0);
        q.post();
        q.append();
        q.setField("尺码", "M");
        q.setField(titles[0], 4.0);
        q.post();
        expectRead("long titles written through the dataset", "select * from " + table,
                   {.rows = {row({"1", "S", "1", "3"}), row({"2", "M", "4", ""})}});
    } catch (const std::exception& e) {
        ADD_FAILURE() << "through the dataset: " << e.what();
    }
}

TEST_P(BadInputTest, LikeTakesBackslashesAsTheyAre) {
    try {
        exec("insert into khda(khbm,khmc,sfty) values('P1'," + lit("C:\\temp\\new") + ",0)");
        exec("insert into khda(khbm,khmc,sfty) values('P2'," + lit("C:tempnew") + ",0)");
        auto search = [&](const std::string& typed) {
            const std::string p = lit("%" + typed + "%");
            return read("select * from V_khda where 客户编码 like " + p + " or 客户名称 like " + p,
                        {"客户编码"});
        };
        EXPECT_EQ(search("\\temp"), Rows{"P1"});
        EXPECT_EQ(search("C:\\t"), Rows{"P1"});
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

TEST_P(BadInputTest, TextWithANulCharacterIsRefusedAlikeOnEitherBackend) {
    // PostgreSQL would end the text at the NUL, SQLite would store it and read it back cut.
    const std::string nul("a\0b", 3);
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"statement",
         [&] { exec("insert into khda(khbm,khmc,sfty) values('N1'," + lit(nul) + ",0)"); }},
        {"read", [&] { read("select * from khda where khmc=" + lit(nul)); }},
        {"appended row",
         [&] {
             db::Query q(conn());
             setLines(q, "SELECT * FROM khda where khbm ='N2'");
             q.open();
             q.append();
             q.setField("khbm", "N2");
             q.setField("khmc", nul);
             q.post();
         }},
        {"edited row",
         [&] {
             db::Query q(conn());
             setLines(q, "SELECT * FROM khda where khbm ='C001'");
             q.open();
             q.edit();
             q.setField("khdz", nul);
             q.post();
         }},
    };
    const Rows before = read("select * from khda");
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_STREQ(e.what(), db::kNulRefused);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a DbError: " << e.what();
        }
        try {
            EXPECT_EQ(read("select * from khda"), before);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

struct FailingStatement {
    std::string name;
    std::string sql;
    bool open;           // opened (a read) rather than executed
    std::string needle;  // a text the backend's message names, letter case aside
};

TEST_P(BadInputTest, FailingStatementRaisesTheBackendsMessage) {
    const std::vector<FailingStatement> cases = {
        {"missing table", "select * from no_such_table", true, "no_such_table"},
        {"missing column", "select no_such_column from khda", true, "no_such_column"},
        {"missing view column", "select * from V_khda where 客户代码='C001'", true, "客户代码"},
        {"missing scratch table", "select * from " + scratch("none"), true, "tmp_pc-01_none"},
        {"syntax", "selec * from khda", false, ""},
        {"unterminated literal", "select * from khda where khbm='C001", true, ""},
        {"duplicate customer code", "insert into khda(khbm,khmc) values('C001','dup')", false, ""},
        {"drop of a missing table", "DROP TABLE [dbo]." + scratch("none"), false, ""},
        {"scratch table created twice", ewbCreateBatch(), false, ""},
    };
    try {
        exec(dropBatch("ewb"));
        exec(ewbCreateBatch());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "creating the matrix table: " << e.what();
    }
    for (const FailingStatement& c : cases) {
        SCOPED_TRACE(c.name);
        db::Query q(conn());
        setLines(q, c.sql);
        try {
            if (c.open)
                q.open();
            else
                q.execSql();
            ADD_FAILURE() << c.name << ": no error\n  statement: " << c.sql;
        } catch (const db::DbError& e) {
            const std::string message = e.what();
            EXPECT_FALSE(message.empty());
            if (!c.needle.empty()) {
                EXPECT_NE(lower(message).find(lower(c.needle)), std::string::npos)
                    << c.name << ": message does not name " << c.needle << ": " << message;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": not a DbError: " << e.what();
        }
        // the connection goes on working
        try {
            EXPECT_EQ(value("select count(*) as n from khda"), "3") << "after " << c.name;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "after " << c.name << ": " << e.what();
        }
    }
}

// A statement nested past any depth a screen writes (a pasted or generated text) is refused with
// an error of its own, as a read and as a write, and the connection goes on working.
TEST_P(BadInputTest, DeeplyNestedStatementIsRefusedNotACrash) {
    const std::string deep = std::string(50000, '(') + "1" + std::string(50000, ')');
    const std::vector<std::pair<std::string, bool>> cases = {
        {"select " + deep + " as n", true},
        {"select * from khda where khbm in " + deep, true},
        {"update khda set khmc=khmc where 1=" + deep, false},
    };
    for (const auto& [sql, open] : cases) {
        SCOPED_TRACE(sql.substr(0, 40));
        db::Query q(conn());
        q.addSql(sql);
        try {
            if (open)
                q.open();
            else
                q.execSql();
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find("嵌套"), std::string::npos) << e.what();
        }
        EXPECT_EQ(value("select count(*) as n from khda"), "3");
    }
    // Nesting as deep as a screen's statement goes on working.
    const std::string shallow = std::string(40, '(') + "1" + std::string(40, ')');
    EXPECT_EQ(value("select " + shallow + " as n"), "1");
}

TEST_P(BadInputTest, FailingStatementInsideAnOperationLeavesNothingBehind) {
    try {
        {
            db::Transaction tx(conn());
            exec("delete from xsdd where djh=" + lit(kOrder2));
            exec("delete from xsdds where djh=" + lit(kOrder2));
            EXPECT_THROW(exec("insert into khda(khbm,khmc) values('C001','dup')"), db::DbError);
        }
        EXPECT_EQ(read("select djh from xsdd where djh=" + lit(kOrder2)), Rows{kOrder2});
        EXPECT_EQ(value("select SUM(sl) as sl from xsdds where djh=" + lit(kOrder2)), "80");

        // a post that fails leaves the dataset's connection usable as well
        db::Query q(conn());
        setLines(q, "SELECT * FROM khda where khbm =" + lit("C009"));
        q.open();
        q.append();
        q.setField("khbm", "C001");
        q.setField("khmc", "dup");
        EXPECT_THROW(q.post(), db::DbError);
        EXPECT_EQ(value("select count(*) as n from khda"), "3");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

KORVELL_ON_EACH_BACKEND(BadInputTest);

}  // namespace
}  // namespace korvell::test::statements
