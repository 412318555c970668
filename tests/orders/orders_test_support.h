#pragma once

// Shared by the sales-order tests: a connected context with operators, a customer and matrix
// titles; helpers that enter an order as the clerk does; and a connection that fails on the
// Nth statement, to prove that an operation leaves nothing half written.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/query.h"
#include "db/quoting.h"
#include "masterdata/archive_test_support.h"
#include "orders/order_entry.h"
#include "orders/order_picker.h"
#include "orders/order_review.h"
#include "state/comma_list.h"

namespace korvell::test {

// Forwards every statement to a real connection and raises a DbError instead of running
// statement number failAt (counted from 1 over everything but BEGIN, SAVEPOINT, RELEASE and
// ROLLBACK; COMMIT counts). beforeStatement runs before each counted statement.
class FaultyConnection : public db::Connection {
  public:
    explicit FaultyConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}

    static constexpr const char* kFault = "模拟的数据库故障";

    int statements = 0;      // counted so far
    int failAt = 0;          // 0: never
    bool injected = false;   // the fault was raised
    bool committed = false;  // a COMMIT went through
    std::function<void(std::string_view sql)> beforeStatement;

    // Fail the nth statement from now on.
    void armAfter(int n) {
        failAt = statements + n;
        injected = committed = false;
    }
    void disarm() { failAt = 0; }

    db::Backend backend() const override { return inner_->backend(); }
    std::string placeholder(int index) const override { return inner_->placeholder(index); }

    db::ResultSet execNative(std::string_view sql,
                             std::span<const db::Value> params = {}) override {
        const bool control = startsWith(sql, "BEGIN") || startsWith(sql, "SAVEPOINT") ||
                             startsWith(sql, "RELEASE") || startsWith(sql, "ROLLBACK");
        if (!control) {
            ++statements;
            if (beforeStatement) beforeStatement(sql);
            if (statements == failAt) {
                injected = true;
                throw db::DbError(kFault);
            }
        }
        db::ResultSet r = inner_->execNative(sql, params);
        if (startsWith(sql, "COMMIT")) committed = true;
        return r;
    }

  protected:
    db::TableInfo describeTable(std::string_view name) override {
        inner_->invalidateSchema();
        return inner_->tableInfo(name);
    }
    void schemaChanged() override { inner_->invalidateSchema(); }

  private:
    static bool startsWith(std::string_view s, std::string_view p) {
        return s.substr(0, p.size()) == p;
    }
    std::unique_ptr<db::Connection> inner_;
};

class OrdersTest : public ArchiveTest {
  protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        RegisterAllScreenModels();
        state.WorkstationName = "WS-01";
        state.CurrentUserCode = "zhang";
        state.CurrentUserName = "张三";
        addOperator("zhang", "张三", "");
        addOperator("li", "李四", "");
        addOperator("wang", "王五", "");
        for (const char* sql : {
                 "insert into khda (khbm, khmc) values ('C001', '远东服饰')",
                 "insert into ewbda (ewbfl, ewbda, sfys, sh) values ('颜色', '红', 1, 'R01')",
                 "insert into ewbda (ewbfl, ewbda, sfys, sh) values ('颜色', '藏青', 1, 'N02')",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'S', 0)",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'M', 0)",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'L', 0)",
                 "insert into lcda (lcda) values ('裁剪')",
                 "insert into lcda (lcda) values ('缝制')",
             })
            conn().exec(sql);
    }

    // Replaces the data module's connection by one that can be told to fail.
    FaultyConnection& useFaultyConnection() {
        auto faulty = std::make_unique<FaultyConnection>(ctx.open(server(), kDbPassword));
        FaultyConnection& ref = *faulty;
        dm.open(std::move(faulty));
        return ref;
    }

    static orders::MatrixAxes axes(const std::vector<std::string>& rows,
                                   const std::vector<std::string>& columns,
                                   const std::string& category = "尺码") {
        return {category, state::writeCommaList(columns), state::writeCommaList(rows)};
    }

    // 新单 with the header filled and the matrix laid out (the axis picker's part skipped).
    void startOrder(orders::TFddlr& e, const orders::MatrixAxes& a,
                    const std::string& bulk = "DH-1", const std::string& product = "T恤") {
        e.BtnInsertRecordClick();
        e.Date = {2024, 3, 5};
        e.SampleStyle = "YP-1";
        e.Customer.text = "C001";
        e.BulkStyle = bulk;
        e.ProductName = product;
        e.Inspect = true;
        e.Reviewer = "zhang/张三";
        e.LayOutMatrix(a);
    }

    // Types a quantity into the matrix cell, as the grid commits it.
    static void typeCell(orders::TFddlr& e, int row, const std::string& column, double value) {
        db::Query& q = e.MatrixQuery();
        q.moveTo(row);
        q.edit();
        q.setField(column, value);
        e.MatrixCellEdited();
    }

    // Enters and saves an order; its number.
    std::string saveOrder(orders::TFddlr& e, const orders::MatrixAxes& a,
                          const std::string& bulk = "DH-1", const std::string& product = "T恤") {
        startOrder(e, a, bulk, product);
        EXPECT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        return e.Edit1;
    }

    // The matrix on screen, one "title|q1|q2|...|total" per row.
    static std::vector<std::string> matrixRows(orders::TFddlr& e) {
        std::vector<std::string> out;
        db::Query& q = e.MatrixQuery();
        if (!q.active()) return out;
        for (int r = 0; r < q.recordCount(); ++r) {
            std::string line;
            for (int c = 1; c < q.fieldCount(); ++c) {
                if (c > 1) line += "|";
                line += q.cell(r, c).asString();
            }
            out.push_back(line);
        }
        return out;
    }

    // Everything an order is stored in, for before/after comparisons.
    std::vector<std::string> storedOrders() {
        std::vector<std::string> all;
        for (const char* table : {"xsdd", "xsdds", "spxx", "ddlc", "bom"}) {
            for (std::string& r : rows(std::string("select * from ") + table + " order by id"))
                all.push_back(std::string(table) + ":" + r);
        }
        return all;
    }

    int countWhere(const std::string& table, const std::string& where) {
        return static_cast<int>(
            conn().exec("select count(*) from " + table + " where " + where).at(0, 0).asInt());
    }
};

}  // namespace korvell::test
