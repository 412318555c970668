#pragma once

// Reporting a whole order at one stage (整单汇报) and where an order stands (订单进度): both read
// the order's matrix, its route and the garment reports summed per cell and stage.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/print/print_document.h"

namespace korvell::progress {

// An order's matrix with the garment reports (cylc) summed per cell and stage.
struct OrderStages {
    std::string order;
    std::string style;    // 款号 (xsdd.dhkh), as the single report writes it
    std::string product;  // 品名
    std::vector<std::string> rows, columns;
    std::vector<std::string> stages;  // the route, then 入库 and 发货
    // Per cell, row by row: its xsdds id (empty: the matrix has no such cell) and ordered qty.
    std::vector<std::string> cellIds;
    std::vector<double> ordered;
    // reported[stage][cell].
    std::vector<std::vector<double>> reported;

    std::size_t cellCount() const { return rows.size() * columns.size(); }
    std::size_t cell(std::size_t r, std::size_t c) const { return r * columns.size() + c; }
    double orderedTotal() const;
    double stageTotal(std::size_t stage) const;
    // The furthest stage of the route the cell has a report at, or nullopt.
    std::optional<std::size_t> lastStage(std::size_t cell) const;
};

// Reads the order's matrix (in the order of its stored titles), the stages given and every
// report of the order, with three statements.
OrderStages ReadOrderStages(db::Query& query, const std::string& order,
                            const std::vector<std::string>& stages);

// TFzdhb, 整单汇报: one stage and one date for the whole matrix of the order in PickResult, at
// the stages of StageList. Each cell shows its ordered quantity, what this stage has, what the
// stage before it has (the ordered quantity for the first stage) and a box for this report.
class TFzdhb : public framework::TFBaseEdit {
  public:
    explicit TFzdhb(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFzdhb"; }
    std::string caption() const override { return "整单汇报"; }

    OrderStages data;
    int StageIndex = 0;
    db::DateTime Date;
    // This report per cell, row by row.
    std::vector<std::int64_t> entries;
    // Counted up whenever the figures of the cells change (the window repaints them).
    int changed = 0;

    std::size_t rowCount() const { return data.rows.size(); }
    std::size_t columnCount() const { return data.columns.size(); }
    bool hasCell(std::size_t r, std::size_t c) const;
    double orderedAt(std::size_t r, std::size_t c) const;
    double reportedAt(std::size_t r, std::size_t c) const;  // this stage so far
    double previousAt(std::size_t r, std::size_t c) const;  // the stage before, or ordered
    std::int64_t& entry(std::size_t r, std::size_t c) { return entries[data.cell(r, c)]; }
    std::int64_t entry(std::size_t r, std::size_t c) const { return entries[data.cell(r, c)]; }
    std::int64_t rowTotal(std::size_t r) const;
    std::int64_t columnTotal(std::size_t c) const;
    std::int64_t total() const;
    std::string stageText() const;
    // What the stage before is called ("订单数量" for the first stage).
    std::string previousCaption() const;
    // The cell as a screen reader reads it: row, column and the three figures.
    std::string cellDescription(std::size_t r, std::size_t c) const;

    // The order's matrix and reports; the first stage chosen, today's date, every box 0.
    void FormShow() override;
    // Another stage chosen: the figures beside the boxes follow; the boxes keep what was typed.
    void StageChange(int index);
    // 填满: each cell gets what the stage before has and this one has not yet (never below 0).
    void FillClick();
    // A box typed: a whole number (blank is 0). False, with a message naming the cell, when it
    // is no whole number; the box keeps its former value then.
    bool SetCellText(std::size_t r, std::size_t c, const std::string& text);
    // Ctrl+V: a tab/line-separated block from the cell rightwards and downwards; a block that
    // does not fit or holds what is no whole number is refused naming the cell, nothing changes.
    void PasteCells(std::size_t r, std::size_t c, const std::string& text);
    // 保存: "请输入数量！" when every box is 0, "请输入日期！" without a date; then, under the
    // order's key, the order and its cells are found again and every cell that would pass the
    // stage before (or the ordered quantity) is named in one question, asked with the key let go;
    // on 是 (or without such a cell) one cylc row per non-zero box in one transaction.
    void BtnSaveClick() override;

    static constexpr const char* kMatrixChanged = "该订单的二维表已被修改，请重新打开整单汇报！";

  private:
    // The cells over the limit, as the question names them (empty: none), from figures read
    // under the key.
    std::string overLimit(const OrderStages& now) const;
    void writeRows(db::Connection& conn);
};

// TFddjd, 订单进度: the stages of the order in PickResult, each a bar of reported ÷ ordered for
// the whole order, and the matrix with each cell marked by the last stage it reached. 打印 prints
// the same as a document.
class TFddjd : public framework::TFBaseEdit {
  public:
    explicit TFddjd(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFddjd"; }
    std::string caption() const override { return "订单进度"; }

    OrderStages data;

    void FormShow() override;
    // The share of the stage, 0..1 (0 without ordered quantity).
    double stageShare(std::size_t stage) const;
    // The cell's last stage and its figure, as the matrix shows it ("缝制 80/100"; "未开始").
    std::string cellText(std::size_t r, std::size_t c) const;
    static std::string CellText(const OrderStages& data, std::size_t r, std::size_t c);
    // The document 打印 prints.
    framework::PrintDocument Document();
    void PrintClick();
};

// The printout of where an order stands: its texts, a table of the stages (reported, ordered,
// share and a bar of marks) and the matrix with each cell's last stage.
framework::PrintDocument OrderProgressDocument(db::Connection& conn, const OrderStages& data);

// "■■■■□□□□□□" for a share of 0..1, ten marks, as the printout draws a bar.
std::string ShareBar(double share);

}  // namespace korvell::progress
