#include "scale_data.h"

#include <ctime>
#include <string>
#include <vector>

namespace korvell::bench {

namespace {

using db::Backend;

constexpr int kPerMonthMax = 250;

const char* const kColours[] = {"黑色", "白色", "藏青", "大红", "浅灰", "深灰", "米白",
                                "卡其", "墨绿", "天蓝", "玫红", "明黄", "咖啡", "酒红",
                                "军绿", "宝蓝", "橘色", "浅粉", "紫色", "驼色"};
const char* const kSizes[] = {"S", "M", "L", "XL", "XXL", "3XL"};
const char* const kProcesses[] = {"裁剪", "缝制", "整烫", "绣花", "印花",
                                  "洗水", "包装", "检验", "钉扣", "锁边"};
const char* const kProducts[] = {"女式T恤",  "男式POLO衫", "童装卫衣", "女式连衣裙",
                                 "男式夹克", "针织开衫",   "运动长裤", "女式衬衫"};

class Filler {
  public:
    Filler(db::Connection& conn, const std::function<void(const std::string&)>& progress)
        : c_(conn), pg_(conn.backend() == Backend::PostgreSQL), progress_(progress) {}

    void run(const std::string& step, const std::string& sql) {
        if (progress_ && !step.empty()) progress_(step);
        c_.execNative(sql);
    }

    // Backend spellings of the few things the dialects write differently.
    std::string pad(const std::string& e, int n) const {
        return pg_ ? "lpad(CAST(" + e + " AS text), " + std::to_string(n) + ", '0')"
                   : "printf('%0" + std::to_string(n) + "d', " + e + ")";
    }
    std::string addDays(const std::string& date, const std::string& days) const {
        return pg_ ? "(" + date + " + (" + days + "))"
                   : "date(" + date + ", '+' || (" + days + ") || ' days')";
    }
    std::string dateLit(const std::string& iso) const {
        return pg_ ? "DATE '" + iso + "'" : "'" + iso + "'";
    }
    std::string now() const { return pg_ ? "LOCALTIMESTAMP(0)" : "datetime('now', 'localtime')"; }
    std::string dateType() const { return pg_ ? "date" : "DATE"; }
    // One of the texts, picked by an integer expression.
    static std::string pick(const std::string& e, const std::vector<std::string>& texts) {
        std::string s = "CASE (" + e + ") % " + std::to_string(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            s += " WHEN " + std::to_string(i) + " THEN '" + texts[i] + "'";
        return s + " END";
    }

    // A table of the integers 0..n-1.
    void numbers(const std::string& table, int n) {
        run("", "CREATE TABLE " + table + " (i integer PRIMARY KEY)");
        run("", "INSERT INTO " + table + " (i) WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL " +
                    "SELECT i + 1 FROM c WHERE i < " + std::to_string(n - 1) + ") SELECT i FROM c");
    }

  private:
    db::Connection& c_;
    bool pg_;
    const std::function<void(const std::string&)>& progress_;
};

std::string list(const char* const* items, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += std::string(i ? "," : "") + items[i];
    return s;
}

template <std::size_t N>
std::vector<std::string> texts(const char* const (&items)[N]) {
    return std::vector<std::string>(items, items + N);
}

}  // namespace

ScaleData FillScaleData(db::Connection& conn, int orders,
                        const std::function<void(const std::string&)>& progress) {
    Filler f(conn, progress);
    db::Transaction tx(conn);

    const int perMonth = std::min(kPerMonthMax, (orders + 119) / 120);
    const int months = (orders + perMonth - 1) / perMonth;

    // Helper tables: numbers, months (the newest is the current one), colours.
    f.numbers("gen_n", orders);
    f.numbers("gen_k", 60);
    f.run("", "CREATE TABLE gen_m (k integer PRIMARY KEY, ym text, d1 " + f.dateType() + ")");
    {
        std::time_t t = std::time(nullptr);
        std::tm now{};
        localtime_r(&t, &now);
        int y = now.tm_year + 1900, m = now.tm_mon + 1;
        std::vector<std::string> rows;
        for (int k = months - 1; k >= 0; --k) {
            char ym[8], d1[12];
            std::snprintf(ym, sizeof ym, "%04d%02d", y, m);
            std::snprintf(d1, sizeof d1, "%04d-%02d-01", y, m);
            rows.push_back("(" + std::to_string(k) + ", '" + ym + "', " + f.dateLit(d1) + ")");
            if (--m == 0) m = 12, --y;
        }
        std::string sql = "INSERT INTO gen_m (k, ym, d1) VALUES ";
        for (std::size_t i = 0; i < rows.size(); ++i) sql += (i ? ", " : "") + rows[i];
        f.run("", sql);
    }
    f.run("", "CREATE TABLE gen_c (c integer PRIMARY KEY, name text)");
    for (int i = 0; i < 20; ++i)
        f.run("", "INSERT INTO gen_c VALUES (" + std::to_string(i) + ", '" + kColours[i] + "')");
    f.run("", "CREATE TABLE gen_s (s integer PRIMARY KEY, name text)");
    for (int i = 0; i < 6; ++i)
        f.run("", "INSERT INTO gen_s VALUES (" + std::to_string(i) + ", '" + kSizes[i] + "')");
    // Each order's number, date and first colour; a day in its month.
    f.run("",
          "CREATE TABLE gen_o (i integer PRIMARY KEY, djh text, rq " + f.dateType() + ", c0 text)");
    f.run("", "INSERT INTO gen_o SELECT n.i, 'KZD' || m.ym || " +
                  f.pad("n.i % " + std::to_string(perMonth) + " + 1", 3) + ", " +
                  f.addDays("m.d1", "n.i % 28") +
                  ", c.name FROM gen_n n JOIN gen_m m ON m.k = n.i / " + std::to_string(perMonth) +
                  " JOIN gen_c c ON c.c = n.i % 20");
    f.run("", "CREATE UNIQUE INDEX gen_o_djh ON gen_o (djh)");

    // Master data.
    f.run("master data",
          "INSERT INTO khda (khbm, khmc, khdz, khdybm, khdyywy, sfty) SELECT 'KH' || " +
              f.pad("i", 4) + ", '客户' || " + f.pad("i", 4) +
              " || '服饰有限公司', '浙江省宁波市', '外贸部', '业务员' || (i % 12), 0 "
              "FROM gen_n WHERE i < 300");
    f.run("",
          "INSERT INTO gysda (gysbm, gysmc, gysjm, gysdz, gyslxr, gysdh, sfty) SELECT 'GYS' || " +
              f.pad("i", 3) + ", '供应商' || " + f.pad("i", 3) + " || '纺织', 'G' || i, " +
              "'江苏省苏州市', '联系人', '0512-' || (60000000 + i), 0 FROM gen_n WHERE i < 200");
    f.run("",
          "INSERT INTO chfl (flbm, flmc, ffl, lx) VALUES ('01', '面料', '', ''), "
          "('02', '辅料', '', ''), ('03', '棉纱', '', ''), ('0101', '针织面料', '01', '')");
    // Materials: 0-999 bought fabric, 1000-1299 outsourced fabric, 1300-1799 accessories,
    // 1800-1999 yarn.
    const std::string matType =
        "CASE WHEN i < 1000 THEN '经销面料' WHEN i < 1300 THEN '外协面料' "
        "WHEN i < 1800 THEN '辅料' ELSE '棉纱' END";
    f.run("",
          "INSERT INTO clda (clbm, clmc, dw, clgg, clddbm, dylx, sfct, dyms, msgs) SELECT "
          "'CL' || " +
              f.pad("i", 4) + ", " +
              f.pick("i", {"全棉汗布", "涤棉罗纹", "珠地网眼", "空气层", "毛圈卫衣布", "拉架平纹",
                           "华夫格", "双面布"}) +
              " || i, CASE WHEN i < 1300 THEN '公斤' ELSE '个' END, '规格' || (i % 40), "
              "CASE WHEN i < 1300 THEN '0101' WHEN i < 1800 THEN '02' ELSE '03' END, " +
              matType + ", 0, '', 0 FROM gen_n WHERE i < 2000");
    f.run("", "INSERT INTO wxdzb (mlbm, msbm, msgs, msbl) SELECT 'CL' || " +
                  f.pad("1000 + n.i % 300", 4) + ", 'CL' || " +
                  f.pad("1800 + (n.i * 7 + k.i) % 200", 4) +
                  ", 1, CASE k.i WHEN 0 THEN 60 ELSE 40 END FROM gen_n n JOIN gen_k k ON k.i < 2 "
                  "WHERE n.i < 300 ORDER BY n.i, k.i");
    for (int i = 0; i < 20; ++i)
        f.run("",
              std::string("INSERT INTO ewbda (ewbfl, ewbda, sh, yin, ri, sfys) VALUES ('颜色', '") +
                  kColours[i] + "', 'C" + std::to_string(i) + "', '', '', 1)");
    for (int i = 0; i < 6; ++i)
        f.run("",
              std::string("INSERT INTO ewbda (ewbfl, ewbda, sh, yin, ri, sfys) VALUES ('尺码', '") +
                  kSizes[i] + "', '', '', '', 0)");
    for (const char* p : kProcesses)
        f.run("", std::string("INSERT INTO lcda (lcda) VALUES ('") + p + "')");

    // Orders, their cells, reviews and routes.
    const std::string colourList =
        "c0.name || ',' || c1.name || ',' || c2.name || ',' || "
        "c3.name || ',' || c4.name";
    std::string colourJoins;
    for (int j = 0; j < 5; ++j)
        colourJoins += " JOIN gen_c c" + std::to_string(j) + " ON c" + std::to_string(j) +
                       ".c = (o.i + " + std::to_string(j * 3) + ") % 20";
    f.run("orders",
          "INSERT INTO xsdd (djh, rq, ypkh, kh, dhkh, pm, jp, hbtbt, hbt, lbt, zdr, fc, rs, zs) "
          "SELECT o.djh, o.rq, 'YP' || " +
              f.pad("o.i", 6) + ", 'KH' || " + f.pad("(o.i * 7) % 300", 4) + ", 'DH' || " +
              f.pad("o.i", 6) + ", " + f.pick("o.i", texts(kProducts)) + ", 0, '尺码', '" +
              list(kSizes, 6) + "', " + colourList + ", '系统管理员', 3, 2, 1 FROM gen_o o" +
              colourJoins + " ORDER BY o.i");
    f.run("order cells",
          "INSERT INTO xsdds (djh, hbt, lbt, sl) SELECT o.djh, s.name, c.name, "
          "20 + (o.i * 13 + k.i * 7 + s.s * 3) % 200 FROM gen_o o JOIN gen_s s ON 1 = 1 "
          "JOIN gen_k k ON k.i < 5 JOIN gen_c c ON c.c = (o.i + k.i * 3) % 20 "
          "ORDER BY o.i, s.s, k.i");
    // Reviewed except every 40th order and the last ten.
    const std::string pending = "(o.i % 40 = 0 OR o.i >= " + std::to_string(orders - 10) + ")";
    f.run("reviews",
          "INSERT INTO spxx (djlx, djh, dsrbm, dsr, shrbm, shr, shsj) SELECT '订单审核', "
          "o.djh, 'admin', '系统管理员', CASE WHEN " +
              pending + " THEN '' ELSE 'admin' END, CASE WHEN " + pending +
              " THEN '' ELSE '系统管理员' END, CASE WHEN " + pending + " THEN NULL ELSE " +
              f.now() + " END FROM gen_o o ORDER BY o.i");
    f.run("",
          "INSERT INTO spxx (djlx, djh, dsrbm, dsr, shrbm, shr, shsj) SELECT '订单工艺', o.djh, "
          "'admin', '系统管理员', 'admin', '系统管理员', NULL FROM gen_o o WHERE NOT " +
              pending + " ORDER BY o.i");
    f.run("routes", "INSERT INTO ddlc (ddh, px, lc) SELECT o.djh, k.i + 1, " +
                        f.pick("o.i + k.i", texts(kProcesses)) +
                        " FROM gen_o o JOIN gen_k k ON k.i < 3 WHERE NOT " + pending +
                        " ORDER BY o.i, k.i");

    // Bills of materials: every reviewed order except every 33rd.
    const std::string hasBom = "NOT " + pending + " AND o.i % 33 <> 5";
    f.run("bills of materials", "INSERT INTO bom (ddh, lc, fc, rs, zs, zb, lsdx) SELECT o.djh, " +
                                    f.pick("o.i", texts(kProcesses)) +
                                    ", 3, 2, 1, 100, 0 FROM gen_o o WHERE " + hasBom +
                                    " ORDER BY o.i");
    // Lines 0-5 bought fabric, 6-8 outsourced fabric, 9-12 accessories, 13-14 yarn.
    const std::string lineType =
        "CASE WHEN k.i < 6 THEN '经销面料' WHEN k.i < 9 THEN '外协面料' "
        "WHEN k.i < 13 THEN '辅料' ELSE '棉纱' END";
    const std::string lineMaterial =
        "'CL' || " + f.pad(
                         "CASE WHEN k.i < 6 THEN (o.i * 11 + k.i) % 1000 "
                         "WHEN k.i < 9 THEN 1000 + (o.i * 5 + k.i) % 300 "
                         "WHEN k.i < 13 THEN 1300 + (o.i * 3 + k.i) % 500 "
                         "ELSE 1800 + (o.i + k.i) % 200 END",
                         4);
    f.run("bill-of-materials lines",
          "INSERT INTO boms (id, ddh, dylx, clbm, mf, kz, sl, mltz, sfyt, bw, ys, cm, mc, dyms, "
          "msmc, mssl) SELECT k.i + 1, o.djh, " +
              lineType + ", " + lineMaterial + ", " + f.pick("k.i", {"150", "160", "170", "180"}) +
              ", " + f.pick("k.i", {"180", "200", "220"}) + ", 0.2 + (k.i % 7) * 0.15, '', '', " +
              f.pick("k.i", {"大身", "袖子", "领口", "下摆", "口袋"}) + ", x.lbt, x.hbt, " +
              f.pick("k.i", {"全棉汗布", "涤棉罗纹", "纽扣", "拉链", "吊牌"}) +
              " || ' 有效门幅180', '', '', 0 FROM gen_o o JOIN xsdd x ON x.djh = o.djh "
              "JOIN gen_k k ON k.i < 15 WHERE " +
              hasBom + " ORDER BY o.i, k.i");

    // Plans: the five kinds for nine orders out of ten with a bill of materials.
    const std::string hasPlan = hasBom + " AND o.i % 10 <> 3";
    const std::string planKind =
        "CASE WHEN k.i < 20 THEN '面料' WHEN k.i < 28 THEN '染色' "
        "WHEN k.i < 36 THEN '织造' WHEN k.i < 42 THEN '棉纱' ELSE '辅料' END";
    f.run("plans", "INSERT INTO jhb (ddh, jhlx) SELECT o.djh, " +
                       f.pick("k.i", {"面料", "染色", "织造", "棉纱", "辅料"}) +
                       " FROM gen_o o JOIN gen_k k ON k.i < 5 WHERE " + hasPlan +
                       " ORDER BY o.i, k.i");
    f.run("plan lines",
          "INSERT INTO jhbs (ddh, jhlx, bomsid, mc, bw, ys, cm, dh, ddsl, sl) SELECT o.djh, " +
              planKind + ", k.i % 15 + 1, " +
              f.pick("k.i", {"全棉汗布", "涤棉罗纹", "珠地网眼", "纽扣", "拉链", "棉纱32S"}) +
              ", " + f.pick("k.i", {"大身", "袖子", "领口"}) + ", c.name, s.name, " +
              "0.2 + (k.i % 7) * 0.15, 20 + (o.i + k.i) % 200, " +
              "(0.2 + (k.i % 7) * 0.15) * (20 + (o.i + k.i) % 200) * 1.06 FROM gen_o o "
              "JOIN gen_k k ON k.i < 50 JOIN gen_c c ON c.c = (o.i + (k.i % 5) * 3) % 20 "
              "JOIN gen_s s ON s.s = k.i % 6 WHERE " +
              hasPlan + " ORDER BY o.i, k.i");
    f.run("plan reports",
          "INSERT INTO jhbhb (rq, jhid, sl, lrr, lrsj) SELECT " + f.addDays("o.rq", "40") +
              ", CAST(j.id AS TEXT), 10 + j.id % 90, '系统管理员', " + f.now() +
              " FROM jhbs j JOIN gen_o o ON o.djh = j.ddh WHERE j.id % 5 < 2 ORDER BY j.id");

    // Purchase plan: bill-of-materials lines 1-10 of each order.
    f.run("purchase plan",
          "INSERT INTO mfljh (ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, lrrq, "
          "lrr) SELECT b.ddh, b.dylx, b.clbm, b.mf, b.kz, o.c0, 100 + (o.i + b.id) % 900, "
          "CASE b.dylx WHEN '外协面料' THEN " +
              f.pick("b.id", {"采购棉纱计划", "织造计划", "染色计划"}) +
              " ELSE '订货' END, 'GYS' || " + f.pad("(o.i * 3 + b.id) % 200", 3) +
              ", CASE b.dylx WHEN '外协面料' THEN 'CL' || " +
              f.pad("1800 + (o.i + b.id) % 200", 4) + " ELSE '' END, " +
              f.addDays("o.rq", "30 + b.id") + ", " + f.addDays("o.rq", "2") +
              ", '系统管理员' FROM boms b JOIN gen_o o ON o.djh = b.ddh WHERE b.id <= 10 "
              "ORDER BY o.i, b.id");
    // Two receipts and two issues for nine entries out of ten.
    for (const char* table : {"mflrk", "mflly"}) {
        f.run(table, std::string("INSERT INTO ") + table +
                         " (jhbsid, ddh, dylx, clbm, mf, kz, ys, sl, rkrq, lrrq, lrr) SELECT "
                         "CAST(m.id AS TEXT), m.ddh, m.dylx, '', '', '', '', m.sl / 2, " +
                         f.addDays("m.jhdhrq", "k.i * 3") + ", " +
                         f.addDays("m.jhdhrq", "k.i * 3") +
                         ", '系统管理员' FROM mfljh m JOIN gen_k k ON k.i < 2 "
                         "WHERE m.id % 10 <> 0 ORDER BY m.id, k.i");
    }

    // Process reports: one per cell, and one per outsourced stage entry.
    f.run("garment reports",
          "INSERT INTO cylc (xsddsid, ddh, kh, pm, hbt, lbt, dyjd, sl, hbrq, lrrq, lrr) SELECT "
          "CAST(d.id AS TEXT), d.djh, x.dhkh, x.pm, d.hbt, d.lbt, " +
              f.pick("d.id", {"裁剪", "缝制", "整烫", "入库", "发货"}) + ", d.sl, " +
              f.addDays("o.rq", "60 + d.id % 20") + ", " + f.addDays("o.rq", "60 + d.id % 20") +
              ", '系统管理员' FROM xsdds d JOIN xsdd x ON x.djh = d.djh "
              "JOIN gen_o o ON o.djh = d.djh ORDER BY d.id");
    f.run("outsourced reports",
          "INSERT INTO wxlc (ddh, dylx, clbm, mf, kz, ys, dyjd, gysbm, msbm, sl, hbrq, lrrq, lrr) "
          "SELECT m.ddh, m.dylx, m.clbm, m.mf, m.kz, m.ys, m.dyjd, m.gysbm, m.msbm, m.sl, " +
              f.addDays("m.jhdhrq", "5") + ", " + f.addDays("m.jhdhrq", "5") +
              ", '系统管理员' FROM mfljh m WHERE m.dylx = '外协面料' ORDER BY m.id");

    for (const char* t : {"gen_o", "gen_s", "gen_c", "gen_m", "gen_k", "gen_n"})
        f.run("", std::string("DROP TABLE ") + t);
    tx.commit();
    if (progress) progress("analyze");
    if (conn.backend() == Backend::PostgreSQL) {
        // The tables of this schema only: a plain ANALYZE visits every table of the database,
        // and fails on one that another session drops meanwhile (test processes side by side).
        db::ResultSet tables = conn.execNative(
            "SELECT quote_ident(tablename) FROM pg_catalog.pg_tables "
            "WHERE schemaname = current_schema()");
        for (std::size_t i = 0; i < tables.rowCount(); ++i)
            conn.execNative("ANALYZE " + tables.at(i, 0).asString());
    } else {
        conn.execNative("ANALYZE");
    }
    conn.invalidateSchema();

    ScaleData d;
    d.orders = orders;
    auto number = [&](int i) {
        db::ResultSet r = conn.execNative("SELECT djh FROM xsdd ORDER BY djh LIMIT 1 OFFSET " +
                                          std::to_string(i));
        return r.rowCount() ? r.at(0, 0).asString() : std::string();
    };
    d.firstOrder = number(0);
    // An order with a bill of materials, plans and purchase entries.
    db::ResultSet mid =
        conn.execNative("SELECT ddh FROM jhb WHERE jhlx = '面料' ORDER BY ddh LIMIT 1 OFFSET " +
                        std::to_string(orders / 3));
    d.middleOrder = mid.rowCount() ? mid.at(0, 0).asString() : std::string();
    d.lastOrder = number(orders - 1);
    return d;
}

}  // namespace korvell::bench
