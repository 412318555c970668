// The demo factory: every screen finds rows in it, its plans are what the plan screen makes of
// its orders, its rows refer to each other as the screens' rows do, and it goes only into an
// empty database.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/query.h"
#include "plans/plans_test_support.h"
#include "shell/main_window.h"
#include "tools/demo_data.h"

namespace korvell::test {
namespace {

// Each test starts from a database that SetUp has just filled with demo rows, and then reads it
// back as the program would: through datasets, through the plan screens, or with counting
// statements that look for rows breaking a rule. Two results of the fill are shared by the tests:
// the row counts it returned and the number of one order, whose rows are followed from order
// through plans to receipts and issues. The tests are parameterised, so the SQL has to run on each
// backend the suite is instantiated for.
class DemoDataTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        demo::DemoOptions o;
        // A fixed day keeps the generated dates, and the order numbers built from them,
        // independent of the day the tests run.
        o.today = {2026, 3, 10};
        counts_ = demo::FillDemo(conn(), o);
        // The oldest order has come all the way: it is the one the screens are tried on.
        order_ = idOf("select min(djh) from xsdd");
    }

    // Takes the first column of the first row, so it suits statements that always return a row,
    // such as count(*).
    std::int64_t scalar(const std::string& sql) { return conn().exec(sql).at(0, 0).asInt(); }

    // Rows written per table, keyed by table name, as the fill reported them; compared with the
    // tables themselves in ProportionsAndOperators.
    std::map<std::string, std::int64_t> counts_;
    // Picked as the smallest djh. The numbers carry year and month from the fourth character on,
    // so comparing them as text follows the dates as long as the leading characters agree.
    std::string order_;
};

// Each statement as its screen composes it, opened through a dataset as the screen opens it.
TEST_P(DemoDataTest, EveryScreenFindsRows) {
    // min() over an empty table gives null. Stopping here avoids a long list of failures from
    // statements that all filter on a missing order.
    ASSERT_FALSE(order_.empty());
    const std::string o = lit(order_);
    db::Query q(dm.conn());
    // Runs a statement on the shared dataset and returns one column of the row it stands on after
    // opening. The old text is cleared before the new one is added, so statements do not run
    // together.
    auto first = [&](const std::string& sql, const std::string& column) {
        q.close();
        q.clearSql();
        q.addSql(sql);
        q.open();
        return q.field(column).asString();
    };
    const std::string entry = first("select * from V_mfljh_yt where 订单号=" + o, "id");
    // An entry past the ordering stage is needed for the outsourced progress statement below; the
    // entry above may be at any stage.
    const std::string stageEntry =
        first("select * from V_mfljh_yt where (对应阶段 <>'订货') and 订单号=" + o, "id");
    const std::string material =
        first("select * from V_mfljh_yt where id=" + lit(stageEntry), "材料编码");
    std::map<std::string, std::string> cell;
    for (const char* c : {"行标题", "列标题"})
        cell[c] = first("select * from V_xsdds where 订单号=" + o, c);
    std::map<std::string, std::string> stage;
    // Read by id from the same entry as the material code, so that width, weight, colour and stage
    // form a combination that really occurs in one row.
    for (const char* c : {"门幅", "克重", "颜色", "对应阶段"})
        stage[c] = first("select * from V_mfljh_yt where id=" + lit(stageEntry), c);

    // The first text only labels a failure. Many filters ask for more than a filled table:
    // translations must be present in both languages, reviewed and unreviewed orders must both
    // exist, and the chosen order must have lines of all five plan kinds.
    const std::vector<std::pair<std::string, std::string>> statements = {
        {"operators",
         "SELECT yhbm AS 用户编码, yhxm AS 用户姓名,yhmm FROM yhb where yhbm<>'admin'"},
        {"rights",
         "SELECT qxid as 编号,qxm AS 权限名称, sfqx AS 查看 FROM V_yhqx where yhid ='liumin' and "
         "sfqx=1"},
        {"company", "select * from xtsz where xmm='单位名称' and xmz<>''"},
        {"customers", "select * from V_khda"},
        {"suppliers", "select * from V_gysda"},
        {"category tree",
         "SELECT flbm,flbm+'/'+flmc as flmc,ffl FROM chfl where ffl<>'' order by flbm"},
        {"yarns", "select * from V_clda where 对应类型='棉纱'"},
        {"bought fabrics",
         "select * from V_clda where 对应类型='经销面料' and 大类名称 is not null"},
        {"outsourced fabrics", "select * from V_clda where 对应类型='外协面料' and 对应棉纱<>''"},
        {"accessories", "select * from V_clda where 对应类型='辅料'"},
        {"colours", "select * from V_ewbda where 是否颜色=1 and 英文<>'' and 日文<>''"},
        {"sizes", "select * from V_ewbda where 二维表分类<>'颜色' and 英文<>'' and 日文<>''"},
        {"fabric reference",
         "select 面料编码,面料名称,面料规格 from V_wxdzb group by 面料编码,面料名称,面料规格"},
        {"processes", "select * from V_lcda"},
        {"order picker",
         "select * from V_xsddsel where (大货款号 like '%' or 品名 like '%') and "
         "审核状态='已审核'"},
        {"unreviewed orders", "select * from V_xsddsel where 审核状态='未审核'"},
        {"order route", "select * from ddlc where ddh=" + o + " order by px"},
        {"technician", "select * from spxx where djlx='订单工艺' and djh=" + o},
        {"bill of materials", "select * from V_bom where 订单号=" + o},
        {"outsourced lines", "select * from V_ddbommx where 订单号=" + o + " and 棉纱名称<>''"},
        {"fabric plan", "select * from V_jhb where 订单号=" + o + " and 类型='面料'"},
        {"dyeing plan", "select * from V_jhb where 订单号=" + o + " and 类型='染色'"},
        {"weaving plan", "select * from V_jhb where 订单号=" + o + " and 类型='织造'"},
        {"yarn plan", "select * from V_jhb where 订单号=" + o + " and 类型='棉纱'"},
        {"accessory plan", "select * from V_jhb where 订单号=" + o + " and 类型='辅料'"},
        {"plan lines",
         "select * from V_jhsel where 类型='面料' and 订单号=" + o + " and 订单数量>0"},
        {"plan reports", "select * from V_jhbhb where 名称<>''"},
        {"purchase plan", "select * from V_mfljh where 订单号=" + o + " and 供应商<>''"},
        {"receipts", "select * from V_mflrk where jhbsid=" + lit(entry)},
        {"issues", "select * from V_mflly where jhbsid=" + lit(entry)},
        {"garment progress", "select * from V_cylc where 订单号=" + o + " and 行标题=" +
                                 lit(cell["行标题"]) + " and 列标题=" + lit(cell["列标题"])},
        {"cells' stages", "select * from V_xsdds where 订单号=" + o + " and 已发货>0"},
        {"outsourced progress",
         "select * from V_wxlc where 订单号=" + o + " and 材料编码=" + lit(material) +
             " and 门幅=" + lit(stage["门幅"]) + " and 克重=" + lit(stage["克重"]) +
             " and 颜色=" + lit(stage["颜色"]) + " and 对应阶段=" + lit(stage["对应阶段"])},
        {"month figures", "select * from zjmtj where 金额>0"},
        {"warnings", "select * from zjmyjxx where 预警数>0"},
    };
    // EXPECT rather than ASSERT, so one run lists every statement that comes back empty.
    for (const auto& [name, sql] : statements) {
        q.close();
        q.clearSql();
        q.addSql(sql);
        q.open();
        EXPECT_GT(q.recordCount(), 0) << name << ": " << sql;
    }
}

// The plan screen, generating each kind for a demo order, gets exactly the lines stored.
TEST_P(DemoDataTest, PlansAreWhatThePlanScreenGenerates) {
    const db::ResultSet allowances =
        conn().exec("select fc, rs, zs from xsdd where djh=" + lit(order_));
    for (const char* kind : {"面料", "染色", "织造", "棉纱", "辅料"}) {
        SCOPED_TRACE(kind);
        auto screen = addScreen(kind);
        ASSERT_TRUE(generate(*screen, order_));
        screen->allowances = {allowances.at(0, 0).asString(), allowances.at(0, 1).asString(),
                              allowances.at(0, 2).asString()};
        ASSERT_TRUE(screen->Generate());
        const std::string columns = "select mc, ys, cm, dh, ddsl, bomsid, sl from ";
        const db::ResultSet generated =
            screen->DM().conn().exec(columns + screen->planTable() + " order by id");
        const db::ResultSet stored = conn().exec(columns + "jhbs where ddh=" + lit(order_) +
                                                 " and jhlx=" + lit(kind) + " order by id");
        ASSERT_EQ(generated.rowCount(), stored.rowCount());
        for (std::size_t r = 0; r < stored.rowCount(); ++r) {
            for (std::size_t c = 0; c < 6; ++c)
                EXPECT_EQ(generated.at(r, c).asString(), stored.at(r, c).asString()) << r;
            EXPECT_NEAR(generated.at(r, 6).asDouble(), stored.at(r, 6).asDouble(), 1e-6) << r;
        }
        EXPECT_GT(stored.rowCount(), 0u);
    }
}

// Keys stored as text find their rows, quantities add up, numbers follow the dates.
TEST_P(DemoDataTest, RowsReferToEachOther) {
    // Each statement counts the rows that break a rule, so 0 is right. Numeric ids are cast
    // because the referring columns hold text, and PostgreSQL does not compare the two types
    // directly. The coalesce matters for an entry with issues but no receipts: 5 > 0 + 0.001 is
    // counted, whereas a null sum would make the comparison null and hide the row. The 0.001
    // absorbs rounding in the sums.
    const std::vector<std::pair<std::string, std::string>> orphans = {
        {"receipt without entry",
         "select count(*) from mflrk r where not exists (select 1 from mfljh m where "
         "cast(m.id as varchar(20)) = r.jhbsid)"},
        {"issue without entry",
         "select count(*) from mflly r where not exists (select 1 from mfljh m where "
         "cast(m.id as varchar(20)) = r.jhbsid)"},
        {"report without plan line",
         "select count(*) from jhbhb h where not exists (select 1 from jhbs s where "
         "cast(s.id as varchar(20)) = h.jhid)"},
        {"garment report off its cell",
         "select count(*) from cylc c where not exists (select 1 from xsdds d where "
         "cast(d.id as varchar(20)) = c.xsddsid and d.hbt = c.hbt and d.lbt = c.lbt and d.djh = "
         "c.ddh)"},
        {"plan line without its cell", "select count(*) from jhbs where not (ddsl > 0)"},
        {"line of an unknown material",
         "select count(*) from boms b where not exists (select 1 from clda c where c.clbm = "
         "b.clbm)"},
        {"order of an unknown customer",
         "select count(*) from xsdd x where not exists (select 1 from khda k where k.khbm = x.kh)"},
        {"entry of an unknown supplier",
         "select count(*) from mfljh m where not exists (select 1 from gysda g where g.gysbm = "
         "m.gysbm)"},
        {"more issued than received",
         "select count(*) from mfljh m where (select coalesce(sum(sl),0) from mflly l where "
         "l.jhbsid = cast(m.id as varchar(20))) > (select coalesce(sum(sl),0) from mflrk r where "
         "r.jhbsid = cast(m.id as varchar(20))) + 0.001"},
        {"yarn shares off 100",
         "select count(*) from (select mlbm from wxdzb group by mlbm having abs(sum(msbl) - 100) "
         "> 0.000001) t"},
    };
    for (const auto& [name, sql] : orphans) EXPECT_EQ(scalar(sql), 0) << name;

    // The order number holds the month of the order's date, as order entry numbers them.
    const db::ResultSet numbers = conn().exec("select djh, rq from xsdd");
    for (std::size_t r = 0; r < numbers.rowCount(); ++r) {
        const db::DateTime rq = numbers.at(r, 1).asDate();
        // Pads the month to two digits: March 2026 gives "202603", the six characters expected
        // after the first three of the order number.
        const std::string month =
            std::to_string(rq.year) + (rq.month < 10 ? "0" : "") + std::to_string(rq.month);
        EXPECT_EQ(numbers.at(r, 0).asString().substr(3, 6), month);
    }

    // A new row after the demo takes a key of its own (identity counters past the keys).
    conn().exec("insert into xsdds (djh, hbt, lbt, sl) values (" + lit(order_) + ", 'S', 'X', 1)");
    // There is no assertion on these inserts: a key already taken makes exec throw, which fails
    // the test.
    conn().exec("insert into jhbs (ddh, jhlx, sl) values (" + lit(order_) + ", '面料', 1)");
    conn().exec("insert into mfljh (ddh, sl) values (" + lit(order_) + ", 1)");
}

// The sizes the scale benchmark relies on, per order; and operators log in to their work.
TEST_P(DemoDataTest, ProportionsAndOperators) {
    // SetUp sets nothing but the day, so the fill has its default size.
    EXPECT_EQ(counts_["xsdd"], demo::kOrdersPerScale);
    for (const auto& [table, rows] : counts_) {
        if (table == "yhb" || table == "yhqx") continue;  // admin's rows are there too
        EXPECT_EQ(rows, scalar("select count(*) from " + table)) << table;
    }
    // Per order that has come as far as the table's step (the newest few stop earlier).
    const std::string complete = "(select count(distinct ddh) from mflrk)";
    // Statement, lowest and highest average, both limits included. The factor 1.0 forces real
    // division; with integers, 31 rows over 2 orders would give 15 instead of 15.5 and pass a
    // range of 15 to 15. These are averages: orders with 10 and 20 lines also give 15.
    const std::vector<std::tuple<std::string, double, double>> perOrder = {
        {"select count(*) * 1.0 / count(distinct djh) from xsdds", 20, 40},
        {"select count(*) * 1.0 / count(distinct ddh) from boms", 15, 15},
        {"select count(*) * 1.0 / count(distinct ddh) from jhbs", 40, 60},
        {"select count(*) * 1.0 / count(distinct ddh) from mfljh", 9, 10},
        {"select count(*) * 1.0 / " + complete + " from jhbhb", 20, 20},
        {"select count(*) * 1.0 / count(distinct ddh) from mflrk", 18, 20},
        {"select count(*) * 1.0 / count(distinct ddh) from mflly", 18, 20},
        {"select count(*) * 1.0 / count(distinct ddh) from cylc", 22, 40},
    };
    for (const auto& [sql, lo, hi] : perOrder) {
        const double each = conn().exec(sql).at(0, 0).asDouble();
        EXPECT_GE(each, lo) << sql;
        EXPECT_LE(each, hi) << sql;
    }

    // Set before the main window is built and its navigation read, as the expected captions are
    // those this operator gets.
    state.CurrentUserCode = "liumin";
    shell::TFMain main(ctx);
    // Each group's caption is followed by its items in one flat list, so an extra, missing or
    // misplaced entry fails the comparison.
    std::vector<std::string> captions;
    for (const shell::NavigationGroup& g : main.ReadNavigation()) {
        captions.push_back(g.caption);
        for (const std::string& item : g.items) captions.push_back(item);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"订单管理", "新单记要", "生产计划", "面料计划",
                                                  "染色计划", "织造计划", "棉纱计划", "辅料计划",
                                                  "计划汇报", "面料计划汇报", "染色计划汇报",
                                                  "织造计划汇报", "棉纱计划汇报", "辅料计划汇报"}));
}

// A database with data of its own is refused and left as it was.
TEST_P(DemoDataTest, OnlyIntoAnEmptyDatabase) {
    // SetUp has already filled the database, so the call below is a second fill.
    const std::int64_t before = scalar("select count(*) from xsdd");
    EXPECT_THROW(demo::FillDemo(conn(), 1), demo::DemoError);
    EXPECT_EQ(scalar("select count(*) from xsdd"), before);
    // Exactly one row: the refused fill has neither removed this operator nor added it again.
    EXPECT_EQ(scalar("select count(*) from yhb where yhbm='zhangli'"), 1);
}

// The TEST_P bodies above are only patterns; this turns them into tests, one set per backend.
KORVELL_ON_EACH_BACKEND(DemoDataTest);

}  // namespace
}  // namespace korvell::test
