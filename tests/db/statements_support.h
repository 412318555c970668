#pragma once

// Shared pieces of the statement tests: a small coherent factory data set, the statement
// pieces every screen composes alike (scratch-table batches), and a runner for tables of
// cases. Every statement runs through Query, the way the screens run theirs, so the dialect
// layer and the dataset both take part.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "db/quoting.h"
#include "db/value.h"
#include "support/test_db.h"

namespace korvell::test::statements {

using Rows = std::vector<std::string>;

// The workstation the scratch tables belong to: office PCs are named with hyphens.
inline const std::string kWorkstation = "PC-01";

// Orders of the data set: one of February, two of March 2024.
inline const std::string kFebOrder = "KZD202402007";
inline const std::string kOrder1 = "KZD202403001";
inline const std::string kOrder2 = "KZD202403002";

inline std::string lit(std::string_view v) {
    return db::quoteLiteral(v);
}
inline std::string ident(std::string_view v) {
    return db::quoteIdent(v);
}
inline std::string num(double v) {
    return db::formatNumber(v);
}

inline std::string joinWith(std::initializer_list<std::string_view> parts, std::string_view sep) {
    std::string out;
    bool first = true;
    for (std::string_view p : parts) {
        if (!first) out += sep;
        first = false;
        out += p;
    }
    return out;
}
// One expected row: cells joined by tabs.
inline std::string row(std::initializer_list<std::string_view> cells) {
    return joinWith(cells, "\t");
}
// Lines of one statement or batch, as the screens add them to a query one by one.
inline std::string lines(std::initializer_list<std::string_view> ls) {
    return joinWith(ls, "\n");
}

// A scratch table's name as every statement writes it: delimited.
inline std::string scratch(std::string_view suffix, std::string_view ws = kWorkstation) {
    return ident("tmp_" + std::string(ws) + "_" + std::string(suffix));
}

// The index-options line every scratch table's create batch carries.
inline const std::string kIndexOptions =
    " )WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = OFF, "
    "ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY] ";

// Drop batch of the matrix, plan and plan-source tables (the BOM editor's has its own
// trailing blanks, see bomsDropBatch).
inline std::string dropBatch(std::string_view suffix, std::string_view ws = kWorkstation) {
    const std::string name = "[dbo]." + scratch(suffix, ws);
    return lines({" IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N" +
                      lit(name) + ") AND type in (N'U'))",
                  " DROP TABLE " + name});
}

inline std::string ewbCreateBatch(std::string_view ws = kWorkstation) {
    return lines(
        {" CREATE TABLE [dbo]." + scratch("ewb", ws) + "( ", " [id] [int] IDENTITY(1,1) NOT NULL, ",
         " CONSTRAINT " + ident("PK_tmp_" + std::string(ws) + "_ewb") + " PRIMARY KEY CLUSTERED  ",
         " (  ", " [id] ASC   ", kIndexOptions, " ) ON [PRIMARY]"});
}

inline std::string bomsDropBatch(std::string_view ws = kWorkstation) {
    const std::string name = "[dbo]." + scratch("boms", ws);
    return lines({" IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N" +
                      lit(name) + ") AND type in (N'U')) ",
                  " DROP TABLE " + name + " "});
}

inline std::string bomsCreateBatch(std::string_view ws = kWorkstation) {
    return lines({" CREATE TABLE [dbo]." + scratch("boms", ws) + "(   ",
                  " [id] [int] NULL,   ",
                  " [ddh] [varchar](50) NULL,  ",
                  " [dylx] [varchar](50) NULL,  ",
                  " [clbm] [varchar](50) NULL,  ",
                  " [clmc] [varchar](50) NULL,  ",
                  " [clgg] [varchar](50) NULL,  ",
                  " [mltz] [varchar](50) NULL,  ",
                  " [sfyt] [varchar](50) NULL,  ",
                  " [mf] [varchar](50) NULL,  ",
                  " [kz] [varchar](50) NULL,  ",
                  " [sl] [float] NULL,  ",
                  " [mc] [varchar](500) NULL,  ",
                  " [dyms] [varchar](50) NULL,  ",
                  " [msmc] [varchar](50) NULL,  ",
                  " [mssl] [float] NULL,  ",
                  " [bw] [varchar](200) NULL,  ",
                  " [ys] [varchar](200) NULL,  ",
                  " [cm] [varchar](200) NULL,  ",
                  " [tmpid] [int] IDENTITY(1,1) NOT NULL,  ",
                  " CONSTRAINT " + ident("PK_tmp_" + std::string(ws) + "_boms") +
                      " PRIMARY KEY CLUSTERED   ",
                  " ( ",
                  " [tmpid] ASC   ",
                  kIndexOptions,
                  " ) ON [PRIMARY] "});
}

inline std::string jhscsCreateBatch(std::string_view ws = kWorkstation) {
    return lines({" CREATE TABLE [dbo]." + scratch("jhscs", ws) + "(   ",
                  " [id] [int] IDENTITY(1,1) NOT NULL,   ", " [ddh] [varchar](50) NULL,  ",
                  " [jhlx] [varchar](50) NULL,  ", " [mc] [varchar](500) NULL,  ",
                  " [bw] [varchar](200) NULL,  ", " [ys] [varchar](200) NULL,  ",
                  " [cm] [varchar](200) NULL,  ", " [dh] [float] NULL,  ",
                  " [ddsl] [float] NULL,  ", " [sl] [float] NULL,  ", " [bomsid] [int] NULL,  ",
                  " CONSTRAINT " + ident("PK_tmp_" + std::string(ws) + "_jhscs") +
                      " PRIMARY KEY CLUSTERED  ",
                  " (   ", " [id] ASC   ", kIndexOptions, " ) ON [PRIMARY] "});
}

inline std::string bomsdrCreateBatch(std::string_view ws = kWorkstation) {
    return lines({" CREATE TABLE [dbo]." + scratch("bomsdr", ws) + "(   ",
                  " [id] [int] IDENTITY(1,1) NOT NULL,   ",
                  " [ddh] [varchar](50) NULL,  ",
                  " [dylx] [varchar](50) NULL,  ",
                  " [clbm] [varchar](50) NULL,  ",
                  " [clmc] [varchar](50) NULL,  ",
                  " [clgg] [varchar](50) NULL,  ",
                  " [mltz] [varchar](50) NULL,  ",
                  " [sfyt] [varchar](50) NULL,  ",
                  " [mf] [varchar](50) NULL,   ",
                  " [kz] [varchar](50) NULL,  ",
                  " [sl] [float] NULL,  ",
                  " [mc] [varchar](500) NULL,  ",
                  " [dyms] [varchar](50) NULL,  ",
                  " [msmc] [varchar](50) NULL,  ",
                  " [mssl] [float] NULL,   ",
                  " [bw] [varchar](200) NULL,  ",
                  " [ys] [varchar](200) NULL,  ",
                  " [cm] [varchar](200) NULL,  ",
                  " [bomsid] [int] NULL,  ",
                  " CONSTRAINT " + ident("PK_tmp_" + std::string(ws) + "_bomsdr") +
                      " PRIMARY KEY CLUSTERED  ",
                  " (   ",
                  " [id] ASC   ",
                  kIndexOptions,
                  " ) ON [PRIMARY] "});
}

// What a read must give.
struct Expect {
    Rows rows = {};
    // Columns compared, in this order (looked up by name); empty: every column.
    std::vector<std::string> pick = {};
    bool ordered = false;
    // Column names of the result, tab-joined; empty: not checked.
    std::string header = {};
    // Rows are not compared (a result whose values depend on today's date).
    bool anyRows = false;
};

// One statement as a screen composes it. A read is opened and its rows compared; a write is
// executed and then `check` is opened and compared. `setup` runs first. Each case runs in a
// transaction that is rolled back, so cases do not see each other's writes.
struct Case {
    std::string name;
    std::string sql;
    bool write = false;
    std::string check;
    Expect expect;
    std::vector<std::string> setup = {};
};

inline Case rd(std::string name, std::string sql, Rows rows, Expect opts = {}) {
    opts.rows = std::move(rows);
    return Case{std::move(name), std::move(sql), false, {}, std::move(opts), {}};
}

inline Case wr(std::string name, std::string sql, std::string check, Rows rows, Expect opts = {}) {
    opts.rows = std::move(rows);
    return Case{std::move(name), std::move(sql), true, std::move(check), std::move(opts), {}};
}

inline Case withSetup(Case c, std::vector<std::string> setup) {
    c.setup = std::move(setup);
    return c;
}

// A row written through a dataset, as the editors and dialogs write theirs: open the
// statement, append a row (or move to a row and edit or delete it), set columns by name,
// post; then `check` is opened and compared. Rolled back like a Case.
struct DatasetCase {
    enum class Action { Append, Edit, Delete, EditEach };
    std::string name = {};
    std::string open = {};
    Action action = Action::Append;
    // Edit/Delete: the row whose column (first) reads as the text (second); empty: first row.
    std::pair<std::string, std::string> locate = {};
    std::vector<std::pair<std::string, db::Value>> fields = {};
    std::string check = {};
    Expect expect = {};
    std::vector<std::string> setup = {};
};

// Puts a statement's lines into a query, as the screens do: clear, then one line at a time.
inline void setLines(db::Query& q, std::string_view sql) {
    q.close();
    q.clearSql();
    std::size_t start = 0;
    while (true) {
        std::size_t nl = sql.find('\n', start);
        q.addSql(
            sql.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

inline std::string describe(const Rows& rows) {
    std::string out;
    for (const std::string& r : rows) out += "    [" + r + "]\n";
    if (rows.empty()) out = "    (no rows)\n";
    return out;
}

// The test data: a fresh database with the schema, filled the way the office would have
// filled it: master data, two March orders and a February one with their matrices, review
// rows and route, a bill of materials, saved plans and reports, purchase plan entries with
// receipts and issues, and process reports.
class StatementFixture : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || !conn_) return;
        loadDataset();
    }

    // Runs a write (or batch) through a query, as the screens do.
    std::int64_t exec(const std::string& sql) {
        db::Query q(conn());
        setLines(q, sql);
        return q.execSql();
    }

    // Opens a read and returns its rows (picked columns, tab-joined) and its header.
    Rows read(const std::string& sql, const std::vector<std::string>& pick = {},
              std::string* header = nullptr) {
        db::Query q(conn());
        setLines(q, sql);
        q.open();
        if (header) {
            header->clear();
            for (int i = 0; i < q.fieldCount(); ++i) {
                if (i) *header += '\t';
                *header += q.fieldName(i);
            }
        }
        Rows out;
        for (q.first(); !q.eof(); q.next()) {
            std::string r;
            if (pick.empty()) {
                for (int i = 0; i < q.fieldCount(); ++i) {
                    if (i) r += '\t';
                    r += q.field(i).asString();
                }
            } else {
                bool first = true;
                for (const std::string& name : pick) {
                    if (!first) r += '\t';
                    first = false;
                    r += q.field(name).asString();
                }
            }
            out.push_back(std::move(r));
        }
        return out;
    }

    // The first column of the first row, as text ("" when there is none).
    std::string value(const std::string& sql) {
        Rows r = read(sql);
        if (r.empty()) return {};
        return r.front().substr(0, r.front().find('\t'));
    }

    // Compares a read with its expectation; returns false (after reporting) on a difference.
    bool expectRead(const std::string& what, const std::string& sql, const Expect& e) {
        std::string header;
        Rows actual = read(sql, e.pick, &header);
        bool ok = true;
        if (!e.header.empty() && header != e.header) {
            ADD_FAILURE() << what << ": columns differ\n  statement: " << sql << "\n  expected: ["
                          << e.header << "]\n  actual:   [" << header << "]";
            ok = false;
        }
        if (e.anyRows) return ok;
        Rows expected = e.rows;
        if (!e.ordered) {
            std::sort(expected.begin(), expected.end());
            std::sort(actual.begin(), actual.end());
        }
        if (actual != expected) {
            ADD_FAILURE() << what << ": rows differ" << (e.ordered ? " (ordered)" : "")
                          << "\n  statement: " << sql << "\n  expected:\n"
                          << describe(expected) << "  actual:\n"
                          << describe(actual);
            ok = false;
        }
        return ok;
    }

    // Runs a table of cases, each in a transaction that is rolled back afterwards.
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string running;
            try {
                db::Transaction tx(conn());
                for (const std::string& s : c.setup) {
                    running = s;
                    exec(s);
                }
                running = c.sql;
                if (c.write) {
                    exec(c.sql);
                    running = c.check;
                    expectRead(c.name, c.check, c.expect);
                } else {
                    expectRead(c.name, c.sql, c.expect);
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << ": " << e.what() << "\n  statement: " << running;
            }
        }
    }

    // Runs a table of dataset writes, each in a transaction that is rolled back afterwards.
    void runDatasetCases(const std::vector<DatasetCase>& cases) {
        using Action = DatasetCase::Action;
        for (const DatasetCase& c : cases) {
            SCOPED_TRACE(c.name);
            std::string step;
            try {
                db::Transaction tx(conn());
                for (const std::string& s : c.setup) {
                    step = s;
                    exec(s);
                }
                step = "open: " + c.open;
                db::Query q(conn());
                setLines(q, c.open);
                q.open();
                auto assign = [&] {
                    for (const auto& [name, v] : c.fields) {
                        step = "set " + name + " after: " + c.open;
                        q.setField(name, v);
                    }
                    step = "post after: " + c.open;
                    q.post();
                };
                if (c.action == Action::Append) {
                    step = "append after: " + c.open;
                    q.append();
                    assign();
                } else if (c.action == Action::EditEach) {
                    for (q.first(); !q.eof(); q.next()) {
                        step = "edit after: " + c.open;
                        q.edit();
                        assign();
                    }
                } else {
                    q.first();
                    if (!c.locate.first.empty())
                        while (!q.eof() && q.field(c.locate.first).asString() != c.locate.second)
                            q.next();
                    if (q.eof()) {
                        ADD_FAILURE() << c.name << ": no row to act on\n  statement: " << c.open;
                        continue;
                    }
                    if (c.action == Action::Edit) {
                        step = "edit after: " + c.open;
                        q.edit();
                        assign();
                    } else {
                        step = "delete after: " + c.open;
                        q.deleteCurrent();
                    }
                }
                step = c.check;
                expectRead(c.name, c.check, c.expect);
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << ": " << e.what() << "\n  at: " << step;
            }
        }
    }

    // Keys the server assigned to the data set's rows.
    // A bill-of-materials line (V_ddbommx.id) by order, material and yarn code.
    std::string bomLine(const std::string& ddh, const std::string& clbm,
                        const std::string& yarn = "") const {
        auto it = bomLines_.find(ddh + "|" + clbm + "|" + yarn);
        return it == bomLines_.end() ? "?" : it->second;
    }
    // A plan line (V_jhsel.id) by kind, order, colour and size.
    std::string planLine(const std::string& kind, const std::string& ddh, const std::string& colour,
                         const std::string& size) const {
        auto it = planLines_.find(kind + "|" + ddh + "|" + colour + "|" + size);
        return it == planLines_.end() ? "?" : it->second;
    }
    // An order cell (xsdds.id).
    std::string cell(const std::string& djh, const std::string& hbt, const std::string& lbt) const {
        auto it = cells_.find(djh + "|" + hbt + "|" + lbt);
        return it == cells_.end() ? "?" : it->second;
    }

    // Planned quantity as the server computes it: dh*ddsl*(p1)/100*(p2)/100 ... left to right.
    static double planQty(double dh, double ddsl, std::initializer_list<int> factors) {
        double v = dh * ddsl;
        for (int f : factors) {
            v = v * f;
            v = v / 100;
        }
        return v;
    }

  private:
    void load(const std::string& sql) {
        try {
            conn().exec(sql);
        } catch (const std::exception& e) {
            FAIL() << "loading the data set failed: " << e.what() << "\n  statement: " << sql;
        }
    }

    void loadDataset();
    void lookUpKeys();

    std::map<std::string, std::string> bomLines_, planLines_, cells_;
};

inline void StatementFixture::loadDataset() {
    auto L = [this](const std::string& s) {
        if (!HasFatalFailure()) load(s);
    };

    // Operators: the seed administrator plus three; their rights (the administrator's rows
    // come with the seed).
    L("insert into yhb(yhbm,yhxm,yhmm) values('zs','张三','')");
    L("insert into yhb(yhbm,yhxm,yhmm) values('ls','李四','')");
    L("insert into yhb(yhbm,yhxm,yhmm) values(" + lit("o'n") + "," + lit("O'Neil") + ",'')");
    for (const char* r : {"('zs','10',0)", "('zs','1001',1)", "('zs','20',1)", "('zs','2001',1)",
                          "('zs','2002',0)"})
        L(std::string("insert into yhqx(yhid,qxid,sfqx) values") + r);

    // Customers and suppliers.
    L("insert into khda(khbm,khmc,khdz,khdybm,khdyywy,sfty) values('C001','东方服饰',"
      "'上海市浦东新区','外贸部','王五',0)");
    L("insert into khda(khbm,khmc,khdz,khdybm,khdyywy,sfty) values('C002'," + lit("O'Neil & Sons") +
      ",'5 Main St, Leeds','Export'," + lit("Jane \"JJ\" Doe") + ",0)");
    L("insert into khda(khbm,khmc,khdz,khdybm,khdyywy,sfty) values('C003','ÄRO Textil GmbH',"
      "'Wien','','',1)");
    L("insert into gysda(gysbm,gysmc,gysjm,gysdz,gyslxr,gysdh,sfty) values('S001','华纺纱业',"
      "'HF','江苏南通','陈工','0513-1234',0)");
    L("insert into gysda(gysbm,gysmc,gysjm,gysdz,gyslxr,gysdh,sfty) values('S002',"
      "'Östra Garn AB','OG','Borås','Eva','+46 33',0)");

    // Categories and one material of each type (two outsourced fabrics, two yarns).
    L("insert into chfl(flbm,flmc,ffl,lx) values('01','面料','','经销面料')");
    L("insert into chfl(flbm,flmc,ffl,lx) values('02','外协面料','','外协面料')");
    L("insert into chfl(flbm,flmc,ffl,lx) values('03','辅料','','辅料')");
    L("insert into chfl(flbm,flmc,ffl,lx) values('04','棉纱','','棉纱')");
    L("insert into chfl(flbm,flmc,ffl,lx) values('0101','针织布','01','经销面料')");
    const char* materials[] = {
        "('M001','汗布','米','180cm','0101','经销面料',1,'',0)",
        "('F001','罗纹布','kg','1x1','02','外协面料',0,'',0)",
        "('A001','纽扣','个','18L','03','辅料',0,'',0)",
        "('Y001','精梳棉纱','kg','40S','04','棉纱',0,'',0)",
        "('Y002','氨纶丝','kg','20D','04','棉纱',0,'',0)",
        "('F002','双面布','kg','','02','外协面料',0,'Y001',1.05)",
    };
    for (const char* m : materials)
        L(std::string("insert into clda(clbm,clmc,dw,clgg,clddbm,dylx,sfct,dyms,msgs) values") + m);

    // Matrix titles: colours with numbers and foreign names, sizes, parts.
    const std::string titles[] = {
        "('颜色','Navy Blue','C01','Navy Blue','紺',1)",
        "('颜色'," + lit("O'Neil") + ",'C02'," + lit("O'Neil Green") + ",'緑',1)",
        "('颜色','红色','C03','Red','赤',1)",
        "('尺码','S','','','',0)",
        "('尺码','M','','','',0)",
        "('尺码','XL[2]','','','',0)",
        "('部位','大身','','','',0)",
    };
    for (const std::string& t : titles)
        L("insert into ewbda(ewbfl,ewbda,sh,yin,ri,sfys) values" + t);

    // Yarn make-up: F001 adds up to 100, F002 to 99.5.
    L("insert into wxdzb(mlbm,msbm,msgs,msbl) values('F001','Y001',1.2,60)");
    L("insert into wxdzb(mlbm,msbm,msgs,msbl) values('F001','Y002',1.1,40)");
    L("insert into wxdzb(mlbm,msbm,msgs,msbl) values('F002','Y001',1.05,60)");
    L("insert into wxdzb(mlbm,msbm,msgs,msbl) values('F002','Y002',1.05,39.5)");

    // Process names; one entered twice.
    for (const char* p : {"裁剪", "缝制", "整烫", "缝制"})
        L(std::string("insert into lcda(lcda) values('") + p + "')");

    // Orders: sizes down, colours across.
    L("insert into xsdd(djh,rq,ypkh,kh,dhkh,pm,jp,hbtbt,hbt,lbt,zdr) values('" + kFebOrder +
      "','2024-02-27','YP-00','C001','DH-2312','童装背心',0,'尺码','均码','白色','张三')");
    L("insert into xsdd(djh,rq,ypkh,kh,dhkh,pm,jp,hbtbt,hbt,lbt,zdr,fc,rs,zs) values('" + kOrder1 +
      "','2024-03-05','YP-01','C001','DH-2401','男式T恤',1,'尺码','S,M,XL[2]'," +
      lit("\"Navy Blue\",O'Neil") + ",'系统管理员',5,3,2)");
    L("insert into xsdd(djh,rq,ypkh,kh,dhkh,pm,jp,hbtbt,hbt,lbt,zdr) values('" + kOrder2 +
      "','2024-03-18'," + lit("YP'02") + ",'C002','DH-2402'," + lit("女式开衫 O'Neil") +
      ",0,'尺码','M','红色','张三')");
    L("insert into xsdds(djh,hbt,lbt,sl) values('" + kFebOrder + "','均码','白色',10)");
    const std::pair<std::string, int> cells1[] = {{"S|Navy Blue", 100},    {"S|O'Neil", 120},
                                                  {"M|Navy Blue", 200},    {"M|O'Neil", 0},
                                                  {"XL[2]|Navy Blue", 50}, {"XL[2]|O'Neil", 30}};
    for (const auto& [key, qty] : cells1) {
        const std::string hbt = key.substr(0, key.find('|'));
        const std::string lbt = key.substr(key.find('|') + 1);
        L("insert into xsdds(djh,hbt,lbt,sl) values('" + kOrder1 + "'," + lit(hbt) + "," +
          lit(lbt) + "," + std::to_string(qty) + ")");
    }
    L("insert into xsdds(djh,hbt,lbt,sl) values('" + kOrder2 + "','M','红色',80)");

    // Review rows: the February order and order 1 reviewed, order 2 waiting for zs.
    L("insert into spxx(djlx,djh,dsrbm,dsr,shrbm,shr,shsj) values('订单审核','" + kFebOrder +
      "','zs','张三','zs','张三','2024-02-28 08:00:00')");
    L("insert into spxx(djlx,djh,dsrbm,dsr,shrbm,shr,shsj) values('订单审核','" + kOrder1 +
      "','admin','系统管理员','admin','系统管理员','2024-03-06 09:30:00')");
    L("insert into spxx(djlx,djh,dsrbm,dsr) values('订单工艺','" + kOrder1 + "','zs','张三')");
    L("insert into spxx(djlx,djh,dsrbm,dsr) values('订单审核','" + kOrder2 + "','zs','张三')");

    // Route of order 1, entered out of order.
    L("insert into ddlc(ddh,px,lc) values('" + kOrder1 + "',2,'整烫')");
    L("insert into ddlc(ddh,px,lc) values('" + kOrder1 + "',0,'裁剪')");
    L("insert into ddlc(ddh,px,lc) values('" + kOrder1 + "',1,'缝制')");

    // Bills of materials. Order 1: a bought fabric, an outsourced fabric split into its two
    // yarns, an accessory. Order 2: an accessory and a line whose material is gone.
    L("insert into bom(ddh,lc,fc,rs,zs,zb,lsdx) values('" + kOrder1 +
      "','裁剪,缝制,整烫',5,3,2,1.1,0.5)");
    L("insert into bom(ddh,lc,fc,rs,zs,zb,lsdx) values('" + kOrder2 + "','',0,0,0,0,0)");
    const std::string bomsCols =
        "insert into boms(id,ddh,dylx,clbm,mf,kz,sl,mltz,sfyt,bw,ys,cm,mc,dyms,msmc,mssl) values(";
    L(bomsCols + "1,'" + kOrder1 + "','经销面料','M001','180','200',1.2,'平纹','否','大身'," +
      "'S,M,XL[2]'," + lit("\"Navy Blue\",O'Neil") +
      ",'平纹  有效门幅180 克重200G/M2','','',null)");
    L(bomsCols + "2,'" + kOrder1 + "','外协面料','F001','160','220',0.8,'罗纹','是','领口'," +
      "'S,M','\"Navy Blue\"','罗纹 精梳棉纱 有效门幅160 克重220G/M2','Y001','精梳棉纱',0.576)");
    L(bomsCols + "3,'" + kOrder1 + "','外协面料','F001','160','220',0.8,'罗纹','是','领口'," +
      "'S,M','\"Navy Blue\"','罗纹 氨纶丝 有效门幅160 克重220G/M2','Y002','氨纶丝',0.352)");
    L(bomsCols + "4,'" + kOrder1 + "','辅料','A001','','',6,'','','门襟'," + lit("O'Neil") +
      ",'M,XL[2]','   ','','',null)");
    L(bomsCols + "1,'" + kOrder2 +
      "','辅料','A001','','',2,'','','门襟','M','红色','   ','','',null)");
    L(bomsCols + "2,'" + kOrder2 +
      "','辅料','X999','','',1,'','','门襟','M','红色','   ','','',null)");

    // Saved plans of order 1: fabric (line 1 x three colours x two sizes) and accessories
    // (line 4, whose colour and size meet no cell of the order).
    L("insert into jhb(ddh,jhlx) values('" + kOrder1 + "','面料')");
    L("insert into jhb(ddh,jhlx) values('" + kOrder1 + "','辅料')");
    const std::string jhbsCols =
        "insert into jhbs(ddh,jhlx,bomsid,mc,bw,ys,cm,dh,ddsl,sl) values('" + kOrder1 + "',";
    for (const auto& [key, qty] : cells1) {
        const std::string ys = key.substr(0, key.find('|'));
        const std::string cm = key.substr(key.find('|') + 1);
        L(jhbsCols + "'面料',1,'平纹  有效门幅180 克重200G/M2','大身'," + lit(ys) + "," + lit(cm) +
          ",1.2," + std::to_string(qty) + "," + num(planQty(1.2, qty, {105, 103, 102})) + ")");
    }
    L(jhbsCols + "'辅料',4,'纽扣','门襟'," + lit("O'Neil") + ",'M',6,null,null)");
    L(jhbsCols + "'辅料',4,'纽扣','门襟'," + lit("O'Neil") + ",'XL[2]',6,null,null)");

    // Purchase plan of order 1, its receipts and issues, and process reports.
    const std::string mfljhCols =
        "insert into mfljh(ddh,dylx,clbm,mf,kz,ys,sl,dyjd,gysbm,msbm,jhdhrq,lrrq,lrr) values('" +
        kOrder1 + "',";
    L(mfljhCols +
      "'经销面料','M001','180','200','S,M,XL[2]',600,'订货','S001','',"
      "'2024-04-10','2024-03-20','张三')");
    L(mfljhCols +
      "'外协面料','F001','160','220','S,M',400,'采购棉纱计划','S002','Y001',"
      "'2024-04-05','2024-03-21','张三')");
    L(mfljhCols +
      "'外协面料','F001','160','220','S,M',380,'织造计划','S002','Y001',"
      "'2024-04-12','2024-03-21','张三')");
    L(mfljhCols + "'辅料','A001','',''," + lit("O'Neil") +
      ",3000,'订货','S001','','2024-04-08','2024-03-22','李四')");

    if (HasFatalFailure()) return;
    lookUpKeys();

    const std::string mflCols = "(jhbsid,ddh,dylx,clbm,mf,kz,ys,sl,rkrq,lrrq,lrr) values(";
    L("insert into mflrk" + mflCols + "'1','" + kOrder1 +
      "','经销面料','','','','',300,'2024-04-11','2024-04-11','张三')");
    L("insert into mflrk" + mflCols + "'1','" + kOrder1 +
      "','经销面料','','','','',250,'2024-04-13','2024-04-13','张三')");
    L("insert into mflrk" + mflCols + "'4','" + kOrder1 +
      "','辅料','','','','',3000,'2024-04-09','2024-04-09','李四')");
    L("insert into mflly" + mflCols + "'1','" + kOrder1 +
      "','经销面料','','','','',200,'2024-04-15','2024-04-15','李四')");

    L("insert into jhbhb(rq,jhid,sl,lrr,lrsj) values('2024-04-01'," +
      lit(planLine("面料", kOrder1, "S", "Navy Blue")) + ",50,'张三','2024-04-01 10:15:00')");
    L("insert into jhbhb(rq,jhid,sl,lrr,lrsj) values('2024-04-02'," +
      lit(planLine("辅料", kOrder1, "O'Neil", "XL[2]")) + ",100,'李四','2024-04-02 16:00:00')");

    const std::string cylcCols =
        "insert into cylc(xsddsid,ddh,kh,pm,hbt,lbt,dyjd,sl,hbrq,lrrq,lrr) values(";
    L(cylcCols + lit(cell(kOrder1, "S", "Navy Blue")) + ",'" + kOrder1 +
      "','DH-2401','男式T恤','S','Navy Blue','裁剪',100,'2024-04-20','2024-04-20','张三')");
    L(cylcCols + lit(cell(kOrder1, "S", "Navy Blue")) + ",'" + kOrder1 +
      "','DH-2401','男式T恤','S','Navy Blue','缝制',60,'2024-04-22','2024-04-22','张三')");
    L(cylcCols + lit(cell(kOrder1, "M", "O'Neil")) + ",'" + kOrder1 + "','DH-2401','男式T恤','M'," +
      lit("O'Neil") + ",'裁剪',10,'2024-04-21','2024-04-21','李四')");

    const std::string wxlcCols =
        "insert into wxlc(ddh,dylx,clbm,mf,kz,ys,dyjd,gysbm,msbm,sl,hbrq,lrrq,lrr) values('" +
        kOrder1 + "','外协面料','F001','160','220','S,M',";
    L(wxlcCols + "'采购棉纱计划','S002','Y001',400,'2024-04-06','2024-04-06','张三')");
    L(wxlcCols + "'织造计划','S002','Y001',200,'2024-04-18','2024-04-18','张三')");
}

inline void StatementFixture::lookUpKeys() {
    // Through the data layer; a failure here is reported once and the keys read "?".
    try {
        db::ResultSet r = conn().exec("select id, djh, hbt, lbt from xsdds");
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            cells_[r.at(i, 1).asString() + "|" + r.at(i, 2).asString() + "|" +
                   r.at(i, 3).asString()] = r.at(i, 0).asString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "reading the order cells' keys: " << e.what();
    }
    try {
        db::ResultSet r = conn().exec("select id, 订单号, 材料编码, 对应棉纱 from V_ddbommx");
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            bomLines_[r.at(i, 1).asString() + "|" + r.at(i, 2).asString() + "|" +
                      r.at(i, 3).asString()] = r.at(i, 0).asString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "reading the bill-of-materials line keys: " << e.what();
    }
    try {
        db::ResultSet r = conn().exec("select id, 类型, 订单号, 颜色, 尺码 from V_jhsel");
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            planLines_[r.at(i, 1).asString() + "|" + r.at(i, 2).asString() + "|" +
                       r.at(i, 3).asString() + "|" + r.at(i, 4).asString()] = r.at(i, 0).asString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "reading the plan line keys: " << e.what();
    }
}

}  // namespace korvell::test::statements
