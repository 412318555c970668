#include "orders/order_picker.h"

#include "db/quoting.h"

namespace korvell::orders {

db::Query& TFddSel::gridQuery() {
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    return *query_;
}

void TFddSel::FormShow() {
    SearchText = state().PickResult;
    const std::string pattern = db::quoteLiteral("%" + SearchText + "%");
    db::Query& q = gridQuery();
    q.close();
    q.clearSql();
    // The callers hand over the text of their order-number box, so the number is searched
    // too; the comparison ignores letter case.
    q.addSql("select * from V_xsddsel where (大货款号 like " + pattern + " or 品名 like " +
             pattern + " or 单据号 like " + pattern + ")");
    q.open();
    grid = framework::GridSpec{};
    grid.fitToContents = true;
    for (int i = 0; i < q.fieldCount(); ++i) {
        framework::GridColumn c;
        c.field = c.caption = q.fieldName(i);
        c.width = 0;
        grid.columns.push_back(std::move(c));
    }
    state().PickResult.clear();
}

framework::PrintDocument TFddSel::GridPrintDocument() {
    return ShownGridDocument(grid, gridQuery(), {{"关键字", SearchText}});
}

void TFddSel::cxGrid1DBTableView1DblClick() {
    db::Query& q = gridQuery();
    if (!q.active() || q.isEmpty()) return;
    state().PickResult = q.field("单据号").asString();
    Close(true);
}

}  // namespace korvell::orders
