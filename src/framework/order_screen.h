#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"

namespace korvell::framework {

// A button under the right grid of an order screen ("入库", "外协面料", ...).
struct ActionButton {
    ActionButton(std::string n, std::string c, bool e = false, std::string k = {})
        : name(std::move(n)), caption(std::move(c)), enabled(e), key(std::move(k)) {}
    std::string name;  // what ActionClick is called with
    std::string caption;
    bool enabled = false;  // every one is disabled until a row of the left grid is clicked
    std::string key;       // its shortcut ("Ctrl+B"); empty: none
};

// The shape the purchase plan, stock-in, issue and both process reports share: an order box
// with the order picker, "查询", four read-only texts of the chosen order, a left grid (listed
// on "查询") and a right grid (the detail of the left row clicked last) with buttons under it.
// A derived screen supplies the two statements and what a click and its buttons do.
class OrderScreen : public framework::TFBase {
  public:
    OrderScreen(framework::AppContext& ctx, std::vector<ActionButton> actions);
    ~OrderScreen() override;

    // The order box (typed, or set by the picker) and the four texts of the chosen order.
    std::string OrderBox;
    std::string OrderNumber;
    std::string StyleNumber;    // 大货款号 (xsdd.dhkh)
    std::string ProductName;    // 品名 (xsdd.pm)
    std::string TotalQuantity;  // sum of the order's matrix cells; empty without cells

    db::Query& LeftQuery();
    db::Query& RightQuery();
    framework::GridSpec leftGrid;
    framework::GridSpec rightGrid;
    std::vector<ActionButton> actions;
    // Counted up each time a grid's query is opened afresh (the window rebuilds that grid then).
    int leftOpened = 0;
    int rightOpened = 0;
    ActionButton* findAction(std::string_view name);

    // Opening: the order the person works on (state's CurrentOrder, when it is still stored)
    // is chosen and listed at once; without one the box stays empty.
    void FormShow() override;

    // The order box's "..." button: the order picker (TFddSel) with the box's text as search
    // text; whatever it returns (empty when closed without a choice) becomes the chosen order.
    // Nothing happens when no order picker is built into the program.
    void OrderBoxButtonClick();
    // "查询" (and Enter in the order box): a text typed into the box that is not the chosen
    // order chooses the order it names in any letter case, or else opens the picker searching
    // for it (a picker closed without a choice ends here). Then "选择订单有误，请重新选择！"
    // without a chosen order; otherwise the left grid lists leftStatement(), one column per
    // field under its name, fitted to content.
    void QueryClick();
    // A click on the left grid: the right grid lists rightStatement() for the left grid's
    // current row by the detail grid rule, then leftRowClicked() sets the buttons.
    void LeftGridClick();
    // A button under the right grid.
    virtual void ActionClick(const std::string& name) = 0;
    // 打印 (Ctrl+P): the left grid as it shows under the screen's title, the chosen order on
    // the 条件 line and its 大货款号 and 品名 in the header, then the right grid (the records of
    // the left row clicked last) as a second table; before 查询, or without rows, it says
    // there is nothing to print.
    void PrintClick();
    framework::PrintDocument GridPrintDocument();

  protected:
    // The statement of the left grid; order is the chosen order number quoted.
    virtual std::string leftStatement(const std::string& quotedOrder) const = 0;
    // The statement of the right grid for the current row of the left grid.
    virtual std::string rightStatement(const db::Query& left) const = 0;
    // After the right grid was filled: by default every button is enabled.
    virtual void leftRowClicked(const db::Query& left);
    // After an order was chosen (OrderNumber empty: none): nothing by default.
    virtual void orderChosen() {}

    // After a booking against the left grid's current row (a dialog that ended with OK): the
    // left grid is listed again with that row current, and the right grid shows its records,
    // so that both grids, and a printout made now, show the booking.
    void RefreshAfterBooking();

    // The total of the chosen order as a number (0 without cells), for statements.
    double totalQuantity() const { return total_; }
    // `id` of the left grid's current row, or empty text (with "请选择记录再操作！" shown).
    std::string currentLeftId();

  private:
    // The order box and the four texts show `order` (empty: none chosen).
    void chooseOrder(const std::string& order);

    std::unique_ptr<db::Query> left_;
    std::unique_ptr<db::Query> right_;
    double total_ = 0;
    std::string rightOf_;  // the left row the right grid shows the records of, as printed
};

// One column per field under the field's name, fitted to content; nothing hidden.
framework::GridSpec FieldGridColumns(const db::Query& query);

// The columns of an order screen's grid as they fit a 1024 × 768 screen: the ones that repeat
// the chosen order (订单号, 款号, 大货款号, 品名: shown above the grids) hidden, the ones a person
// reads (titles, material, colour, size, quantities, 已入库/已领用) first in a fixed order, then
// the rest as the statement has them; every width fitted to contents. The dataset keeps every
// field, so the handlers still read them by name.
void FitOrderScreenColumns(framework::GridSpec& grid);

// Today on this computer.
db::DateTime Today();

}  // namespace korvell::framework
