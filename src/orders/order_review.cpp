#include "orders/order_review.h"

#include <algorithm>
#include <utility>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "orders/order_entry.h"

namespace korvell::orders {

namespace {

using framework::OpenWith;

// Expects an open query and closes it after reading, so callers can reuse the query but not its
// rows.
std::vector<std::string> column(db::Query& q, const char* field) {
    std::vector<std::string> out;
    for (q.first(); !q.eof(); q.next()) out.push_back(q.field(field).asString());
    q.close();
    return out;
}

}  // namespace

// ---- TFrysel ----

void TFrysel::ComboBox1DropDown() {
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    OpenWith(*query_, "select yhbm+'/'+yhxm as zhi from yhb");
    Items = column(*query_, "zhi");
}

void TFrysel::BtnOkClick() {
    if (Selected.empty()) {
        dialogs().message("请选择人员！");
        return;
    }
    state().PickResult = Selected;
    Close(true);
}

void TFrysel::BtnCancelClick() {
    Close();
}

// ---- TFlcsz ----

db::Query& TFlcsz::query() {
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    return *query_;
}

// The route as loaded is kept beside the edited one: it tells whether there are unsaved edits and,
// in BtnOkClick, whether the stored route has changed since.
void TFlcsz::FormShow() {
    OrderNumber = state().PickResult;
    Route.clear();
    RouteIndex = -1;
    OpenWith(query(),
             "select * from ddlc where ddh=" + db::quoteLiteral(OrderNumber) + " order by px");
    Route = column(query(), "lc");
    loadedRoute_ = Route;
}

void TFlcsz::ComboBox1DropDown() {
    OpenWith(query(), "SELECT  DISTINCT [lcda] FROM [lcda] order by lcda");
    ProcessItems = column(query(), "lcda");
}

void TFlcsz::BitBtn1Click() {
    if (Process.empty()) return;
    Route.push_back(Process);
}

void TFlcsz::BtnRemoveClick() {
    const int i = RouteIndex;
    if (i < 0 || i >= static_cast<int>(Route.size())) return;
    Route.erase(Route.begin() + i);
    RouteIndex = std::min(i, static_cast<int>(Route.size()) - 1);
}

// The guard covers no selection (-1) as well as the first step. The selection moves with its step:
// A,B,C with index 2 becomes A,C,B with index 1.
void TFlcsz::BtnUpClick() {
    const int i = RouteIndex;
    if (i <= 0 || i >= static_cast<int>(Route.size())) return;
    std::swap(Route[static_cast<std::size_t>(i)], Route[static_cast<std::size_t>(i - 1)]);
    RouteIndex = i - 1;
}

void TFlcsz::BtnDownClick() {
    const int i = RouteIndex;
    if (i < 0 || i + 1 >= static_cast<int>(Route.size())) return;
    std::swap(Route[static_cast<std::size_t>(i)], Route[static_cast<std::size_t>(i + 1)]);
    RouteIndex = i + 1;
}

void TFlcsz::BtnOkClick() {
    // bom.lc is only shown, so the steps are joined as they stand, without list quoting.
    std::string route;
    for (std::size_t i = 0; i < Route.size(); ++i) route += (i ? "," : "") + Route[i];
    const std::string quoted = db::quoteLiteral(OrderNumber);
    const char* refusal = nullptr;
    {
        db::Transaction tx(DM().conn());
        db::Query& q = query();
        // Under the order's key: still there, still reviewed, and its route still the one
        // shown (another workstation's route is not overwritten blindly).
        const StoredOrder stored = LockStoredOrder(DM().conn(), q, OrderNumber);
        if (!stored.exists) {
            refusal = kGoneOnUpdate;
        } else {
            OpenWith(q, "select * from ddlc where ddh=" + quoted + " order by px");
            if (!stored.reviewed || column(q, "lc") != loadedRoute_) refusal = kChangedElsewhere;
        }
        if (!refusal) {
            q.close();
            q.clearSql();
            q.addSql("delete from  ddlc where ddh=" + quoted);
            q.execSql();
            OpenWith(q, "select * from ddlc where ddh=" + quoted);
            for (std::size_t i = 0; i < Route.size(); ++i) {
                q.append();
                q.setField("ddh", OrderNumber);
                q.setField("px", static_cast<int>(i));
                q.setField("lc", Route[i]);
                q.post();
            }
            q.close();
            q.clearSql();
            q.addSql("update bom set lc=" + db::quoteLiteral(route) + " where ddh=" + quoted);
            q.execSql();
            tx.commit();
        }
    }
    if (refusal) {
        dialogs().message(refusal);
        return;
    }
    loadedRoute_ = Route;
    state().PickResult = route;
    Close(true);
}

// The order of steps counts too: swapping two is an edit, and swapping them back undoes it.
bool TFlcsz::HasUnsavedEdits() const {
    return !closed() && Route != loadedRoute_;
}

// BtnOkClick closes the dialog on success alone, so closed() tells whether the route was saved.
bool TFlcsz::SaveUnsavedEdits() {
    BtnOkClick();
    return closed();
}

void TFlcsz::BtnCancelClick() {
    Close();
}

}  // namespace korvell::orders
