// The statements the screens compose, run on each backend through the data layer and the
// dialect layer against one small data set. The same expected rows on SQLite and PostgreSQL
// prove that both backends answer a statement alike. Each case is composed as its screen
// composes it: fixed pieces, values quoted as literals, numbers bare, typed names delimited.

#include <string>
#include <vector>

#include "statements_support.h"

namespace korvell::test::statements {
namespace {

using Action = DatasetCase::Action;
using db::DateTime;

// Composes SQL the way the screens do and compares what each backend answers with fixed rows. The
// helpers below build search and lookup texts; every test hands a list of cases to runCases or
// runDatasetCases from the fixture. A read case compares the rows of its statement, a write case
// runs the statement and then compares a second query, and a dataset case opens a statement,
// changes rows through it and compares a check query. The expected rows presume the original data
// set for each case, because a row deleted in one case is expected again in later ones.
class StatementTest : public StatementFixture {};

// Customer picker: code or name contains the typed text.
std::string customerSearch(const std::string& typed) {
    // The wildcards go inside the literal, so lit quotes the whole pattern as one value: the quote
    // in o'neil stays part of the searched text. A % or _ in the typed text is not escaped and
    // keeps its wildcard meaning, which the picker cases rely on: C0_2 finds C002. An empty text
    // gives the pattern %%, which matches any value that is not null.
    const std::string p = lit("%" + typed + "%");
    // The two conditions stand without parentheses, which works because nothing follows them. A
    // further condition added with "and" would bind to the name alone, since "and" binds tighter
    // than "or", and rows matching by code would escape it; the material search shows the
    // bracketed form.
    return "select * from V_khda where 客户编码 like " + p + " or 客户名称 like " + p;
}
// Searches code and name of the supplier view only. The view also has a short code, 供应商简码, which
// takes no part, so HF finds nothing although S001 carries it.
std::string supplierSearch(const std::string& typed) {
    const std::string p = lit("%" + typed + "%");
    // As in the customer search, the "or" pair is the whole condition and therefore needs no
    // brackets.
    return "select * from V_gysda where 供应商编码 like " + p + " or 供应商名称 like " + p;
}
// Material picker: keyword search, with the type clause of the filter on a line of its own.
std::string materialSearch(const std::string& typed, const std::string& clause) {
    // One pattern serves both columns, so a row counts as soon as either its code or its name
    // contains the text.
    const std::string p = lit("%" + typed + "%");
    // The brackets keep the two alternatives together, because a filter may follow. Without them,
    // a search for 纱 with the yarn filter would read "code matches, or name matches and type is
    // yarn", and a material matching by code would pass whatever its type.
    std::string sql =
        "select * from V_clda where (材料编码 like " + p + " or 材料名称 like " + p + ")";
    // The clause is pasted in as it comes, so it has to be complete SQL starting with "and", such
    // as " and 对应类型='棉纱'". The line break before it is part of the composed text, and the
    // statement has to survive it on both backends. With an empty clause the statement ends at the
    // closing bracket.
    if (!clause.empty()) sql += "\n" + clause;
    return sql;
}
// Narrows the keyword search to a branch of the category tree. Category codes extend the code of
// their parent, so a prefix is enough to take in a category and what lies below it: 01 covers both
// 01 and 0101.
std::string materialCategorySearch(const std::string& code, const std::string& typed,
                                   const std::string& clause) {
    // The keyword is looked for anywhere in code or name, whereas the category code below gets a
    // wildcard at its end only; a leading one there would let 01 match codes that merely contain
    // it.
    const std::string p = lit("%" + typed + "%");
    // The category test is joined to the bracketed keyword test with "and", so both must hold.
    // With "0" and 布 under the non-yarn filter, the prefix 0% admits all six materials, the
    // keyword leaves 汗布, 罗纹布 and 双面布, and the filter removes none of these: M001, F001 and F002.
    std::string sql = "select * from V_clda where 大类编码 like " + lit(code + "%") +
                      " and (材料编码 like " + p + " or 材料名称 like " + p + ")";
    // The same rule as in materialSearch applies: the clause brings its own "and" and applies to
    // the rows that passed both the prefix and the keyword.
    if (!clause.empty()) sql += "\n" + clause;
    return sql;
}
// Searches style number and product name of the order view. The order number itself, 单据号, is not
// searched, so a typed order number has no effect here beyond a chance match in the other two
// columns.
std::string orderSearch(const std::string& typed) {
    const std::string p = lit("%" + typed + "%");
    // For the typed text 2_01 the pattern is %2_01%. It fits DH-2401, where 4 takes the place of
    // the underscore, but neither DH-2402 nor DH-2312, so a single order is expected.
    return "select * from V_xsddsel where (大货款号 like " + p + " or 品名 like " + p + ")";
}
// Finds plan lines of one kind whose order number or name contains the text. Unlike orderSearch it
// does look at the order number. The kind is compared as a whole, so an unused kind such as 染色
// gives no rows even with an empty text.
std::string planLineSearch(const std::string& kind, const std::string& typed) {
    const std::string p = lit("%" + typed + "%");
    // The brackets are needed because the kind comes first with "and". Without them a name match
    // would bring in lines of other kinds as well.
    return "select * from V_jhsel where 类型=" + lit(kind) + " and (订单号 like " + p +
           " or 名称 like " + p + ")";
}
// The one-value lookup every screen uses.
std::string lookupField(const std::string& table, const std::string& key,
                        const std::string& keyField, const std::string& resultField) {
    // Just the key is a quoted value; table and column names are pasted in unchanged and so must
    // be fixed names from the calling code. The key is quoted even when the column holds numbers,
    // as with entry 4 of V_mfljh_yt. An unknown key gives no row at all, whereas a known key whose
    // field is unset gives one row without a value; the cases keep these two outcomes apart.
    return "select " + resultField + " from " + table + " where " + keyField + " = " + lit(key);
}

const std::string kKhdaHeader =
    "id\t客户编码\t客户名称\t客户地址\t客户对应部门\t客户对应业务员\t是否停用";
const std::string kGysdaHeader =
    "id\t供应商编码\t供应商名称\t供应商简码\t供应商地址\t供应商联系人\t供应商电话\t是否停用";
const std::string kCldaHeader =
    "id\t材料编码\t材料名称\t单位\t材料规格\t大类编码\t大类名称\t对应类型\t是否彩条\t对应棉纱\t棉纱"
    "公式";
const std::string kMfljhHeader =
    "id\t订单号\t对应类型\t对应阶段\t材料编码\t材料名称\t门幅\t克重\t颜色\t供应商编码\t供应商\t"
    "棉纱编码\t棉纱名称\t数量\t计划到货日期\t已入库\t已领用\t录入日期\t录入人\t单价";

TEST_P(StatementTest, MainWindowAndLogin) {
    const std::string groups = "SELECT *  FROM [dbo].[V_yhqx]  where yhid=";
    const std::string items = "select * from v_yhqx where yhid=";
    runCases({
        // main window: the operator, the company, the version
        rd("operator of the session", "select * from yhb where yhbm=" + lit("admin"),
           {row({"admin", "系统管理员"})}, {.pick = {"yhbm", "yhxm"}}),
        rd("company name", "select * from xtsz where xmm='单位名称'", {""}, {.pick = {"xmz"}}),
        rd("database version", "select * from xtsz where xmm='版本'", {"0.95"}, {.pick = {"xmz"}}),
        // main window: navigation groups, in the view's own order
        rd("groups of the administrator", groups + lit("admin") + " and sfqx=1 and zid='-1'",
           {row({"01", "系统管理"}), row({"10", "基础档案"}), row({"20", "订单管理"}),
            row({"30", "生产计划"}), row({"40", "计划汇报"}), row({"50", "面辅料管理"}),
            row({"60", "流程汇报"})},
           {.pick = {"qxid", "qxm"}, .ordered = true}),
        rd("groups of an operator with one granted group",
           groups + lit("zs") + " and sfqx=1 and zid='-1'", {row({"20", "订单管理"})},
           {.pick = {"qxid", "qxm"}, .ordered = true}),
        rd("groups of an operator without rights", groups + lit("o'n") + " and sfqx=1 and zid='-1'",
           {}, {.pick = {"qxid"}}),
        // main window: the items of a group (fid appended as a number)
        rd("items of the order group", items + lit("admin") + " and sfqx=1 and fid=3 and zid<>'-1'",
           {row({"2001", "订单录入"}), row({"2002", "新单记要"}), row({"2003", "订单一览"})},
           {.pick = {"qxid", "qxm"}, .ordered = true}),
        rd("items of the plan group", items + lit("admin") + " and sfqx=1 and fid=4 and zid<>'-1'",
           {row({"3001", "面料计划"}), row({"3002", "染色计划"}), row({"3003", "织造计划"}),
            row({"3004", "棉纱计划"}), row({"3005", "辅料计划"})},
           {.pick = {"qxid", "qxm"}, .ordered = true}),
        rd("granted items only", items + lit("zs") + " and sfqx=1 and fid=3 and zid<>'-1'",
           {row({"2001", "订单录入"})}, {.pick = {"qxid", "qxm"}}),
        // main window: the two side panels
        rd("statistics panel", "select * from zjmtj", {},
           {.header = "项目\t金额", .anyRows = true}),
        rd("warnings panel", "select * from zjmyjxx", {},
           {.header = "预警项\t预警数", .anyRows = true}),
        // login: the operator by name or by code
        rd("login by name",
           "Select * From yhb Where (yhxm=" + lit("张三") + " or yhbm=" + lit("张三") + ")", {"zs"},
           {.pick = {"yhbm"}}),
        rd("login by code",
           "Select * From yhb Where (yhxm=" + lit("zs") + " or yhbm=" + lit("zs") + ")", {"zs"},
           {.pick = {"yhbm"}}),
        rd("login by a name with a quote",
           "Select * From yhb Where (yhxm=" + lit("O'Neil") + " or yhbm=" + lit("O'Neil") + ")",
           {"o'n"}, {.pick = {"yhbm"}}),
        rd("login by an injected text",
           "Select * From yhb Where (yhxm=" + lit("' or '1'='1") +
               " or yhbm=" + lit("' or '1'='1") + ")",
           {}, {.pick = {"yhbm"}}),
    });
}

TEST_P(StatementTest, UsersAndRights) {
    const std::string rightsGrid =
        "SELECT qxid as 编号,qxm AS 权限名称, sfqx AS 查看 FROM V_yhqx where yhid =";
    auto initRights = [](const std::string& code) {
        return "insert into yhqx(yhid,qxid,sfqx)(SELECT CAST(" + lit(code) +
               " AS varchar) AS yhid,qxid,0 as sfyq from yhqx where yhid='admin' and qxid not like "
               "'0%')";
    };
    runCases({
        // rights screen: the operator list (two lines)
        rd("operator list", lines({"SELECT yhbm AS 用户编码, yhxm AS 用户姓名,yhmm", "FROM yhb"}),
           {row({"admin", "系统管理员"}), row({"zs", "张三"}), row({"ls", "李四"}),
            row({"o'n", "O'Neil"})},
           {.pick = {"用户编码", "用户姓名"}, .header = "用户编码\t用户姓名\tyhmm"}),
        rd("operator exists", "select * from yhb where yhbm=" + lit("o'n"), {"O'Neil"},
           {.pick = {"yhxm"}}),
        rd("operator box", "select * from yhb where yhbm<>'admin'", {"zs", "ls", "o'n"},
           {.pick = {"yhbm"}}),
        // rights screen: the rights grid of one operator
        rd("rights grid", rightsGrid + lit("zs") + " order by qxid",
           {row({"10", "基础档案", "0"}), row({"1001", "客户档案", "1"}),
            row({"20", "订单管理", "1"}), row({"2001", "订单录入", "1"}),
            row({"2002", "新单记要", "0"})},
           {.ordered = true, .header = "编号\t权限名称\t查看"}),
        // rights screen: initial rights
        wr("rights removed", "delete from yhqx where yhid=" + lit("zs"),
           "select count(*) as n from yhqx where yhid='zs'", {"0"}),
        wr("rights from the administrator's template", initRights("o'n"),
           "select yhid, qxid, sfqx from yhqx where yhid=" + lit("o'n") +
               " and qxid in ('01','0101','10','1001','6002')",
           {row({"o'n", "10", "0"}), row({"o'n", "1001", "0"}), row({"o'n", "6002", "0"})}),
        withSetup(wr("initial rights replace the old ones", initRights("zs"),
                     "select count(*) as n, sum(sfqx) as g from yhqx where yhid='zs'",
                     {row({"32", "0"})}),
                  {"delete from yhqx where yhid=" + lit("zs")}),
        wr("initial rights of the empty code", initRights(""),
           "select count(*) as n from yhqx where yhid=''", {"32"}),
    });
}

// Walks through list, delete guard, editor and picker of the customers. The guard is a plain read
// of the orders by customer code: rows mean the customer is in use, as for C001 with two orders,
// and no rows mean it can go, as for C003.
TEST_P(StatementTest, Customers) {
    // The letter-case searches need more than plain LIKE: PostgreSQL compares it case-sensitively,
    // and SQLite by default folds ASCII letters alone, so äro would not find ÄRO there. The layers
    // below have to make both behave alike. The pattern C%3 finds C003 because the percent sign
    // spans the zeros. The closing count of four operators belongs to the search before it, whose
    // text contains a drop statement and must have been matched rather than run.
    runCases({
        // customer list
        rd("customer list", "select * from V_khda",
           {row({"1", "C001", "东方服饰", "上海市浦东新区", "外贸部", "王五", "0"}),
            row({"2", "C002", "O'Neil & Sons", "5 Main St, Leeds", "Export", "Jane \"JJ\" Doe",
                 "0"}),
            row({"3", "C003", "ÄRO Textil GmbH", "Wien", "", "", "1"})},
           {.header = kKhdaHeader}),
        // customer list: delete guard and delete
        rd("customer in use", "SELECT * FROM xsdd where kh=" + lit("C001"), {kFebOrder, kOrder1},
           {.pick = {"djh"}}),
        rd("customer not in use", "SELECT * FROM xsdd where kh=" + lit("C003"), {},
           {.pick = {"djh"}}),
        wr("customer deleted", "delete from khda where khbm=" + lit("C003"),
           "select khbm from khda", {"C001", "C002"}),
        // customer editor
        rd("customer loaded", "select * from khda where khbm=" + lit("C002"),
           {row({"C002", "O'Neil & Sons", "5 Main St, Leeds", "Export", "Jane \"JJ\" Doe", "0"})},
           {.pick = {"khbm", "khmc", "khdz", "khdybm", "khdyywy", "sfty"}}),
        rd("customer code taken", "SELECT * FROM khda where khbm =" + lit("C002"), {"C002"},
           {.pick = {"khbm"}}),
        rd("customer code free", "SELECT * FROM khda where khbm =" + lit("C009"), {},
           {.pick = {"khbm"}}),
        // customer picker
        rd("picker, empty text", customerSearch(""), {"C001", "C002", "C003"},
           {.pick = {"客户编码"}}),
        rd("picker, code in other letter case", customerSearch("c00"), {"C001", "C002", "C003"},
           {.pick = {"客户编码"}}),
        rd("picker, name with a quote in other letter case", customerSearch("o'neil"), {"C002"},
           {.pick = {"客户编码"}}),
        rd("picker, accented name in other letter case", customerSearch("äro"), {"C003"},
           {.pick = {"客户编码"}}),
        rd("picker, Chinese name", customerSearch("东方"), {"C001"}, {.pick = {"客户编码"}}),
        rd("picker, typed % is a wildcard", customerSearch("C%3"), {"C003"},
           {.pick = {"客户编码"}}),
        rd("picker, typed _ is a wildcard", customerSearch("C0_2"), {"C002"},
           {.pick = {"客户编码"}}),
        rd("picker, injected text", customerSearch("'; drop table yhb; --"), {},
           {.pick = {"客户编码"}}),
        rd("operators still there", "select count(*) as n from yhb", {"4"}),
    });
}

// Repeats the customer pattern for suppliers and adds the name lookup the arrival plan uses. The
// guard reads the purchase plan rather than the orders: S001 appears in entries 1 and 4. S002 also
// has entries, but the delete case runs the bare delete without consulting the guard.
TEST_P(StatementTest, Suppliers) {
    // Values with accents, a plus sign and a blank, such as Östra Garn AB and +46 33, must come
    // back unchanged. The search for östra repeats the letter-case demand beyond ASCII. The
    // unknown code S009 expects an empty list of rows, which is stricter than one row without a
    // name.
    runCases({
        // supplier list
        rd("supplier list", "select * from V_gysda",
           {row({"1", "S001", "华纺纱业", "HF", "江苏南通", "陈工", "0513-1234", "0"}),
            row({"2", "S002", "Östra Garn AB", "OG", "Borås", "Eva", "+46 33", "0"})},
           {.header = kGysdaHeader}),
        // supplier list: delete guard and delete
        rd("supplier in use", "SELECT * FROM mfljh where gysbm=" + lit("S001"), {"1", "4"},
           {.pick = {"id"}}),
        wr("supplier deleted", "delete from gysda where gysbm=" + lit("S002"),
           "select gysbm from gysda", {"S001"}),
        // supplier editor
        rd("supplier loaded", "select * from gysda where gysbm=" + lit("S002"),
           {row({"S002", "Östra Garn AB", "OG", "Borås", "Eva", "+46 33", "0"})},
           {.pick = {"gysbm", "gysmc", "gysjm", "gysdz", "gyslxr", "gysdh", "sfty"}}),
        rd("supplier code taken", "SELECT * FROM gysda where gysbm =" + lit("S001"), {"S001"},
           {.pick = {"gysbm"}}),
        // supplier picker
        rd("picker, empty text", supplierSearch(""), {"S001", "S002"}, {.pick = {"供应商编码"}}),
        rd("picker, code in other letter case", supplierSearch("s002"), {"S002"},
           {.pick = {"供应商编码"}}),
        rd("picker, accented name in other letter case", supplierSearch("östra"), {"S002"},
           {.pick = {"供应商编码"}}),
        rd("picker, short code is not searched", supplierSearch("HF"), {},
           {.pick = {"供应商编码"}}),
        // arrival plan: the supplier's name
        rd("supplier name lookup", lookupField("V_gysda", "S002", "供应商编码", "供应商名称"),
           {"Östra Garn AB"}),
        rd("unknown supplier code", lookupField("V_gysda", "S009", "供应商编码", "供应商名称"), {}),
    });
}

// Checks the category tree and the dialogs around it. Hierarchy shows in two ways: ffl names the
// parent, and the code itself begins with the parent's code. The tree statement returns ffl, while
// the delete guard works on the code prefix.
TEST_P(StatementTest, MaterialCategories) {
    // Text is joined with +, as in SQL Server. SQLite would add the operands as numbers and
    // PostgreSQL has no such operator for two texts, so the dialect layer must recognise this as
    // concatenation. Code 0101 with the name 针织布 then becomes 0101/针织布. Sorting by flbm as text
    // puts 0101 between 01 and 02, that is, a child straight after its parent.
    const std::string tree = "SELECT flbm,flbm+'/'+flmc as flmc,ffl FROM chfl order by flbm";
    // The type lookup compares one text with both code and type, so it may return several rows:
    // 经销面料 is the type of 01 and of 0101. The sub-category guard also returns the category itself,
    // so a single row, as for 02, means nothing lies below it, while 01 gives two. Asking for code
    // '1' matches no category and yields the columns without rows, which is what a dialog appends
    // to. The stock table has no row for 0101, so the opposite answer needs an insert in the
    // setup.
    runCases({
        // category tree (categories, materials and the material picker)
        rd("category tree", tree,
           {row({"01", "01/面料", ""}), row({"0101", "0101/针织布", "01"}),
            row({"02", "02/外协面料", ""}), row({"03", "03/辅料", ""}), row({"04", "04/棉纱", ""})},
           {.ordered = true, .header = "flbm\tflmc\tffl"}),
        // category dialog: the type of a code, by code or by name
        rd("type lookup by code",
           "select * from chfl where flbm=" + lit("0101") + " or lx=" + lit("0101"),
           {row({"0101", "经销面料"})}, {.pick = {"flbm", "lx"}}),
        rd("type lookup matching two rows",
           "select * from chfl where flbm=" + lit("经销面料") + " or lx=" + lit("经销面料"),
           {row({"01", "经销面料"}), row({"0101", "经销面料"})}, {.pick = {"flbm", "lx"}}),
        // category dialog: save checks and the row appended to
        rd("category exists", "select * from chfl where flbm=" + lit("0101"),
           {row({"0101", "针织布", "01", "经销面料"})}, {.pick = {"flbm", "flmc", "ffl", "lx"}}),
        rd("parent missing", "select * from chfl where flbm=" + lit("05"), {}, {.pick = {"flbm"}}),
        rd("empty result to append to", "select * from chfl where flbm='1'", {},
           {.pick = {"flbm"}}),
        // category dialog: delete guards and delete
        rd("category not in stock", "SELECT * FROM inventory where cinvccode=" + lit("0101"), {},
           {.pick = {"cinvccode"}}),
        withSetup(rd("category in stock", "SELECT * FROM inventory where cinvccode=" + lit("0101"),
                     {"0101"}, {.pick = {"cinvccode"}}),
                  {"insert into inventory(cinvccode) values('0101')"}),
        rd("category with sub-categories", "SELECT * FROM chfl where flbm like " + lit("01%"),
           {"01", "0101"}, {.pick = {"flbm"}}),
        rd("category without sub-categories", "SELECT * FROM chfl where flbm like " + lit("02%"),
           {"02"}, {.pick = {"flbm"}}),
        wr("category deleted", "delete from chfl where flbm=" + lit("0101"),
           "select flbm from chfl", {"01", "02", "03", "04"}),
        // material editor: the category list and lookups
        rd("category list", "select * from chfl order by flbm", {"01", "0101", "02", "03", "04"},
           {.pick = {"flbm"}, .ordered = true}),
        rd("category name lookup", lookupField("chfl", "0101", "flbm", "flmc"), {"针织布"}),
        rd("category type lookup", lookupField("chfl", "02", "flbm", "lx"), {"外协面料"}),
    });
}

// Covers the material list, editor and picker. The list reads the view, which adds the category
// name and the type, while the editor reads the table clda with its short column names; the
// lookups go to either one, so the key column has to fit the table named.
TEST_P(StatementTest, Materials) {
    // Starts with a blank and "and" so that it can be appended to a finished condition. The
    // comparison lets through rows with a type other than 棉纱; a row whose type were null would
    // fail it as well, because comparing null gives no true result.
    const std::string noYarn = " and 对应类型<>'棉纱'";
    // The counterpart of the filter above. With the keyword 纱 it leaves Y001 alone: Y002 is of the
    // same type, but neither its code nor its name 氨纶丝 contains the keyword.
    const std::string yarn = " and 对应类型='棉纱'";
    // Narrows the picker to outsourced fabrics. Together with the keyword f it also checks letter
    // case, since the codes F001 and F002 are stored with a capital.
    const std::string outsourced = " and 对应类型='外协面料'";
    runCases({
        // material list
        rd("material list", "select * from V_clda",
           {row({"1", "M001", "汗布", "米", "180cm", "0101", "针织布", "经销面料", "1", "", "0"}),
            row({"2", "F001", "罗纹布", "kg", "1x1", "02", "外协面料", "外协面料", "0", "", "0"}),
            row({"3", "A001", "纽扣", "个", "18L", "03", "辅料", "辅料", "0", "", "0"}),
            row({"4", "Y001", "精梳棉纱", "kg", "40S", "04", "棉纱", "棉纱", "0", "", "0"}),
            row({"5", "Y002", "氨纶丝", "kg", "20D", "04", "棉纱", "棉纱", "0", "", "0"}),
            row({"6", "F002", "双面布", "kg", "", "02", "外协面料", "外协面料", "0", "Y001",
                 "1.05"})},
           {.header = kCldaHeader}),
        // material list: a category and everything below it
        rd("materials of a category", "select * from V_clda where 大类编码 like " + lit("01%"),
           {"M001"}, {.pick = {"材料编码"}}),
        rd("materials of every category", "select * from V_clda where 大类编码 like " + lit("0%"),
           {"M001", "F001", "A001", "Y001", "Y002", "F002"}, {.pick = {"材料编码"}}),
        // material list: delete guard and delete (the key is quoted)
        rd("material in use", "SELECT * FROM boms where clbm=" + lit("A001"),
           {row({kOrder1, "4"}), row({kOrder2, "1"})}, {.pick = {"ddh", "id"}}),
        wr("material deleted by its quoted key", "delete from clda where id=" + lit("5"),
           "select clbm from clda", {"M001", "F001", "A001", "Y001", "F002"}),
        // material editor
        rd("material loaded by its quoted key", "select * from clda where id=" + lit("6"),
           {row({"F002", "双面布", "kg", "", "02", "外协面料", "0", "Y001", "1.05"})},
           {.pick = {"clbm", "clmc", "dw", "clgg", "clddbm", "dylx", "sfct", "dyms", "msgs"}}),
        rd("material code taken", "SELECT * FROM clda where clbm =" + lit("Y001"), {"4"},
           {.pick = {"id"}}),
        rd("yarn name lookup", lookupField("clda", "Y001", "clbm", "clmc"), {"精梳棉纱"}),
        rd("material name lookup", lookupField("V_clda", "Y002", "材料编码", "材料名称"),
           {"氨纶丝"}),
        rd("material type lookup", lookupField("V_clda", "F001", "材料编码", "对应类型"),
           {"外协面料"}),
        rd("material 规格 lookup", lookupField("V_clda", "M001", "材料编码", "材料规格"),
           {"180cm"}),
        rd("unknown material", lookupField("V_clda", "Z999", "材料编码", "材料名称"), {}),
        // material picker: keyword search with the type filters
        rd("picker, everything but yarn", materialSearch("", noYarn),
           {"M001", "F001", "A001", "F002"}, {.pick = {"材料编码"}}),
        rd("picker, yarn only", materialSearch("纱", yarn), {"Y001"}, {.pick = {"材料编码"}}),
        rd("picker, outsourced fabric in other letter case", materialSearch("f", outsourced),
           {"F001", "F002"}, {.pick = {"材料编码"}}),
        rd("picker, no filter", materialSearch("m00", ""), {"M001"}, {.pick = {"材料编码"}}),
        // material picker: category search
        rd("picker, category and keyword", materialCategorySearch("0", "布", noYarn),
           {"M001", "F001", "F002"}, {.pick = {"材料编码"}}),
        rd("picker, category of yarns with the non-yarn filter",
           materialCategorySearch("04", "", noYarn), {}, {.pick = {"材料编码"}}),
    });
}

// Covers the titles that serve as rows and columns of the colour-size matrix. The category 颜色 is
// set apart as the column axis and the other categories are offered for rows, hence the pair of
// statements with = and <>. A title is identified by category and text together: O'Neil exists
// under 颜色 but not under 尺码.
TEST_P(StatementTest, MatrixTitles) {
    // The title XL[2] carries square brackets as data, while the category statements use them to
    // delimit names; the dialect layer must translate the latter and leave values alone. Table and
    // column are both called ewbda, so the brackets occur around the same word in two roles. A key
    // is given once quoted, '2', and once bare, 6, and both forms have to find their row. In title
    // order the Latin names come before 红色 on either backend.
    runCases({
        // two-dimensional table archive: list and editor
        rd("title list", "select * from V_ewbda",
           {row({"1", "颜色", "Navy Blue", "C01", "Navy Blue", "紺", "1"}),
            row({"2", "颜色", "O'Neil", "C02", "O'Neil Green", "緑", "1"}),
            row({"3", "颜色", "红色", "C03", "Red", "赤", "1"}),
            row({"4", "尺码", "S", "", "", "", "0"}), row({"5", "尺码", "M", "", "", "", "0"}),
            row({"6", "尺码", "XL[2]", "", "", "", "0"}),
            row({"7", "部位", "大身", "", "", "", "0"})},
           {.header = "id\t二维表分类\t二维表档案\t色号\t英文\t日文\t是否颜色"}),
        rd("title loaded by its quoted key", "select * from ewbda where id=" + lit("2"),
           {row({"颜色", "O'Neil", "C02", "O'Neil Green", "緑", "1"})},
           {.pick = {"ewbfl", "ewbda", "sh", "yin", "ri", "sfys"}}),
        rd("title changed by its bare key", "SELECT * FROM ewbda where id =6", {"XL[2]"},
           {.pick = {"ewbda"}}),
        rd("title exists",
           "SELECT * FROM ewbda where ewbfl =" + lit("颜色") + " and ewbda=" + lit("O'Neil"), {"2"},
           {.pick = {"id"}}),
        rd("title exists under another category",
           "SELECT * FROM ewbda where ewbfl =" + lit("尺码") + " and ewbda=" + lit("O'Neil"), {},
           {.pick = {"id"}}),
        // axis picker: categories and their titles
        rd("column categories", "SELECT distinct [ewbfl] as ewbfl FROM [ewbda] where ewbfl='颜色'",
           {"颜色"}, {.header = "ewbfl"}),
        rd("row categories", "SELECT distinct [ewbfl] as ewbfl FROM [ewbda] where ewbfl<>'颜色'",
           {"尺码", "部位"}, {.header = "ewbfl"}),
        rd("sizes in title order",
           "select * from ewbda where ewbfl=" + lit("尺码") + " order by ewbda",
           {"M", "S", "XL[2]"}, {.pick = {"ewbda"}, .ordered = true}),
        rd("colours in title order",
           "select * from ewbda where ewbfl=" + lit("颜色") + " order by ewbda",
           {row({"Navy Blue", "C01", "Navy Blue", "紺", "1"}),
            row({"O'Neil", "C02", "O'Neil Green", "緑", "1"}),
            row({"红色", "C03", "Red", "赤", "1"})},
           {.pick = {"ewbda", "sh", "yin", "ri", "sfys"}, .ordered = true}),
    });
}

// Covers the yarn composition of outsourced fabrics and the list of process names. The composition
// editor depends on the sum of the shares of a fabric, so the data set holds one fabric that
// reaches 100 and one that does not.
TEST_P(StatementTest, YarnReferenceAndProcessNames) {
    // The shares of F001 are 60 and 40 and must read 100, without a decimal part; those of F002
    // are 60 and 39.5 and give 99.5. A sum over no lines still returns one row, without a value.
    // Process name 缝制 exists twice, as ids 2 and 4: the name check returns both, a delete by id
    // removes one, and the distinct list shows it once. That list follows code points, 整 before 缝
    // before 裁, which is the reverse of pinyin order, so a backend sorting by a Chinese collation
    // would fail.
    runCases({
        // outsourced fabric reference: fabrics, lines, editor
        rd("fabrics with lines",
           "select 面料编码,面料名称,面料规格 from V_wxdzb group by 面料编码,面料名称,面料规格",
           {row({"F001", "罗纹布", "1x1"}), row({"F002", "双面布", ""})},
           {.header = "面料编码\t面料名称\t面料规格"}),
        rd("all lines", "select * from V_wxdzb",
           {row({"1", "F001", "罗纹布", "1x1", "Y001", "精梳棉纱", "1.2", "60"}),
            row({"2", "F001", "罗纹布", "1x1", "Y002", "氨纶丝", "1.1", "40"}),
            row({"3", "F002", "双面布", "", "Y001", "精梳棉纱", "1.05", "60"}),
            row({"4", "F002", "双面布", "", "Y002", "氨纶丝", "1.05", "39.5"})},
           {.header = "id\t面料编码\t面料名称\t面料规格\t棉纱编码\t棉纱名称\t棉纱公式\t棉纱比例"}),
        rd("lines of a fabric", "select * from V_wxdzb where 面料编码=" + lit("F002"), {"3", "4"},
           {.pick = {"id"}}),
        rd("line loaded by its quoted key", "SELECT * FROM wxdzb where id=" + lit("2"),
           {row({"F001", "Y002", "1.1", "40"})}, {.pick = {"mlbm", "msbm", "msgs", "msbl"}}),
        rd("line exists",
           "SELECT * FROM wxdzb where mlbm =" + lit("F001") + " and msbm=" + lit("Y001"), {"1"},
           {.pick = {"id"}}),
        // BOM editor and stage plan: the yarn shares of a fabric
        rd("shares adding up to 100",
           "select sum(msbl) as msbl from wxdzb where mlbm=" + lit("F001"), {"100"},
           {.header = "msbl"}),
        rd("shares adding up to 99.5",
           "select sum(msbl) as msbl from wxdzb where mlbm=" + lit("F002"), {"99.5"}),
        rd("fabric without lines", "select sum(msbl) as msbl from wxdzb where mlbm=" + lit("F009"),
           {""}),
        rd("yarn lines of a fabric", "select * from wxdzb where mlbm=" + lit("F001"),
           {row({"Y001", "1.2", "60"}), row({"Y002", "1.1", "40"})},
           {.pick = {"msbm", "msgs", "msbl"}}),
        rd("yarn choices of a fabric", "select * from wxdzb where mlbm =" + lit("F002"),
           {"Y001", "Y002"}, {.pick = {"msbm"}}),
        // process archive: list, editor, delete
        rd("process list", "select * from V_lcda",
           {row({"1", "裁剪"}), row({"2", "缝制"}), row({"3", "整烫"}), row({"4", "缝制"})},
           {.header = "id\t流程名称"}),
        wr("process deleted by its quoted key", "delete from lcda where id=" + lit("4"),
           "select lcda from lcda", {"裁剪", "缝制", "整烫"}),
        rd("process loaded", "select * from lcda where id=" + lit("3"), {"整烫"},
           {.pick = {"lcda"}}),
        rd("process to change", "SELECT * FROM lcda where id =" + lit("1"), {"裁剪"},
           {.pick = {"lcda"}}),
        rd("process name taken", "SELECT * FROM lcda where lcda =" + lit("缝制"), {"2", "4"},
           {.pick = {"id"}}),
        // route editor: each name once, in name order
        rd("process choices", "SELECT  DISTINCT [lcda] FROM [lcda] order by lcda",
           {"整烫", "缝制", "裁剪"}, {.ordered = true, .header = "lcda"}),
    });
}

// Covers the order screen: numbering, save, load, browsing, delete guard and picker. An order is
// spread over the header xsdd, the matrix cells xsdds and the review rows spxx, linked by djh.
// Each table is cleared by a statement of its own, and the checks confirm that rows of other
// orders remain.
TEST_P(StatementTest, OrderEntry) {
    // Takes the last nine characters of the number, compares their first six with year and month,
    // and returns the highest final three. For KZD202403001 the nine are 202403001, the month is
    // 202403 and the serial 001. The serials have a fixed width, so the maximum of the texts is
    // also the highest number. SQLite has no built-in LEFT or RIGHT functions, so these have to be
    // supplied or translated.
    const std::string serial =
        "select max(right(djh,3)) as djh from xsdd where LEFT(RIGHT(djh,9),6) =";
    // Browsing takes the highest number below the current one or the lowest above it. Beyond
    // either end the aggregate still gives one row, without a value, so the end is recognised by
    // the value and not by the number of rows; an empty month behaves the same way. An order can
    // have two review rows, 订单审核 and 订单工艺, so statements on the review must name djlx or they
    // would touch the technician row too. The cell M with O'Neil is stored with 0 and is expected
    // back, not dropped.
    runCases({
        // order entry: next serial of the month
        rd("serial of March", serial + lit("202403"), {"002"}, {.header = "djh"}),
        rd("serial of February", serial + lit("202402"), {"007"}),
        rd("serial of an empty month", serial + lit("202404"), {""}),
        // order entry: pending reviewer list
        rd("reviewer list", "select yhbm+'/'+yhxm as zhi from yhb",
           {"admin/系统管理员", "zs/张三", "ls/李四", "o'n/O'Neil"}, {.header = "zhi"}),
        // order entry: save of an edited order
        wr("header removed", "delete from xsdd where djh=" + lit(kOrder2), "select djh from xsdd",
           {kFebOrder, kOrder1}),
        wr("cells removed", "delete from xsdds where djh=" + lit(kOrder1),
           "select djh, hbt, lbt, sl from xsdds",
           {row({kFebOrder, "均码", "白色", "10"}), row({kOrder2, "M", "红色", "80"})}),
        rd("empty result to append to", "select * from xsdd where djh='1'", {}, {.pick = {"djh"}}),
        wr("review request removed",
           "delete from spxx where djlx='订单审核' and djh=" + lit(kOrder1),
           "select djlx from spxx where djh=" + lit(kOrder1), {"订单工艺"}),
        rd("review rows of an order", "select * from spxx where djh=" + lit(kOrder1),
           {row({"订单审核", "admin", "系统管理员"}), row({"订单工艺", "zs", "张三"})},
           {.pick = {"djlx", "dsrbm", "dsr"}}),
        // order entry: load by number
        rd("order loaded", "select * from xsdd where djh=" + lit(kOrder1),
           {row({kOrder1, "2024-03-05", "YP-01", "C001", "DH-2401", "男式T恤", "1", "尺码",
                 "S,M,XL[2]", "\"Navy Blue\",O'Neil", "系统管理员"})},
           {.pick = {"djh", "rq", "ypkh", "kh", "dhkh", "pm", "jp", "hbtbt", "hbt", "lbt", "zdr"}}),
        rd("number with a quote", "select * from xsdd where djh=" + lit("KZD'; drop table yhb; --"),
           {}, {.pick = {"djh"}}),
        rd("reviewed order", "select * from spxx where djlx='订单审核' and djh=" + lit(kOrder1),
           {row({"admin", "系统管理员", "admin", "系统管理员", "2024-03-06 09:30:00"})},
           {.pick = {"dsrbm", "dsr", "shrbm", "shr", "shsj"}}),
        rd("unreviewed order", "select * from spxx where djlx='订单审核' and djh=" + lit(kOrder2),
           {row({"zs", "张三", "", "", ""})}, {.pick = {"dsrbm", "dsr", "shrbm", "shr", "shsj"}}),
        rd("customer name lookup", lookupField("V_khda", "C002", "客户编码", "客户名称"),
           {"O'Neil & Sons"}),
        // order entry: browsing
        rd("first order", "select min(djh) as djh from xsdd", {kFebOrder}, {.header = "djh"}),
        rd("last order", "select max(djh) as djh from xsdd", {kOrder2}),
        rd("previous order", "select max(djh) as djh from xsdd where djh<" + lit(kOrder1),
           {kFebOrder}),
        rd("next order", "select min(djh) as djh from xsdd where djh>" + lit(kOrder1), {kOrder2}),
        rd("no next order", "select min(djh) as djh from xsdd where djh>" + lit(kOrder2), {""}),
        rd("no previous order", "select max(djh) as djh from xsdd where djh<" + lit(kFebOrder),
           {""}),
        // order entry: delete guard and delete
        rd("order in the purchase plan", "SELECT * FROM mfljh where ddh=" + lit(kOrder1),
           {"1", "2", "3", "4"}, {.pick = {"id"}}),
        rd("order not in the purchase plan", "SELECT * FROM mfljh where ddh=" + lit(kOrder2), {},
           {.pick = {"id"}}),
        // colour-size matrix: stored cells
        rd("cells of an order", "select * from xsdds where djh=" + lit(kOrder1),
           {row({"S", "Navy Blue", "100"}), row({"S", "O'Neil", "120"}),
            row({"M", "Navy Blue", "200"}), row({"M", "O'Neil", "0"}),
            row({"XL[2]", "Navy Blue", "50"}), row({"XL[2]", "O'Neil", "30"})},
           {.pick = {"hbt", "lbt", "sl"}}),
        rd("empty result for new cells", "select * from xsdds where djh='1'", {},
           {.pick = {"hbt"}}),
        // order picker
        rd("picker, every order", orderSearch(""),
           {row({kFebOrder, "2024-02-27", "DH-2312", "童装背心", "YP-00"}),
            row({kOrder1, "2024-03-05", "DH-2401", "男式T恤", "YP-01"}),
            row({kOrder2, "2024-03-18", "DH-2402", "女式开衫 O'Neil", "YP'02"})},
           {.pick = {"单据号", "日期", "大货款号", "品名", "样品款号"},
            .header = "单据号\t日期\t客户\t大货款号\t品名\t样品款号\t审核状态"}),
        rd("picker, style in other letter case", orderSearch("dh-24"), {kOrder1, kOrder2},
           {.pick = {"单据号"}}),
        rd("picker, product name with a quote", orderSearch("o'neil"), {kOrder2},
           {.pick = {"单据号"}}),
        rd("picker, Chinese product name", orderSearch("T恤"), {kOrder1}, {.pick = {"单据号"}}),
        rd("picker, typed _ is a wildcard", orderSearch("2_01"), {kOrder1}, {.pick = {"单据号"}}),
    });
}

// Covers the review stamp and the production route. The route lives in two places: as numbered
// steps in ddlc and as one comma-separated text in the bill, bom.lc. The screens write them with
// separate statements, so each place is checked on its own.
TEST_P(StatementTest, ReviewAndRoute) {
    // Withdrawing a review empties the reviewer's code, name and time but keeps the person asked,
    // admin, so the request stays open. Steps are numbered from 0 in px and read in that order. A
    // step name containing a blank is stored in double quotes within the list, and its single
    // quote must pass through the literal. Updating the route of an order that has no bill changes
    // no row and is not an error: both existing bills stay as they were.
    runCases({
        // order review: technician row, review stamp, withdrawal
        wr("technician row removed",
           "delete from spxx where djlx='订单工艺' and djh=" + lit(kOrder1),
           "select djlx from spxx where djh=" + lit(kOrder1), {"订单审核"}),
        wr("review withdrawn",
           "update spxx set shrbm=null,shr=null,shsj=null where djlx='订单审核' and djh=" +
               lit(kOrder1),
           "select * from spxx where djlx='订单审核' and djh=" + lit(kOrder1),
           {row({"admin", "", "", ""})}, {.pick = {"dsrbm", "shrbm", "shr", "shsj"}}),
        // route editor: the order's steps, in route order
        rd("route of an order", "select * from ddlc where ddh=" + lit(kOrder1) + " order by px",
           {row({"0", "裁剪"}), row({"1", "缝制"}), row({"2", "整烫"})},
           {.pick = {"px", "lc"}, .ordered = true}),
        rd("route of an order without one",
           "select * from ddlc where ddh=" + lit(kOrder2) + " order by px", {}, {.pick = {"lc"}}),
        wr("route removed", "delete from  ddlc where ddh=" + lit(kOrder1),
           "select * from ddlc where ddh=" + lit(kOrder1), {}, {.pick = {"lc"}}),
        wr("route stored in the bill",
           "update bom set lc=" + lit("\"水洗 O'Neil\",裁剪") + " where ddh=" + lit(kOrder1),
           "select lc from bom where ddh=" + lit(kOrder1), {"\"水洗 O'Neil\",裁剪"}),
        wr("route of an order without a bill",
           "update bom set lc=" + lit("裁剪") + " where ddh=" + lit(kFebOrder),
           "select ddh, lc from bom", {row({kOrder1, "裁剪,缝制,整烫"}), row({kOrder2, ""})}),
        wr("empty route", "update bom set lc=" + lit("") + " where ddh=" + lit(kOrder1),
           "select lc from bom where ddh=" + lit(kOrder1), {""}),
        // garment process report: the stages of an order
        rd("stages of an order", "select lc from ddlc where ddh=" + lit(kOrder1) + " order by px",
           {"裁剪", "缝制", "整烫"}, {.ordered = true, .header = "lc"}),
    });
}

// Covers the bill list and the bill editor. A bill has one header in bom and numbered lines in
// boms. The numbers start again for each order, so a line is identified by order and number
// together, and the plan guard must name both.
TEST_P(StatementTest, BillOfMaterials) {
    runCases({
        // BOM list
        rd("bill list", "select * from V_bom",
           {row({kOrder1, "DH-2401", "男式T恤", "裁剪,缝制,整烫", "5", "3", "2", "1.1", "0.5"}),
            row({kOrder2, "DH-2402", "女式开衫 O'Neil", "", "0", "0", "0", "0", "0"})},
           {.header = "订单号\t大货款号\t品名\t流程\t负次\t染损\t织损\t织比\t落水定型"}),
        wr("bill header deleted", "delete from bom where ddh=" + lit(kOrder2),
           "select ddh from bom", {kOrder1}),
        wr("bill lines deleted", "delete from boms where ddh=" + lit(kOrder2),
           "select ddh, id from boms",
           {row({kOrder1, "1"}), row({kOrder1, "2"}), row({kOrder1, "3"}), row({kOrder1, "4"})}),
        // BOM editor: the bill of an order
        rd("bill loaded", "select * from V_bom where 订单号=" + lit(kOrder1),
           {row({"DH-2401", kOrder1, "男式T恤", "裁剪,缝制,整烫", "5", "3", "2", "1.1", "0.5"})},
           {.pick = {"大货款号", "订单号", "品名", "流程", "负次", "染损", "织损", "织比",
                     "落水定型"}}),
        rd("order style lookup", lookupField("xsdd", kOrder2, "djh", "dhkh"), {"DH-2402"}),
        rd("order product lookup", lookupField("xsdd", kOrder2, "djh", "pm"), {"女式开衫 O'Neil"}),
        // BOM editor: a line with plans cannot be removed (the line number is bare)
        rd("plans of a line", "select * from jhbs where ddh=" + lit(kOrder1) + " and bomsid=4",
           {row({"辅料", "O'Neil", "M"}), row({"辅料", "O'Neil", "XL[2]"})},
           {.pick = {"jhlx", "ys", "cm"}}),
        rd("line without plans", "select * from jhbs where ddh=" + lit(kOrder1) + " and bomsid=2",
           {}, {.pick = {"jhlx"}}),
        // BOM editor: save
        rd("header to append to", "select * from bom where ddh=" + lit(kOrder1),
           {row({kOrder1, "裁剪,缝制,整烫", "5", "3", "2", "1.1", "0.5"})},
           {.pick = {"ddh", "lc", "fc", "rs", "zs", "zb", "lsdx"}}),
        // line allocation: the order's titles
        rd("titles of the order", "select * from xsdd where djh=" + lit(kOrder1),
           {row({"S,M,XL[2]", "\"Navy Blue\",O'Neil"})}, {.pick = {"hbt", "lbt"}}),
    });
}

// Covers plans and the reports made against them. A plan has a header in jhb and lines in jhbs,
// both marked with the kind jhlx, so removing the fabric plan has to leave the accessory header
// and its two lines. Plan lines are looked up by a text key that planLine builds from kind, order
// and two titles.
TEST_P(StatementTest, PlansAndReports) {
    // Name of the fabric as the views are expected to return it, with two blanks after the weave.
    // Collapsing them would make the comparison fail, in the plan lines as well as in the report
    // list.
    const std::string mc1 = "平纹  有效门幅180 克重200G/M2";
    // Builds an expected picker row from the parts that differ between the six fabric lines. In
    // this data set the fabric lines hold the size in ys and the colour in cm, whereas the
    // accessory lines hold them the other way round, so the arguments must be given in the stored
    // order.
    auto fabricLine = [&](const std::string& ys, const std::string& cm, int ddsl, int reported) {
        // The planned quantity is computed by planQty from the consumption of 1.2, the ordered
        // pieces and the factors 105, 103 and 102, which correspond to the order's allowances of
        // 5, 3 and 2 percent read in the cases below. Passing it through num gives the text form
        // that the comparison expects.
        return row({planLine("面料", kOrder1, ys, cm), "面料", kOrder1, "DH-2401", mc1, "大身", ys,
                    cm, "1.2", std::to_string(ddsl), num(planQty(1.2, ddsl, {105, 103, 102})),
                    std::to_string(reported)});
    };
    // The ordered quantities of the six lines are those of the matrix cells: 100, 120, 200, 0, 50
    // and 30. The first line shows 50 as reported, which is the quantity of the one fabric report
    // in the list further down; the others show 0. Accessory lines have neither an ordered nor a
    // planned quantity. For the second order the allowance lookup finds the order but no value, so
    // one empty row is expected instead of none. The order number is also found when typed in
    // small letters.
    runCases({
        // plan generation: the saved plan and the order's allowances
        rd("saved plan",
           "select * from V_jhb where 订单号=" + lit(kOrder1) + " and 类型=" + lit("面料"),
           {row({"面料", kOrder1, "DH-2401", "男式T恤", "6"})},
           {.header = "类型\t订单号\t大货款号\t品名\t行数"}),
        rd("defect allowance", lookupField("xsdd", kOrder1, "djh", "fc"), {"5"}),
        rd("dyeing loss", lookupField("xsdd", kOrder1, "djh", "rs"), {"3"}),
        rd("weaving loss", lookupField("xsdd", kOrder1, "djh", "zs"), {"2"}),
        rd("empty allowance", lookupField("xsdd", kOrder2, "djh", "fc"), {""}),
        // plan generation: save
        wr("plan header removed",
           "delete from jhb where ddh=" + lit(kOrder1) + " and jhlx=" + lit("面料"),
           "select jhlx from jhb", {"辅料"}),
        wr("plan lines removed",
           "delete from jhbs where ddh=" + lit(kOrder1) + " and jhlx=" + lit("面料"),
           "select jhlx, ys, cm from jhbs",
           {row({"辅料", "O'Neil", "M"}), row({"辅料", "O'Neil", "XL[2]"})}),
        rd("headers of an order", "select * from jhb where ddh=" + lit(kOrder1), {"面料", "辅料"},
           {.pick = {"jhlx"}}),
        // plan list
        rd("fabric plans", "select * from V_jhb where 类型=" + lit("面料"),
           {row({"面料", kOrder1, "DH-2401", "男式T恤", "6"})}),
        rd("accessory plans", "select * from V_jhb where 类型=" + lit("辅料"),
           {row({"辅料", kOrder1, "DH-2401", "男式T恤", "2"})}),
        rd("no dyeing plans", "select * from V_jhb where 类型=" + lit("染色"), {}),
        // plan picker
        rd("picker, every fabric line", planLineSearch("面料", ""),
           {fabricLine("S", "Navy Blue", 100, 50), fabricLine("S", "O'Neil", 120, 0),
            fabricLine("M", "Navy Blue", 200, 0), fabricLine("M", "O'Neil", 0, 0),
            fabricLine("XL[2]", "Navy Blue", 50, 0), fabricLine("XL[2]", "O'Neil", 30, 0)},
           {.header = "id\t类型\t订单号\t大货款号\t名称\t部位\t颜色\t尺码\t单耗\t订单数量\t数量\t已"
                      "汇报"}),
        rd("picker, by name", planLineSearch("辅料", "纽扣"),
           {row({"O'Neil", "M", "", ""}), row({"O'Neil", "XL[2]", "", ""})},
           {.pick = {"颜色", "尺码", "订单数量", "数量"}}),
        rd("picker, order number in other letter case", planLineSearch("辅料", "kzd202403001"),
           {"M", "XL[2]"}, {.pick = {"尺码"}}),
        rd("picker, another kind", planLineSearch("染色", ""), {}, {.pick = {"id"}}),
        // plan report dialog: the picked line
        rd("line's order",
           lookupField("V_jhsel", planLine("辅料", kOrder1, "O'Neil", "XL[2]"), "id", "订单号"),
           {kOrder1}),
        rd("line's name",
           lookupField("V_jhsel", planLine("辅料", kOrder1, "O'Neil", "XL[2]"), "id", "名称"),
           {"纽扣"}),
        rd("line's colour",
           lookupField("V_jhsel", planLine("辅料", kOrder1, "O'Neil", "XL[2]"), "id", "颜色"),
           {"O'Neil"}),
        rd("line's size",
           lookupField("V_jhsel", planLine("辅料", kOrder1, "O'Neil", "XL[2]"), "id", "尺码"),
           {"XL[2]"}),
        // plan report list and dialog
        rd("fabric reports", "select * from V_jhbhb where 类型=" + lit("面料"),
           {row({"1", "面料", kOrder1, mc1, "S", "Navy Blue", "2024-04-01", "50", "张三",
                 "2024-04-01 10:15:00"})},
           {.header = "id\t类型\t订单号\t名称\t颜色\t尺码\t汇报日期\t数量\t录入人\t录入时间"}),
        rd("accessory reports", "select * from V_jhbhb where 类型=" + lit("辅料"),
           {row({"2", "辅料", kOrder1, "纽扣", "O'Neil", "XL[2]", "2024-04-02", "100", "李四",
                 "2024-04-02 16:00:00"})}),
        rd("report to append to", "select * from jhbhb where id=1",
           {row({planLine("面料", kOrder1, "S", "Navy Blue"), "50"})}, {.pick = {"jhid", "sl"}}),
    });
}

TEST_P(StatementTest, PurchasePlan) {
    const std::string f001 = bomLine(kOrder1, "F001", "Y001");
    runCases({
        // fabric and accessory plan: the order's total
        rd("order total", "select SUM(sl) as sl from xsdds where djh=" + lit(kOrder1), {"500"},
           {.header = "sl"}),
        rd("order total of one cell", "select SUM(sl) as sl from xsdds where djh=" + lit(kOrder2),
           {"80"}),
        rd("order without cells",
           "select SUM(sl) as sl from xsdds where djh=" + lit("KZD209901001"), {""}),
        // fabric and accessory plan: the lines with the quantity for the whole order
        rd("lines with the order quantity",
           "select *,单耗*500 as 数量 from V_ddbommx where 订单号=" + lit(kOrder1),
           {row({bomLine(kOrder1, "M001"), kOrder1, "经销面料", "M001", "汗布", "180cm", "180",
                 "200", "S,M,XL[2]", "\"Navy Blue\",O'Neil", "大身", "1.2", "", "", "",
                 num(1.2 * 500)}),
            row({f001, kOrder1, "外协面料", "F001", "罗纹布", "1x1", "160", "220", "S,M",
                 "\"Navy Blue\"", "领口", "0.8", "Y001", "精梳棉纱", "0.576", num(0.8 * 500)}),
            row({bomLine(kOrder1, "F001", "Y002"), kOrder1, "外协面料", "F001", "罗纹布", "1x1",
                 "160", "220", "S,M", "\"Navy Blue\"", "领口", "0.8", "Y002", "氨纶丝", "0.352",
                 num(0.8 * 500)}),
            row({bomLine(kOrder1, "A001"), kOrder1, "辅料", "A001", "纽扣", "18L", "", "", "O'Neil",
                 "M,XL[2]", "门襟", "6", "", "", "", num(6.0 * 500)})},
           {.header = "id\t订单号\t对应类型\t材料编码\t材料名称\t材料规格\t门幅\t克重\t颜色\t尺寸\t"
                      "部位\t单耗\t对应棉纱\t棉纱名称\t棉纱数量\t数量"}),
        rd("lines of an order whose material is gone",
           "select *,单耗*80 as 数量 from V_ddbommx where 订单号=" + lit(kOrder2),
           {row({"A001", "纽扣", "160"}), row({"X999", "", "80"})},
           {.pick = {"材料编码", "材料名称", "数量"}}),
        // fabric and accessory plan: the entries of a clicked line
        rd("entries of an outsourced fabric",
           "select * from V_mfljh where 订单号=" + lit(kOrder1) + " and 材料编码=" + lit("F001") +
               " and 门幅=" + lit("160") + " and 克重=" + lit("220") + " and 颜色=" + lit("S,M"),
           {row({"2",          kOrder1, "外协面料", "采购棉纱计划",  "F001", "罗纹布",   "160",
                 "220",        "S,M",   "S002",     "Östra Garn AB", "Y001", "精梳棉纱", "400",
                 "2024-04-05", "0",     "0",        "2024-03-21",    "张三", ""}),
            row({"3",          kOrder1, "外协面料", "织造计划",      "F001", "罗纹布",   "160",
                 "220",        "S,M",   "S002",     "Östra Garn AB", "Y001", "精梳棉纱", "380",
                 "2024-04-12", "0",     "0",        "2024-03-21",    "张三", ""})},
           {.header = kMfljhHeader}),
        rd("entries of a bought fabric",
           "select * from V_mfljh where 订单号=" + lit(kOrder1) + " and 材料编码=" + lit("M001") +
               " and 门幅=" + lit("180") + " and 克重=" + lit("200") +
               " and 颜色=" + lit("S,M,XL[2]"),
           {row({"1",          kOrder1,     "经销面料", "订货",       "M001", "汗布", "180",
                 "200",        "S,M,XL[2]", "S001",     "华纺纱业",   "",     "",     "600",
                 "2024-04-10", "550",       "200",      "2024-03-20", "张三", ""})}),
        rd("entries of an accessory without width and weight",
           "select * from V_mfljh where 订单号=" + lit(kOrder1) + " and 材料编码=" + lit("A001") +
               " and 门幅=" + lit("") + " and 克重=" + lit("") + " and 颜色=" + lit("O'Neil"),
           {row({"4", "订货", "3000", "3000", "0"})},
           {.pick = {"id", "对应阶段", "数量", "已入库", "已领用"}}),
        // arrival and stage plans: the line they are opened for (the key is quoted)
        rd("line's order", lookupField("V_ddbommx", f001, "id", "订单号"), {kOrder1}),
        rd("line's material", lookupField("V_ddbommx", f001, "id", "材料编码"), {"F001"}),
        rd("line's material name", lookupField("V_ddbommx", f001, "id", "材料名称"), {"罗纹布"}),
        rd("line's width", lookupField("V_ddbommx", f001, "id", "门幅"), {"160"}),
        rd("line's weight", lookupField("V_ddbommx", f001, "id", "克重"), {"220"}),
        rd("line's colour", lookupField("V_ddbommx", f001, "id", "颜色"), {"S,M"}),
        rd("line's type", lookupField("V_ddbommx", f001, "id", "对应类型"), {"外协面料"}),
        rd("yarns of the fabric", "select * from wxdzb where mlbm =" + lit("F001"),
           {"Y001", "Y002"}, {.pick = {"msbm"}}),
        rd("entry to append to", "select * from mfljh where id=1", {row({kOrder1, "M001", "订货"})},
           {.pick = {"ddh", "clbm", "dyjd"}}),
    });
}

TEST_P(StatementTest, StockInAndIssue) {
    runCases({
        // stock-in and issue: the order's entries
        rd("entries of an order", "select * from V_mfljh_yt where 订单号=" + lit(kOrder1),
           {row({"1", "订货", "M001", "600", "550", "200"}),
            row({"2", "采购棉纱计划", "F001", "400", "0", "0"}),
            row({"3", "织造计划", "F001", "380", "0", "0"}),
            row({"4", "订货", "A001", "3000", "3000", "0"})},
           {.pick = {"id", "对应阶段", "材料编码", "数量", "已入库", "已领用"},
            .header = kMfljhHeader}),
        // stock-in: receipts of an entry (the key is quoted)
        rd("receipts of an entry", "select * from V_mflrk where jhbsid=" + lit("1"),
           {row({"1", "1", kOrder1, "经销面料", "汗布", "2024-04-11", "300", "2024-04-11", "张三",
                 ""}),
            row({"2", "1", kOrder1, "经销面料", "汗布", "2024-04-13", "250", "2024-04-13", "张三",
                 ""})},
           {.header = "id\tjhbsid\t订单号\t对应类型\t材料名称\t入库日期\t数量\t录入日期\t录入人\t"
                      "单据号"}),
        rd("receipts of an entry without any", "select * from V_mflrk where jhbsid=" + lit("2"),
           {}),
        rd("entry's order", lookupField("V_mfljh_yt", "4", "id", "订单号"), {kOrder1}),
        rd("entry's material name", lookupField("V_mfljh_yt", "4", "id", "材料名称"), {"纽扣"}),
        rd("entry's type", lookupField("V_mfljh_yt", "4", "id", "对应类型"), {"辅料"}),
        rd("receipt to append to", "select * from mflrk where id=1", {row({"1", "300"})},
           {.pick = {"jhbsid", "sl"}}),
        // issue: issues of an entry
        rd("issues of an entry", "select * from V_mflly where jhbsid=" + lit("1"),
           {row({"1", "1", kOrder1, "经销面料", "汗布", "2024-04-15", "200", "2024-04-15", "李四",
                 ""})},
           {.header = "id\tjhbsid\t订单号\t对应类型\t材料名称\t出库日期\t数量\t录入日期\t录入人\t"
                      "单据号"}),
        rd("issues of an entry without any", "select * from V_mflly where jhbsid=" + lit("4"), {}),
        rd("issue to append to", "select * from mflly where id=1", {row({"1", "200"})},
           {.pick = {"jhbsid", "sl"}}),
    });
}

// Covers progress reports for garments and for outsourced fabric. Garment reports belong to a cell
// of the matrix, given by order, row title and column title; fabric reports are found through
// order, material, width, weight, colour and stage.
TEST_P(StatementTest, ProcessReports) {
    // Key of the cell M with O'Neil. It is used for the expected row and for the five lookups, so
    // a quote inside the key is tested along with them.
    const std::string cellMO = cell(kOrder1, "M", "O'Neil");
    // The latest stage of a cell follows from its reports: S with Navy Blue was reported for 裁剪
    // and then for 缝制, so it shows 缝制, while a cell without reports shows none. M with O'Neil has
    // an ordered quantity of 0 and yet carries a report of 10. Excluding the stage 订货 leaves
    // entries 2 and 3 of the order's four, because 1 and 4 are plain purchases. Changing just the
    // stage to 染色计划 in the last filter gives no rows, which shows that the stage takes part in the
    // match.
    runCases({
        // garment process report: the order's cells
        rd("cells of an order", "select * from V_xsdds where 订单号=" + lit(kOrder1),
           {row({cell(kOrder1, "S", "Navy Blue"), kOrder1, "DH-2401", "男式T恤", "S", "Navy Blue",
                 "100", "缝制", "0", "0"}),
            row({cell(kOrder1, "S", "O'Neil"), kOrder1, "DH-2401", "男式T恤", "S", "O'Neil", "120",
                 "", "0", "0"}),
            row({cell(kOrder1, "M", "Navy Blue"), kOrder1, "DH-2401", "男式T恤", "M", "Navy Blue",
                 "200", "", "0", "0"}),
            row({cellMO, kOrder1, "DH-2401", "男式T恤", "M", "O'Neil", "0", "裁剪", "0", "0"}),
            row({cell(kOrder1, "XL[2]", "Navy Blue"), kOrder1, "DH-2401", "男式T恤", "XL[2]",
                 "Navy Blue", "50", "", "0", "0"}),
            row({cell(kOrder1, "XL[2]", "O'Neil"), kOrder1, "DH-2401", "男式T恤", "XL[2]", "O'Neil",
                 "30", "", "0", "0"})},
           {.header = "id\t订单号\t款号\t品名\t行标题\t列标题\t数量\t最近阶段\t已入库\t已发货"}),
        // garment process report: reports of a cell
        rd("reports of a cell",
           "select * from V_cylc where 订单号=" + lit(kOrder1) + " and 行标题=" + lit("S") +
               " and 列标题=" + lit("Navy Blue"),
           {row({"1", kOrder1, "DH-2401", "男式T恤", "S", "Navy Blue", "裁剪", "100", "2024-04-20",
                 "2024-04-20", "张三"}),
            row({"2", kOrder1, "DH-2401", "男式T恤", "S", "Navy Blue", "缝制", "60", "2024-04-22",
                 "2024-04-22", "张三"})},
           {.header = "id\t订单号\t款号\t品名\t行标题\t列标题\t对应阶段\t数量\t汇报日期\t录入日期\t"
                      "录入人"}),
        rd("reports of a cell titled with a quote",
           "select * from V_cylc where 订单号=" + lit(kOrder1) + " and 行标题=" + lit("M") +
               " and 列标题=" + lit("O'Neil"),
           {row({"3", "裁剪", "10"})}, {.pick = {"id", "对应阶段", "数量"}}),
        // garment report dialog: the cell (the key is quoted)
        rd("cell's order", lookupField("V_xsdds", cellMO, "id", "订单号"), {kOrder1}),
        rd("cell's style", lookupField("V_xsdds", cellMO, "id", "款号"), {"DH-2401"}),
        rd("cell's product", lookupField("V_xsdds", cellMO, "id", "品名"), {"男式T恤"}),
        rd("cell's row title", lookupField("V_xsdds", cellMO, "id", "行标题"), {"M"}),
        rd("cell's column title", lookupField("V_xsdds", cellMO, "id", "列标题"), {"O'Neil"}),
        rd("report to append to", "select * from cylc where id=1",
           {row({cell(kOrder1, "S", "Navy Blue"), "裁剪"})}, {.pick = {"xsddsid", "dyjd"}}),
        // outsourced fabric process report: stage entries and their reports
        rd("stage entries of an order",
           "select * from V_mfljh_yt where (对应阶段 <>'订货') and 订单号=" + lit(kOrder1),
           {"2", "3"}, {.pick = {"id"}}),
        rd("reports of a stage entry",
           "select * from V_wxlc where 订单号=" + lit(kOrder1) + " and 材料编码=" + lit("F001") +
               " and 门幅=" + lit("160") + " and 克重=" + lit("220") + " and 颜色=" + lit("S,M") +
               " and 对应阶段=" + lit("织造计划"),
           {row({"2", kOrder1, "外协面料", "F001", "160", "220", "S,M", "织造计划", "S002", "Y001",
                 "200", "2024-04-18", "2024-04-18", "张三"})},
           {.header = "id\t订单号\t对应类型\t材料编码\t门幅\t克重\t颜色\t对应阶段\t供应商编码\t"
                      "棉纱编码\t数量\t汇报日期\t录入日期\t录入人"}),
        rd("reports of another stage",
           "select * from V_wxlc where 订单号=" + lit(kOrder1) + " and 材料编码=" + lit("F001") +
               " and 门幅=" + lit("160") + " and 克重=" + lit("220") + " and 颜色=" + lit("S,M") +
               " and 对应阶段=" + lit("染色计划"),
           {}),
        // outsourced report dialog: the entry (the key is quoted)
        rd("entry's stage", lookupField("V_mfljh_yt", "3", "id", "对应阶段"), {"织造计划"}),
        rd("entry's supplier", lookupField("V_mfljh_yt", "3", "id", "供应商编码"), {"S002"}),
        rd("entry's supplier name", lookupField("V_mfljh_yt", "3", "id", "供应商"),
           {"Östra Garn AB"}),
        rd("entry's yarn", lookupField("V_mfljh_yt", "3", "id", "棉纱编码"), {"Y001"}),
        rd("entry's yarn name", lookupField("V_mfljh_yt", "3", "id", "棉纱名称"), {"精梳棉纱"}),
        rd("entry's width", lookupField("V_mfljh_yt", "3", "id", "门幅"), {"160"}),
        rd("entry's colour", lookupField("V_mfljh_yt", "3", "id", "颜色"), {"S,M"}),
        rd("report to append to (outsourced)", "select * from wxlc where id=1",
           {row({"采购棉纱计划", "400"})}, {.pick = {"dyjd", "sl"}}),
    });
}

// Editors and dialogs write their rows through a dataset opened on the statement they read.
TEST_P(StatementTest, MasterDataWrittenThroughDatasets) {
    // A case that names no action appends a row, and Action::Edit changes the row the statement
    // returned. The check often reads neighbouring rows too, so a write that reached more than its
    // own row would show. The first customer carries characters outside the basic plane, outer
    // blanks, double quotes and backslashes, all of which must return unchanged. Numbers may
    // arrive as text: 0.00 is read back as 0, and setting a share from 39.5 to 40 lifts the sum to
    // 100. The new process 水洗 takes its place by code point, between 整烫 and 缝制.
    runDatasetCases({
        // customer editor: add and change
        {.name = "customer added",
         .open = "SELECT * FROM khda where khbm =" + lit("C004"),
         .fields = {{"khbm", "C004"},
                    {"khmc", "Jane's 𠀀 Knit 😀"},
                    {"khdz", " 1 Dock Rd, \"Unit 2\" "},
                    {"khdybm", ""},
                    {"khdyywy", "\\\\srv\\share"},
                    {"sfty", true}},
         .check = "select * from V_khda where 客户编码='C004'",
         .expect = {.rows = {row({"C004", "Jane's 𠀀 Knit 😀", " 1 Dock Rd, \"Unit 2\" ", "",
                                  "\\\\srv\\share", "1"})},
                    .pick = {"客户编码", "客户名称", "客户地址", "客户对应部门", "客户对应业务员",
                             "是否停用"}}},
        {.name = "customer changed",
         .open = "SELECT * FROM khda where khbm =" + lit("C002"),
         .action = Action::Edit,
         .fields = {{"khmc", "O'Neil & Daughters"}, {"sfty", true}},
         .check = "select khbm, khmc, sfty from khda",
         .expect = {.rows = {row({"C001", "东方服饰", "0"}),
                             row({"C002", "O'Neil & Daughters", "1"}),
                             row({"C003", "ÄRO Textil GmbH", "1"})}}},
        // supplier editor
        {.name = "supplier changed",
         .open = "SELECT * FROM gysda where gysbm =" + lit("S001"),
         .action = Action::Edit,
         .fields = {{"gysdh", "0513-9999"}, {"gyslxr", "陈 '工'"}},
         .check = "select gysbm, gyslxr, gysdh from gysda",
         .expect = {.rows = {row({"S001", "陈 '工'", "0513-9999"}),
                             row({"S002", "Eva", "+46 33"})}}},
        // category dialog: add under a parent, change name and type
        {.name = "category added",
         .open = "select * from chfl where flbm='1'",
         .fields = {{"flbm", "0102"}, {"flmc", "梭织布"}, {"ffl", "01"}, {"lx", "经销面料"}},
         .check = "SELECT flbm,flbm+'/'+flmc as flmc,ffl FROM chfl order by flbm",
         .expect = {.rows = {row({"01", "01/面料", ""}), row({"0101", "0101/针织布", "01"}),
                             row({"0102", "0102/梭织布", "01"}), row({"02", "02/外协面料", ""}),
                             row({"03", "03/辅料", ""}), row({"04", "04/棉纱", ""})},
                    .ordered = true}},
        {.name = "category changed",
         .open = "select * from chfl where flbm=" + lit("0101"),
         .action = Action::Edit,
         .fields = {{"flmc", "针织布 (O'Neil)"}, {"lx", "辅料"}},
         .check = "select flbm, flmc, ffl, lx from chfl where flbm like '01%'",
         .expect = {.rows = {row({"01", "面料", "", "经销面料"}),
                             row({"0101", "针织布 (O'Neil)", "01", "辅料"})}}},
        // material editor: add (numbers typed as text) and change
        {.name = "material added",
         .open = "SELECT * FROM clda where clbm =" + lit("A002"),
         .fields = {{"clbm", "A002"},
                    {"clmc", "拉链"},
                    {"clgg", "5#"},
                    {"clddbm", "03"},
                    {"dylx", "辅料"},
                    {"sfct", false},
                    {"dyms", ""},
                    {"msgs", "0.00"},
                    {"dw", "条"}},
         .check = "select * from V_clda where 材料编码='A002'",
         .expect = {.rows = {row({"A002", "拉链", "条", "5#", "03", "辅料", "辅料", "0", "", "0"})},
                    .pick = {"材料编码", "材料名称", "单位", "材料规格", "大类编码", "大类名称",
                             "对应类型", "是否彩条", "对应棉纱", "棉纱公式"}}},
        {.name = "material changed",
         .open = "SELECT * FROM clda where clbm =" + lit("F001"),
         .action = Action::Edit,
         .fields = {{"msgs", "1.25"}, {"dyms", "Y001"}},
         .check = "select clbm, dyms, msgs from clda where clddbm='02'",
         .expect = {.rows = {row({"F001", "Y001", "1.25"}), row({"F002", "Y001", "1.05"})}}},
        // two-dimensional table archive: add and change (bare key)
        {.name = "title added",
         .open =
             "SELECT * FROM ewbda where ewbfl =" + lit("颜色") + " and ewbda=" + lit("Ivory [2]"),
         .fields = {{"ewbfl", "颜色"},
                    {"ewbda", "Ivory [2]"},
                    {"sh", "C04"},
                    {"yin", "Ivory"},
                    {"ri", "アイボリー"},
                    {"sfys", true}},
         .check = "select * from ewbda where ewbfl=" + lit("颜色") + " order by ewbda",
         .expect = {.rows = {row({"Ivory [2]", "C04", "1"}), row({"Navy Blue", "C01", "1"}),
                             row({"O'Neil", "C02", "1"}), row({"红色", "C03", "1"})},
                    .pick = {"ewbda", "sh", "sfys"},
                    .ordered = true}},
        {.name = "title changed",
         .open = "SELECT * FROM ewbda where id =5",
         .action = Action::Edit,
         .fields = {{"ewbda", "M/M"}},
         .check = "select ewbda from ewbda where ewbfl=" + lit("尺码"),
         .expect = {.rows = {"S", "M/M", "XL[2]"}}},
        // outsourced fabric reference: a share typed as text
        {.name = "yarn share changed",
         .open = "SELECT * FROM wxdzb where id=" + lit("4"),
         .action = Action::Edit,
         .fields = {{"msbl", "40"}},
         .check = "select sum(msbl) as msbl from wxdzb where mlbm=" + lit("F002"),
         .expect = {.rows = {"100"}}},
        // process archive: add and rename
        {.name = "process added",
         .open = "SELECT * FROM lcda where lcda =" + lit("水洗"),
         .fields = {{"lcda", "水洗"}},
         .check = "SELECT  DISTINCT [lcda] FROM [lcda] order by lcda",
         .expect = {.rows = {"整烫", "水洗", "缝制", "裁剪"}, .ordered = true}},
        {.name = "process renamed",
         .open = "SELECT * FROM lcda where id =" + lit("4"),
         .action = Action::Edit,
         .fields = {{"lcda", "钉扣"}},
         .check = "select * from V_lcda",
         .expect = {.rows = {row({"1", "裁剪"}), row({"2", "缝制"}), row({"3", "整烫"}),
                             row({"4", "钉扣"})}}},
        // system settings: company name
        {.name = "company name changed",
         .open = "select * from xtsz where xmm='单位名称'",
         .action = Action::Edit,
         .fields = {{"xmz", "Korvell 針織 O'Neil 😀"}},
         .check = "select xmm, xmz from xtsz",
         .expect = {.rows = {row({"单位名称", "Korvell 針織 O'Neil 😀"}), row({"版本", "0.95"})}}},
    });
}

TEST_P(StatementTest, OperatorsAndRightsWrittenThroughDatasets) {
    const std::string operators =
        lines({"SELECT yhbm AS 用户编码, yhxm AS 用户姓名,yhmm", "FROM yhb"});
    const std::string rightsGrid =
        "SELECT qxid as 编号,qxm AS 权限名称, sfqx AS 查看 FROM V_yhqx where yhid =" + lit("zs") +
        " order by qxid";
    const std::string zsRights = "select qxid, sfqx from yhqx where yhid='zs'";
    runDatasetCases({
        // rights screen: operators
        {.name = "operator added",
         .open = "select * from yhb where yhbm=" + lit("ww"),
         .fields = {{"yhbm", "ww"}, {"yhxm", "王五"}, {"yhmm", ""}},
         .check = "select yhbm, yhxm, yhmm from yhb where yhbm='ww'",
         .expect = {.rows = {row({"ww", "王五", ""})}}},
        {.name = "operator renamed through its alias",
         .open = operators,
         .action = Action::Edit,
         .locate = {"用户编码", "zs"},
         .fields = {{"用户姓名", "张三丰"}},
         .check = "select yhbm, yhxm from yhb",
         .expect = {.rows = {row({"admin", "系统管理员"}), row({"zs", "张三丰"}),
                             row({"ls", "李四"}), row({"o'n", "O'Neil"})}}},
        {.name = "password cleared",
         .open = operators,
         .action = Action::Edit,
         .locate = {"用户编码", "ls"},
         .fields = {{"yhmm", ""}},
         .check = "select yhbm, yhmm from yhb where yhbm in ('zs','ls')",
         .expect = {.rows = {row({"zs", "kept"}), row({"ls", ""})}},
         .setup = {"update yhb set yhmm='kept' where yhbm in ('zs','ls')"}},
        {.name = "operator deleted",
         .open = operators,
         .action = Action::Delete,
         .locate = {"用户编码", "o'n"},
         .check = "select yhbm from yhb",
         .expect = {.rows = {"admin", "zs", "ls"}}},
        // login: password change on the row the login read
        {.name = "password changed",
         .open = "Select * From yhb Where (yhxm=" + lit("李四") + " or yhbm=" + lit("李四") + ")",
         .action = Action::Edit,
         .fields = {{"yhmm", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"}},
         .check = "select yhbm, yhmm from yhb where yhbm in ('zs','ls')",
         .expect = {.rows = {row({"zs", ""}),
                             row({"ls", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"})}}},
        // rights screen: one right granted through the view
        {.name = "right granted",
         .open = rightsGrid,
         .action = Action::Edit,
         .locate = {"编号", "2002"},
         .fields = {{"查看", 1}},
         .check = zsRights,
         .expect = {.rows = {row({"10", "0"}), row({"1001", "1"}), row({"20", "1"}),
                             row({"2001", "1"}), row({"2002", "1"})}}},
        {.name = "right withdrawn",
         .open = rightsGrid,
         .action = Action::Edit,
         .locate = {"编号", "1001"},
         .fields = {{"查看", 0}},
         .check = zsRights,
         .expect = {.rows = {row({"10", "0"}), row({"1001", "0"}), row({"20", "1"}),
                             row({"2001", "1"}), row({"2002", "0"})}}},
        // rights screen: select all
        {.name = "every right granted",
         .open = rightsGrid,
         .action = Action::EditEach,
         .fields = {{"查看", true}},
         .check = "select count(*) as n, sum(sfqx) as g from yhqx where yhid='zs'",
         .expect = {.rows = {row({"5", "5"})}}},
        {.name = "other operators' rights untouched",
         .open = rightsGrid,
         .action = Action::EditEach,
         .fields = {{"查看", false}},
         .check = "select count(*) as n, sum(sfqx) as g from yhqx where yhid<>'zs'",
         .expect = {.rows = {row({"35", "35"})}}},
    });
}

// Covers orders, plans, stock movements and reports. The value types differ on purpose of the
// case: some dialogs supply dates and numbers as typed values, others supply each value as text,
// and the columns must hold the same content either way. Most checks read the view, so they also
// test that the new row joins up with its order, entry or cell.
TEST_P(StatementTest, DocumentsWrittenThroughDatasets) {
    // Key of an existing fabric plan line. The report stores this key in jhid and writes neither
    // kind nor titles itself, so the 面料, M and O'Neil expected from V_jhbhb must come from the
    // line it points to.
    const std::string plan = planLine("面料", kOrder1, "M", "O'Neil");
    // A cell of 20 raises the second order from 80 to 100. A date without a time reads back as
    // 2024-03-25, while the review stamp keeps its time, 14:05:00. A new plan header without lines
    // must appear in the view with a count of 0. The receipt leaves its material empty and still
    // shows 罗纹布, taken from entry 2 through jhbsid; the issue gets 纽扣 from entry 4 likewise. The
    // new stage plan shows up beside the two earlier ones because its stage is not 订货.
    runDatasetCases({
        // order entry: header, review request, review stamp
        {.name = "order header added",
         .open = "select * from xsdd where djh='1'",
         .fields = {{"djh", "KZD202403003"},
                    {"rq", DateTime{2024, 3, 25}},
                    {"ypkh", "YP-03"},
                    {"kh", "C003"},
                    {"dhkh", "DH-2403"},
                    {"pm", "O'Neil 卫衣 😀"},
                    {"jp", true},
                    {"hbtbt", "尺码"},
                    {"hbt", "S,M"},
                    {"lbt", "\"Navy Blue\""},
                    {"zdr", "系统管理员"}},
         .check = "select * from xsdd where djh='KZD202403003'",
         .expect = {.rows = {row(
                        {"2024-03-25", "C003", "O'Neil 卫衣 😀", "1", "S,M", "\"Navy Blue\""})},
                    .pick = {"rq", "kh", "pm", "jp", "hbt", "lbt"}}},
        {.name = "order cell added",
         .open = "select * from xsdds where djh='1'",
         .fields = {{"djh", kOrder2}, {"hbt", "S"}, {"lbt", "红色"}, {"sl", 20.0}},
         .check = "select SUM(sl) as sl from xsdds where djh=" + lit(kOrder2),
         .expect = {.rows = {"100"}}},
        {.name = "technician row added",
         .open = "select * from spxx where djh=" + lit(kOrder2),
         .fields = {{"djlx", "订单工艺"}, {"djh", kOrder2}, {"dsrbm", "ls"}, {"dsr", "李四"}},
         .check = "select djlx, dsrbm, dsr, shr from spxx where djh=" + lit(kOrder2),
         .expect = {.rows = {row({"订单审核", "zs", "张三", ""}),
                             row({"订单工艺", "ls", "李四", ""})}}},
        {.name = "review stamped",
         .open = "select * from spxx where djlx='订单审核' and djh=" + lit(kOrder2),
         .action = Action::Edit,
         .fields = {{"shrbm", "admin"},
                    {"shr", "系统管理员"},
                    {"shsj", DateTime{2024, 3, 19, 14, 5, 0}}},
         .check = "select djh, shrbm, shr, shsj from spxx where djlx='订单审核'",
         .expect = {.rows = {row({kFebOrder, "zs", "张三", "2024-02-28 08:00:00"}),
                             row({kOrder1, "admin", "系统管理员", "2024-03-06 09:30:00"}),
                             row({kOrder2, "admin", "系统管理员", "2024-03-19 14:05:00"})}}},
        // route editor: steps appended
        {.name = "route step added",
         .open = "select * from ddlc where ddh=" + lit(kOrder2),
         .fields = {{"ddh", kOrder2}, {"px", 0}, {"lc", "缝制"}},
         .check = "select lc from ddlc where ddh=" + lit(kOrder2) + " order by px",
         .expect = {.rows = {"缝制"}}},
        // BOM editor: header
        {.name = "bill header added",
         .open = "select * from bom where ddh=" + lit(kFebOrder),
         .fields = {{"ddh", kFebOrder},
                    {"lc", ""},
                    {"fc", 5.0},
                    {"rs", 0.0},
                    {"zs", 1.5},
                    {"zb", 0.0},
                    {"lsdx", 0.0}},
         .check = "select * from V_bom where 订单号=" + lit(kFebOrder),
         .expect = {.rows = {row(
                        {kFebOrder, "DH-2312", "童装背心", "", "5", "0", "1.5", "0", "0"})}}},
        // plan generation: header
        {.name = "plan header added",
         .open = "select * from jhb where ddh=" + lit(kOrder2),
         .fields = {{"ddh", kOrder2}, {"jhlx", "辅料"}},
         .check = "select * from V_jhb where 类型=" + lit("辅料"),
         .expect = {.rows = {row({"辅料", kOrder1, "2"}), row({"辅料", kOrder2, "0"})},
                    .pick = {"类型", "订单号", "行数"}}},
        // plan report dialog: the key and the quantity as text
        {.name = "plan report added",
         .open = "select * from jhbhb where id=1",
         .fields = {{"rq", DateTime{2024, 4, 5}},
                    {"jhid", plan},
                    {"sl", "30"},
                    {"lrr", "王五"},
                    {"lrsj", DateTime{2024, 4, 5, 8, 30, 0}}},
         .check = "select * from V_jhbhb where 录入人='王五'",
         .expect = {.rows = {row(
                        {"面料", "M", "O'Neil", "2024-04-05", "30", "2024-04-05 08:30:00"})},
                    .pick = {"类型", "颜色", "尺码", "汇报日期", "数量", "录入时间"}}},
        // arrival and stage plans: every value as text
        {.name = "arrival plan added",
         .open = "select * from mfljh where id=1",
         .fields = {{"ddh", kOrder1},
                    {"dylx", "辅料"},
                    {"clbm", "A001"},
                    {"mf", ""},
                    {"kz", ""},
                    {"ys", "O'Neil"},
                    {"sl", "500"},
                    {"dyjd", "订货"},
                    {"gysbm", "S002"},
                    {"jhdhrq", "2024-05-01"},
                    {"lrrq", "2024-04-20"},
                    {"lrr", "张三"}},
         .check = "select * from V_mfljh where 订单号=" + lit(kOrder1) +
                  " and 材料编码=" + lit("A001") + " and 门幅=" + lit("") + " and 克重=" + lit("") +
                  " and 颜色=" + lit("O'Neil"),
         .expect = {.rows = {row({"订货", "S001", "3000", "2024-04-08", "2024-03-22"}),
                             row({"订货", "S002", "500", "2024-05-01", "2024-04-20"})},
                    .pick = {"对应阶段", "供应商编码", "数量", "计划到货日期", "录入日期"}}},
        {.name = "stage plan added",
         .open = "select * from mfljh where id=1",
         .fields = {{"ddh", kOrder1},
                    {"dylx", "外协面料"},
                    {"clbm", "F001"},
                    {"mf", "160"},
                    {"kz", "220"},
                    {"ys", "S,M"},
                    {"sl", "350"},
                    {"dyjd", "染色计划"},
                    {"gysbm", "S001"},
                    {"msbm", "Y002"},
                    {"jhdhrq", "2024-05-10"},
                    {"lrrq", "2024-04-20"},
                    {"lrr", "张三"}},
         .check = "select * from V_mfljh_yt where (对应阶段 <>'订货') and 订单号=" + lit(kOrder1),
         .expect = {.rows = {row({"采购棉纱计划", "Y001", "精梳棉纱", "400"}),
                             row({"织造计划", "Y001", "精梳棉纱", "380"}),
                             row({"染色计划", "Y002", "氨纶丝", "350"})},
                    .pick = {"对应阶段", "棉纱编码", "棉纱名称", "数量"}}},
        // stock-in and issue dialogs: every value as text, the entry's key as text
        {.name = "receipt added",
         .open = "select * from mflrk where id=1",
         .fields = {{"ddh", kOrder1},
                    {"dylx", "外协面料"},
                    {"clbm", ""},
                    {"mf", ""},
                    {"kz", ""},
                    {"ys", ""},
                    {"sl", "120"},
                    {"rkrq", "2024-04-25"},
                    {"lrrq", "2024-04-26"},
                    {"lrr", "张三"},
                    {"jhbsid", "2"}},
         .check = "select * from V_mflrk where jhbsid=" + lit("2"),
         .expect = {.rows = {row(
                        {"2", kOrder1, "外协面料", "罗纹布", "2024-04-25", "120", "2024-04-26"})},
                    .pick = {"jhbsid", "订单号", "对应类型", "材料名称", "入库日期", "数量",
                             "录入日期"}}},
        {.name = "issue added",
         .open = "select * from mflly where id=1",
         .fields = {{"ddh", kOrder1},
                    {"dylx", "辅料"},
                    {"clbm", ""},
                    {"mf", ""},
                    {"kz", ""},
                    {"ys", ""},
                    {"sl", "1000"},
                    {"rkrq", "2024-04-27"},
                    {"lrrq", "2024-04-27"},
                    {"lrr", "李四"},
                    {"jhbsid", "4"}},
         .check = "select * from V_mflly where jhbsid=" + lit("4"),
         .expect = {.rows = {row({"4", "纽扣", "2024-04-27", "1000"})},
                    .pick = {"jhbsid", "材料名称", "出库日期", "数量"}}},
        // garment and outsourced process report dialogs
        {.name = "garment report added",
         .open = "select * from cylc where id=1",
         .fields = {{"ddh", kOrder1},
                    {"kh", "DH-2401"},
                    {"pm", "男式T恤"},
                    {"hbt", "M"},
                    {"lbt", "O'Neil"},
                    {"sl", "15"},
                    {"dyjd", "发货"},
                    {"hbrq", "2024-04-28"},
                    {"lrrq", "2024-04-28"},
                    {"lrr", "王五"},
                    {"xsddsid", cell(kOrder1, "M", "O'Neil")}},
         .check = "select * from V_cylc where 订单号=" + lit(kOrder1) + " and 行标题=" + lit("M") +
                  " and 列标题=" + lit("O'Neil"),
         .expect = {.rows = {row({"裁剪", "10", "2024-04-21"}), row({"发货", "15", "2024-04-28"})},
                    .pick = {"对应阶段", "数量", "汇报日期"}}},
        {.name = "outsourced report added",
         .open = "select * from wxlc where id=1",
         .fields = {{"ddh", kOrder1},
                    {"dylx", "外协面料"},
                    {"clbm", "F001"},
                    {"mf", "160"},
                    {"kz", "220"},
                    {"ys", "S,M"},
                    {"sl", "180"},
                    {"dyjd", "织造计划"},
                    {"gysbm", "S002"},
                    {"hbrq", "2024-04-29"},
                    {"lrrq", "2024-04-29"},
                    {"lrr", "王五"},
                    {"msbm", "Y001"}},
         .check = "select * from V_wxlc where 订单号=" + lit(kOrder1) + " and 材料编码=" +
                  lit("F001") + " and 门幅=" + lit("160") + " and 克重=" + lit("220") +
                  " and 颜色=" + lit("S,M") + " and 对应阶段=" + lit("织造计划"),
         .expect = {.rows = {row({"200", "2024-04-18", "张三"}),
                             row({"180", "2024-04-29", "王五"})},
                    .pick = {"数量", "汇报日期", "录入人"}}},
    });
}

// A TEST_P body is a pattern and does not run until its suite is instantiated with parameters,
// which this line does for the whole fixture. Tests added above with the same fixture are picked
// up without a line of their own; a second fixture would need its own instantiation.
KORVELL_ON_EACH_BACKEND(StatementTest);

}  // namespace
}  // namespace korvell::test::statements
