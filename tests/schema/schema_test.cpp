#include "schema/schema.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/error.h"
#include "db/query.h"
#include "support/test_db.h"

namespace korvell {
namespace {

using db::Backend;
using Strings = std::vector<std::string>;

// The helpers build on run(), which goes through exec() and accepts bracketed names such as
// [dbo].[V_yhqx]. Statements written in a backend's own syntax, such as double-quoted names, go to
// execNative() instead.
class SchemaTest : public test::DbTest {
  protected:
    db::ResultSet run(const std::string& sql) { return conn().exec(sql); }

    // One column of a result, as text, in result order.
    Strings column(const std::string& sql, std::size_t col = 0) {
        db::ResultSet r = run(sql);
        Strings out;
        for (std::size_t i = 0; i < r.rowCount(); ++i) out.push_back(r.at(i, col).asString());
        return out;
    }

    std::string scalar(const std::string& sql) {
        db::ResultSet r = run(sql);
        // EXPECT is needed here because the ASSERT macros can't be used in a function that returns
        // a value. The test therefore carries on after a wrong row count: no rows gives an empty
        // string, and several rows give the first one.
        EXPECT_EQ(r.rowCount(), 1u) << sql;
        return r.rowCount() > 0 ? r.at(0, 0).asString() : std::string();
    }

    bool tableExists(const std::string& name) {
        try {
            // The name goes into the statement as it is, so the caller must bracket one that holds
            // a hyphen. Views count too, since they can be selected from just like tables.
            run("select * from " + name);
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }

    // The server's own "today", as the panel views see it.
    std::string today() {
        // SQLite's date('now') is in UTC, so without 'localtime' the result could be a day off
        // from the local date for part of the day.
        db::ResultSet r =
            conn().execNative(backend() == Backend::SQLite ? "SELECT date('now', 'localtime')"
                                                           : "SELECT current_date");
        return r.at(0, 0).asDate().dateString();
    }
};

TEST_P(SchemaTest, DropsEverythingAndCreatesAgain) {
    EXPECT_TRUE(schema::hasTables(conn()));
    // A scratch table whose workstation name holds a hyphen goes too.
    conn().execNative("CREATE TABLE \"tmp_pc-01_ewb\" (id integer)");

    schema::dropSchema(conn());
    EXPECT_FALSE(schema::hasTables(conn()));
    // The brackets keep the hyphen part of the name. Without them the statement would fail to
    // parse and the check would pass even if the table were still there.
    EXPECT_FALSE(tableExists("[tmp_pc-01_ewb]"));
    EXPECT_NO_THROW(schema::dropSchema(conn())) << "on an empty database";

    // A schema left half made.
    Strings statements = schema::schemaStatements(backend());
    // Five statements are enough to leave some tables but not the full schema. hasTables() must
    // already answer true at that point, and dropSchema() must cope with the objects that were not
    // made yet.
    for (std::size_t i = 0; i < 5; ++i) conn().execNative(statements[i]);
    EXPECT_TRUE(schema::hasTables(conn()));
    schema::dropSchema(conn());
    EXPECT_FALSE(schema::hasTables(conn()));

    schema::createSchema(conn());
    EXPECT_TRUE(schema::hasTables(conn()));
    // The version is spelled out here, while SeedRows compares the same row with
    // schema::kDatabaseVersion. A new version therefore has to be entered here as well as in the
    // constant.
    EXPECT_EQ(scalar("select xmz from xtsz where xmm='版本'"), "0.95");
}

TEST_P(SchemaTest, FailedCreationLeavesNothingBehind) {
    // The fixture's schema has to go first. Otherwise creation would fail on a table that already
    // exists and the test would not reach the clash it sets up.
    schema::dropSchema(conn());
    // A name that a later statement of the schema needs is taken.
    conn().execNative("CREATE TABLE zjmtj (id integer)");
    EXPECT_THROW(schema::createSchema(conn()), db::DbError);
    // yhb belongs to the schema, so its absence shows that work done before the failure was
    // undone. The zjmtj check below shows the opposite side: a table that was there beforehand
    // survives the cleanup.
    EXPECT_FALSE(tableExists("yhb"));
    EXPECT_TRUE(tableExists("zjmtj"));
}

TEST_P(SchemaTest, SeedRows) {
    db::ResultSet admin = run("select * from yhb where yhbm='admin'");
    ASSERT_EQ(admin.rowCount(), 1u);
    db::Query q(conn());
    q.setSql("select * from yhb where yhbm='admin'");
    q.open();
    EXPECT_EQ(q.field("yhxm").asString(), "系统管理员");
    EXPECT_FALSE(q.field("yhmm").isNull()) << "no password is empty text";
    EXPECT_EQ(q.field("yhmm").asString(), "");

    EXPECT_EQ(scalar("select xmz from xtsz where xmm='版本'"), schema::kDatabaseVersion);
    q.setSql("select * from xtsz where xmm='单位名称'");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("xmz").asString(), "");

    // Every right is the administrator's and granted.
    EXPECT_EQ(scalar("select count(*) from yhqx where yhid='admin' and sfqx=1"), "35");
    EXPECT_EQ(scalar("select count(*) from yhqx where yhid='admin' and sfqx<>1"), "0");
}

// The navigation as the main window builds it: groups, then each group's items.
std::vector<std::pair<std::string, Strings>> navigation(db::Connection& conn,
                                                        const std::string& user) {
    std::vector<std::pair<std::string, Strings>> bar;
    // A group is a row whose zid is '-1'. The query has no ORDER BY, so the order of the result is
    // whatever the view itself supplies, and the tests below depend on it.
    db::ResultSet groups = conn.exec("SELECT *  FROM [dbo].[V_yhqx]  where yhid='" + user +
                                     "' and sfqx=1 and zid='-1'");
    for (std::size_t g = 0; g < groups.rowCount(); ++g) {
        // The query selects *, so the two columns are found by name and the loop does not depend
        // on their position in the view.
        std::string qxm, fid;
        for (std::size_t c = 0; c < groups.columns.size(); ++c) {
            if (groups.columns[c].name == "qxm") qxm = groups.at(g, c).asString();
            if (groups.columns[c].name == "fid") fid = groups.at(g, c).asString();
        }
        // Items are fetched per granted group by its fid, so a granted item whose group is
        // withheld never shows up. The fid is spliced in without quotes and so has to be a number.
        db::ResultSet items = conn.exec("select * from v_yhqx where yhid='" + user +
                                        "' and sfqx=1 and fid=" + fid + " and zid<>'-1'");
        Strings names;
        for (std::size_t i = 0; i < items.rowCount(); ++i)
            for (std::size_t c = 0; c < items.columns.size(); ++c)
                if (items.columns[c].name == "qxm") names.push_back(items.at(i, c).asString());
        // A group with no granted items is still added, with an empty list.
        bar.emplace_back(qxm, names);
    }
    return bar;
}

TEST_P(SchemaTest, AdministratorSeesTheWholeCatalogue) {
    std::vector<std::pair<std::string, Strings>> expected = {
        {"系统管理", {"系统设置", "权限设置"}},
        {"基础档案",
         {"客户档案", "供应商档案", "材料分类", "材料档案", "外协对照表", "二维表档案",
          "流程档案"}},
        {"订单管理", {"订单录入", "新单记要", "订单一览"}},
        {"生产计划", {"面料计划", "染色计划", "织造计划", "棉纱计划", "辅料计划"}},
        {"计划汇报",
         {"面料计划汇报", "染色计划汇报", "织造计划汇报", "棉纱计划汇报", "辅料计划汇报"}},
        {"面辅料管理", {"面辅料计划", "面辅料入库", "面辅料领用", "库存查询"}},
        {"流程汇报", {"成衣流程汇报", "外协面料流程汇报"}},
    };
    EXPECT_EQ(navigation(conn(), "admin"), expected);
}

TEST_P(SchemaTest, NavigationFollowsRightOrderNotInsertionOrder) {
    // Rights added in descending order; one item and one whole group withheld.
    Strings ids = column("select qxid from yhqx where yhid='admin' and qxid not like '0%'");
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        // 1003 is the one item missing from the first group below (材料分类). 60 and 6001 take away
        // the group 流程汇报 and one of its two items; the other item stays granted, yet must not
        // appear because its group is withheld.
        bool granted = *it != "1003" && *it != "60" && *it != "6001";
        // Withheld rights are stored with sfqx 0 instead of being left out, so it is the sfqx=1
        // filter that has to hide them.
        run("insert into yhqx(yhid,qxid,sfqx) values('bob','" + *it + "'," + (granted ? "1" : "0") +
            ")");
    }
    auto bar = navigation(conn(), "bob");
    Strings groups;
    for (auto& [g, items] : bar) groups.push_back(g);
    EXPECT_EQ(groups, (Strings{"基础档案", "订单管理", "生产计划", "计划汇报", "面辅料管理"}));
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar[0].second, (Strings{"客户档案", "供应商档案", "材料档案", "外协对照表",
                                      "二维表档案", "流程档案"}));
}

TEST_P(SchemaTest, RightsGridWritesExactlyOneRowThroughTheView) {
    // "初始权限" for bob, then tick one right on the rights grid.
    run("insert into yhqx(yhid,qxid,sfqx)(SELECT CAST('bob' AS varchar) AS yhid,qxid,0 as sfyq "
        "from yhqx where yhid='admin' and qxid not like '0%')");
    db::Query q(conn());
    q.setSql(
        "SELECT qxid as 编号,qxm AS 权限名称, sfqx AS 查看 FROM V_yhqx where yhid ='bob' order "
        "by qxid");
    q.open();
    while (!q.eof() && q.field("编号").asString() != "2001") q.next();
    ASSERT_EQ(q.field("编号").asString(), "2001");
    q.edit();
    q.setField("查看", db::Value(1));
    q.post();

    EXPECT_EQ(column("select qxid from yhqx where yhid='bob' and sfqx=1"), Strings{"2001"});
    EXPECT_EQ(scalar("select count(*) from yhqx where yhid='bob'"), "32");
    EXPECT_EQ(scalar("select count(*) from yhqx where yhid='admin' and sfqx=1"), "35");

    q.close();
    q.open();
    while (!q.eof() && q.field("编号").asString() != "2001") q.next();
    EXPECT_TRUE(q.field("查看").asBool());
}

TEST_P(SchemaTest, UniqueIndexesOnlyWhereDuplicatesAreNeverMadeOnPurpose) {
    // The same insert is run twice per case, and the flag says whether the second run may succeed.
    struct Case {
        std::string insert;
        bool duplicateAllowed;
    };
    const std::vector<Case> cases = {
        {"insert into xsdd(djh,rq,pm) values('KZD202403005','2024-03-01','p')", false},
        {"insert into khda(khbm,khmc) values('K01','c')", false},
        {"insert into gysda(gysbm,gysmc) values('G01','s')", false},
        {"insert into clda(clbm,clmc,dw) values('M01','m','kg')", false},
        {"insert into chfl(flbm,flmc,ffl,lx) values('01','f','','辅料')", false},
        {"insert into yhb(yhbm,yhxm,yhmm) values('u1','n','')", false},
        {"insert into bom(ddh,lc) values('KZD202403005','')", false},
        {"insert into ewbda(ewbfl,ewbda,sfys) values('颜色','红',1)", true},
        {"insert into lcda(lcda) values('裁剪')", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        // The first run must go through. An exception here ends the test, so a failing second run
        // can only be due to the repeated row.
        run(c.insert);
        if (c.duplicateAllowed) {
            EXPECT_NO_THROW(run(c.insert));
        } else {
            EXPECT_THROW(run(c.insert), db::DbError);
        }
    }
}

// Codes people type are one code whatever their letter case, beyond ASCII too; the index is
// the last word when two workstations add the same code at once.
TEST_P(SchemaTest, CodesAreUniqueWhateverTheirLetterCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"insert into khda(khbm,khmc) values('Äb1','c')",
         "insert into khda(khbm,khmc) values('äB1','d')"},
        {"insert into gysda(gysbm,gysmc) values('G01x','s')",
         "insert into gysda(gysbm,gysmc) values('g01X','t')"},
        {"insert into clda(clbm,clmc,dw) values('MΣ1','m','kg')",
         "insert into clda(clbm,clmc,dw) values('mσ1','n','kg')"},
        {"insert into chfl(flbm,flmc,ffl,lx) values('XY','f','','辅料')",
         "insert into chfl(flbm,flmc,ffl,lx) values('xy','g','','辅料')"},
        {"insert into yhb(yhbm,yhxm,yhmm) values('Wang','n','')",
         "insert into yhb(yhbm,yhxm,yhmm) values('WANG','m','')"},
    };
    for (const auto& [first, other] : cases) {
        SCOPED_TRACE(other);
        run(first);
        EXPECT_THROW(run(other), db::DbError);
    }
    // Codes that differ in more than letter case are still two codes.
    EXPECT_NO_THROW(run("insert into khda(khbm,khmc) values('Äb2','e')"));
    EXPECT_NO_THROW(run("insert into khda(khbm,khmc) values('Ab1','e')"));
}

TEST_P(SchemaTest, ViewsOfferTheirColumnsInOrder) {
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"V_yhqx", {"yhid", "qxid", "qxm", "sfqx", "fid", "zid", "id"}},
        {"V_khda",
         {"id", "客户编码", "客户名称", "客户地址", "客户对应部门", "客户对应业务员", "是否停用"}},
        {"V_gysda",
         {"id", "供应商编码", "供应商名称", "供应商简码", "供应商地址", "供应商联系人",
          "供应商电话", "是否停用"}},
        {"V_clda",
         {"id", "材料编码", "材料名称", "单位", "材料规格", "大类编码", "大类名称", "对应类型",
          "是否彩条", "对应棉纱", "棉纱公式"}},
        {"V_ewbda", {"id", "二维表分类", "二维表档案", "色号", "英文", "日文", "是否颜色"}},
        {"V_wxdzb",
         {"id", "面料编码", "面料名称", "面料规格", "棉纱编码", "棉纱名称", "棉纱公式",
          "棉纱比例"}},
        {"V_lcda", {"id", "流程名称"}},
        {"V_xsddsel", {"单据号", "日期", "客户", "大货款号", "品名", "样品款号", "审核状态"}},
        {"V_bom",
         {"订单号", "大货款号", "品名", "流程", "负次", "染损", "织损", "织比", "落水定型"}},
        {"V_jhb", {"类型", "订单号", "大货款号", "品名", "行数"}},
        {"V_jhsel",
         {"id", "类型", "订单号", "大货款号", "名称", "部位", "颜色", "尺码", "单耗", "订单数量",
          "数量", "已汇报"}},
        {"V_jhbhb",
         {"id", "类型", "订单号", "名称", "颜色", "尺码", "汇报日期", "数量", "录入人",
          "录入时间"}},
        {"V_ddbommx",
         {"id", "订单号", "对应类型", "材料编码", "材料名称", "材料规格", "门幅", "克重", "颜色",
          "尺寸", "部位", "单耗", "对应棉纱", "棉纱名称", "棉纱数量"}},
        {"V_mfljh",
         {"id",           "订单号", "对应类型",   "对应阶段", "材料编码", "材料名称", "门幅",
          "克重",         "颜色",   "供应商编码", "供应商",   "棉纱编码", "棉纱名称", "数量",
          "计划到货日期", "已入库", "已领用",     "录入日期", "录入人",   "单价"}},
        {"V_mfljh_yt",
         {"id",           "订单号", "对应类型",   "对应阶段", "材料编码", "材料名称", "门幅",
          "克重",         "颜色",   "供应商编码", "供应商",   "棉纱编码", "棉纱名称", "数量",
          "计划到货日期", "已入库", "已领用",     "录入日期", "录入人",   "单价"}},
        {"V_mflrk",
         {"id", "jhbsid", "订单号", "对应类型", "材料名称", "入库日期", "数量", "录入日期",
          "录入人", "单据号"}},
        {"V_mflly",
         {"id", "jhbsid", "订单号", "对应类型", "材料名称", "出库日期", "数量", "录入日期",
          "录入人", "单据号"}},
        {"V_xsdds",
         {"id", "订单号", "款号", "品名", "行标题", "列标题", "数量", "最近阶段", "已入库",
          "已发货"}},
        {"V_cylc",
         {"id", "订单号", "款号", "品名", "行标题", "列标题", "对应阶段", "数量", "汇报日期",
          "录入日期", "录入人"}},
        {"V_wxlc",
         {"id", "订单号", "对应类型", "材料编码", "门幅", "克重", "颜色", "对应阶段", "供应商编码",
          "棉纱编码", "数量", "汇报日期", "录入日期", "录入人"}},
        {"zjmtj", {"项目", "金额"}},
        {"zjmyjxx", {"预警项", "预警数"}},
    };
    for (const auto& [view, expected] : cases) {
        db::ResultSet r = run("select * from " + view);
        Strings names;
        for (const auto& c : r.columns) names.push_back(c.name);
        EXPECT_EQ(names, expected) << view;
    }
}

TEST_P(SchemaTest, BomLineKeyIdentifiesOneLineAcrossOrders) {
    run("insert into clda(clbm,clmc,clgg,dw,dylx) values('M1','汗布','32S','kg','经销面料')");
    run("insert into clda(clbm,clmc,clgg,dw,dylx) values('M2','纽扣','18L','个','辅料')");
    // Both orders number their lines 1 and 2.
    for (const char* ddh : {"KZD202403001", "KZD202403002"}) {
        // The text '红,蓝' holds two colours but must stay one line. If the view split it, the count
        // below would be 6 instead of 4.
        run(std::string("insert into boms(id,ddh,dylx,clbm,sl,ys) values(1,'") + ddh +
            "','经销面料','M1',1.5,'红,蓝')");
        run(std::string("insert into boms(id,ddh,dylx,clbm,sl,ys) values(2,'") + ddh +
            "','辅料','M2',4,'红')");
    }
    Strings ids = column("select id from V_ddbommx");
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u);

    // Each key alone finds its line, as the purchase-plan dialogs look it up.
    std::set<std::pair<std::string, std::string>> seen;
    for (const std::string& id : ids) {
        db::ResultSet r =
            run("select 订单号, 材料名称, 颜色 from V_ddbommx where id = '" + id + "'");
        ASSERT_EQ(r.rowCount(), 1u) << id;
        // Two orders times two materials make four distinct pairs. Reaching four shows that no two
        // keys led to the same line.
        seen.emplace(r.at(0, 0).asString(), r.at(0, 1).asString());
        if (r.at(0, 1).asString() == "汗布") {
            EXPECT_EQ(r.at(0, 2).asString(), "红,蓝");
        }
    }
    EXPECT_EQ(seen.size(), 4u);

    // The fabric plan's line query: 单耗 × the order's total.
    db::ResultSet lines =
        run("select *,单耗*1000 as 数量 from V_ddbommx where 订单号='KZD202403002' "
            "and 材料编码='M1'");
    ASSERT_EQ(lines.rowCount(), 1u);
    // The computed column comes after everything that * expands to, so it is the last one. Its
    // value is 1.5 per piece times 1000, which is 1500.
    EXPECT_DOUBLE_EQ(lines.at(0, lines.columns.size() - 1).asDouble(), 1500.0);
}

TEST_P(SchemaTest, PurchasePlanViewsSumReceiptsAndIssuesPerEntry) {
    run("insert into clda(clbm,clmc,dw,dylx) values('M1','汗布','kg','经销面料')");
    run("insert into gysda(gysbm,gysmc) values('G1','华纺')");
    // Two entries that are identical except for their id. Receipts can therefore be told apart by
    // jhbsid alone, and a view that matched on order and material would credit both entries.
    for (int i = 0; i < 2; ++i)
        run("insert into mfljh(ddh,dylx,clbm,ys,sl,dyjd,gysbm,jhdhrq,lrrq,lrr) values("
            "'KZD202403001','经销面料','M1','红',100,'订货','G1','2024-03-20','2024-03-01','张')");
    Strings entries = column("select id from V_mfljh_yt where 订单号='KZD202403001'");
    ASSERT_EQ(entries.size(), 2u);
    const std::string& first = entries[0];
    run("insert into mflrk(jhbsid,ddh,dylx,sl,rkrq) values('" + first +
        "','KZD202403001','经销面料',30,'2024-03-21')");
    run("insert into mflrk(jhbsid,ddh,dylx,sl,rkrq) values('" + first +
        "','KZD202403001','经销面料',25.5,'2024-03-22')");
    run("insert into mflly(jhbsid,ddh,dylx,sl,rkrq) values('" + first +
        "','KZD202403001','经销面料',12,'2024-03-23')");

    for (const char* view : {"V_mfljh", "V_mfljh_yt"}) {
        SCOPED_TRACE(view);
        db::ResultSet r = run(std::string("select id, 已入库, 已领用, 供应商, 材料名称 from ") +
                              view + " where id = '" + first + "'");
        ASSERT_EQ(r.rowCount(), 1u);
        // 30 + 25.5 = 55.5 received and 12 issued. Joining receipts and issues in one step before
        // summing would repeat the single issue for both receipts and give 24, so this also guards
        // against row multiplication.
        EXPECT_DOUBLE_EQ(r.at(0, 1).asDouble(), 55.5);
        EXPECT_DOUBLE_EQ(r.at(0, 2).asDouble(), 12.0);
        EXPECT_EQ(r.at(0, 3).asString(), "华纺");
        EXPECT_EQ(r.at(0, 4).asString(), "汗布");
        db::ResultSet other =
            run(std::string("select 已入库 from ") + view + " where id = '" + entries[1] + "'");
        // The twin entry has no receipts and must show 0, neither the first entry's 55.5 nor a
        // missing row.
        EXPECT_DOUBLE_EQ(other.at(0, 0).asDouble(), 0.0);
    }
    // The receipts were inserted without a material, so the name has to be found through jhbsid
    // and the plan entry.
    EXPECT_EQ(column("select 材料名称 from V_mflrk where jhbsid='" + first + "'"),
              (Strings{"汗布", "汗布"}));
    EXPECT_EQ(column("select 出库日期 from V_mflly where jhbsid='" + first + "'"),
              Strings{"2024-03-23"});
}

TEST_P(SchemaTest, PlanViewsJoinLinesAndReports) {
    run("insert into xsdd(djh,rq,dhkh,pm) values('KZD202403001','2024-03-01','DH-9','T恤')");
    run("insert into jhb(ddh,jhlx) values('KZD202403001','面料')");
    for (const char* size : {"S", "M", "L"})
        run(std::string("insert into jhbs(ddh,jhlx,bomsid,mc,ys,cm,dh,ddsl,sl) values("
                        "'KZD202403001','面料',1,'汗布','红','") +
            size + "',1.2,100,120)");
    // The plan header has three size lines, S, M and L, and 行数 counts them.
    EXPECT_EQ(column("select 行数 from V_jhb where 类型='面料'"), Strings{"3"});
    EXPECT_EQ(column("select 大货款号 from V_jhb where 订单号='KZD202403001'"), Strings{"DH-9"});

    std::string line = scalar("select id from V_jhsel where 类型='面料' and 尺码='M'");
    run("insert into jhbhb(rq,jhid,sl,lrr) values('2024-03-05','" + line + "',40,'张')");
    run("insert into jhbhb(rq,jhid,sl,lrr) values('2024-03-06','" + line + "',15,'张')");
    run("insert into jhbhb(rq,jhid,sl,lrr) values('2024-03-06','',9,'张')");  // nothing picked

    // 40 + 15 = 55. The report of 9 has an empty jhid and must not be added to this or any other
    // line.
    EXPECT_DOUBLE_EQ(
        run("select 已汇报 from V_jhsel where id = '" + line + "'").at(0, 0).asDouble(), 55.0);
    EXPECT_EQ(column("select 尺码 from V_jhbhb where 类型='面料'"), (Strings{"M", "M"}));
    // The report without a line is still listed, so the total is 3. It drops out of the filtered
    // query above because its type would have to come from the line.
    EXPECT_EQ(scalar("select count(*) from V_jhbhb"), "3");
}

TEST_P(SchemaTest, MainWindowPanelFigures) {
    const std::string now = today();
    // Adds an order together with its review row. An order still waiting has that row too, with
    // the reviewer columns left null, so the row's existence alone does not mean reviewed.
    auto order = [&](const std::string& djh, const std::string& rq, bool reviewed) {
        run("insert into xsdd(djh,rq,dhkh,pm) values('" + djh + "','" + rq + "','D','P')");
        run("insert into spxx(djlx,djh,dsrbm,dsr,shrbm,shr,shsj) values('订单审核','" + djh +
            "','admin','系统管理员'," +
            (reviewed ? "'admin','系统管理员','2024-01-01 10:00:00'" : "null,null,null") + ")");
    };
    order("A", now, true);           // reviewed, no bill of materials
    order("B", now, true);           // bill, only a dyeing plan
    order("C", "2001-05-05", true);  // bill and fabric plan
    order("D", now, false);          // waiting for review
    run("insert into bom(ddh) values('B')");
    run("insert into bom(ddh) values('C')");
    run("insert into jhb(ddh,jhlx) values('B','染色')");
    run("insert into jhb(ddh,jhlx) values('C','面料')");
    // A gets two quantity rows on purpose: the order count must stay 3, while the quantity adds
    // both.
    for (auto [djh, sl] : {std::pair{"A", "10"}, {"A", "20"}, {"D", "5"}, {"C", "1000"}})
        run(std::string("insert into xsdds(djh,hbt,lbt,sl) values('") + djh + "','S','红'," + sl +
            ")");
    // Purchase plan: overdue without receipt, overdue but received, due in the future.
    run("insert into mfljh(ddh,sl,jhdhrq) values('B',1,'2000-01-01')");
    run("insert into mfljh(ddh,sl,jhdhrq) values('B',1,'2000-01-02')");
    run("insert into mfljh(ddh,sl,jhdhrq) values('B',1,'2999-12-31')");
    // Picks one of the two overdue entries to receive goods; the other stays without a receipt and
    // is the one expected under 到货逾期.
    std::string received = scalar("select max(id) from mfljh where jhdhrq < '2000-12-31'");
    run("insert into mflrk(jhbsid,sl,rkrq) values('" + received + "',4,'" + now + "')");
    // Dated outside the current month, so it must stay out of the month's receipts, which would
    // otherwise read 54 instead of 4.
    run("insert into mflrk(jhbsid,sl,rkrq) values('" + received + "',50,'2001-01-01')");
    run("insert into mflly(jhbsid,sl,rkrq) values('" + received + "',1.5,'" + now + "')");

    db::ResultSet stats = run("select * from zjmtj");
    std::vector<std::pair<std::string, double>> got;
    for (std::size_t i = 0; i < stats.rowCount(); ++i)
        got.emplace_back(stats.at(i, 0).asString(), stats.at(i, 1).asDouble());
    // Orders A, B and D are dated today, which gives 3, and their quantities are 10 + 20 + 5 = 35.
    // C's 1000 is left out because it dates from 2001. D is the single order not reviewed. The row
    // order is checked as well.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"本月订单数", 3},
                                                                {"本月订单数量", 35},
                                                                {"未审核订单", 1},
                                                                {"本月入库数量", 4},
                                                                {"本月领用数量", 1.5}}));

    db::ResultSet warnings = run("select * from zjmyjxx");
    std::vector<std::pair<std::string, std::string>> warned;
    for (std::size_t i = 0; i < warnings.rowCount(); ++i)
        warned.emplace_back(warnings.at(i, 0).asString(), warnings.at(i, 1).asString());
    // D waits for review. A is reviewed without a bill; D has no bill either but doesn't count, as
    // it isn't reviewed. B has a bill and only a dyeing plan, while C has its fabric plan. Of the
    // purchase entries, one is past its date with nothing received.
    EXPECT_EQ(warned, (std::vector<std::pair<std::string, std::string>>{{"待审核订单", "1"},
                                                                        {"已审核未录BOM", "1"},
                                                                        {"BOM未下面料计划", "1"},
                                                                        {"到货逾期", "1"}}));
}

// TEST_P only defines the test bodies; they run once the suite is instantiated with parameters,
// here the backends.
KORVELL_ON_EACH_BACKEND(SchemaTest);

}  // namespace
}  // namespace korvell
