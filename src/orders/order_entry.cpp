#include "orders/order_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"
#include "orders/order_sheet.h"
#include "orders/size_ratio.h"
#include "state/comma_list.h"
#include "state/text_helpers.h"

namespace korvell::orders {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

// How often a new order takes the next number after another workstation took the one it
// computed. Every lost attempt means someone else's order went in, so this is only a guard.
constexpr int kNumberAttempts = 100;

using framework::ExecWith;
using framework::OpenWith;

db::DateTime localTime(bool withTime) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    db::DateTime d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    if (withTime) {
        d.hour = tm.tm_hour;
        d.minute = tm.tm_min;
        d.second = tm.tm_sec;
    }
    return d;
}

std::string codePart(const std::string& codeName) {
    return state::SplitAtSlash(codeName, "/", true);
}

std::string namePart(const std::string& codeName) {
    return state::SplitAtSlash(codeName, "/", false);
}

// A pasted cell as a quantity: blanks around it and thousands separators are allowed, an empty
// cell is 0; anything else that is not a whole number text is refused.
std::optional<double> pastedNumber(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0.0;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::string> NextOrderNumber(db::Query& query, const db::DateTime& date) {
    const std::string yearMonth =
        std::to_string(date.year) + state::PadLeftZeros(std::to_string(date.month), 2);
    OpenWith(query, "select max(right(djh,3)) as djh from xsdd where LEFT(RIGHT(djh,9),6) =" +
                        db::quoteLiteral(yearMonth));
    const std::string greatest = query.field("djh").asString();
    query.close();
    const std::int64_t serial = greatest.empty() ? 0 : db::Value(greatest).asInt();
    if (serial + 1 > 999) return std::nullopt;
    return "KZD" + yearMonth + state::PadLeftZeros(std::to_string(serial + 1), 3);
}

bool OrderInUse(db::Query& query, const std::string& number) {
    const std::string quoted = db::quoteLiteral(number);
    // A purchase plan, a bill of materials, a production plan, receipts and issues, and the
    // progress reported on its garments or outsourced fabrics.
    for (const char* table : {"mfljh", "bom", "jhb", "mflrk", "mflly", "cylc", "wxlc"}) {
        OpenWith(query, std::string("SELECT * FROM ") + table + " where ddh=" + quoted);
        const bool used = !query.isEmpty();
        query.close();
        if (used) return true;
    }
    return false;
}

db::DateTime Today() {
    return localTime(false);
}

db::DateTime Now() {
    return localTime(true);
}

TFddlr::TFddlr(framework::AppContext& ctx)
    : TFBaseOperation(ctx),
      Customer(framework::CodeNameLookup{"V_khda", "客户编码", "客户名称"}, "TFkhdasel") {
    // The order screen has no row delete; review, withdrawal and the route follow 删行's place
    // in the bar.
    findButton("BtnDeleteRecord")->visible = false;
    auto at =
        std::find_if(toolButtons.begin(), toolButtons.end(),
                     [](const framework::ToolButton& b) { return b.name == "BtnDeleteRecord"; });
    toolButtons.insert(at + 1,
                       {{kReview, "审核", 60}, {kWithdraw, "弃审", 62}, {kRoute, "流程", 64}});
    // 复制新单 beside 新单: repeat orders start from the order on screen.
    at = std::find_if(toolButtons.begin(), toolButtons.end(),
                      [](const framework::ToolButton& b) { return b.name == "BtnInsertRecord"; });
    toolButtons.insert(at + 1, {kCopy, "复制新单", 68});
    Date = Today();
    applyState();
}

db::Query& TFddlr::ADOQuery1() {
    if (!adoQuery1_) adoQuery1_ = std::make_unique<db::Query>(DM().conn());
    return *adoQuery1_;
}

db::Query& TFddlr::query2() {
    if (!query2_) query2_ = std::make_unique<db::Query>(DM().conn());
    return *query2_;
}

db::Query& TFddlr::MatrixQuery() {
    if (!matrix_) matrix_ = std::make_unique<db::Query>(DM().conn());
    return *matrix_;
}

std::string TFddlr::matrixTable() {
    return MatrixTableName(state().WorkstationName);
}

std::vector<std::string> TFddlr::columnTitles() const {
    return state::readCommaList(Panes[1]);
}

bool TFddlr::enabled(std::string_view control) const {
    if (control == kNumber) return mode_ == Mode::New;
    if (control == kTechnician || control == kQuantity || control == kAmount) return false;
    if (control == kSearch) return true;
    return mode_ != Mode::View;
}

void TFddlr::setMode(Mode mode) {
    mode_ = mode;
    applyState();
}

void TFddlr::setReviewed(bool reviewed) {
    reviewed_ = reviewed;
    applyState();
}

void TFddlr::applyState() {
    const bool view = mode_ == Mode::View;
    auto enable = [this](const char* name, bool on) { findButton(name)->enabled = on; };
    enable("BtnInsertRecord", view);
    enable(kCopy, view && storedOrderOnScreen());
    enable("BtnSave", !view);
    enable("BtnUndo", !view);
    for (const char* nav :
         {"BtnFirstRecord", "BtnPreviousRecord", "BtnNextRecord", "BtnLastRecord"})
        enable(nav, view);
    enable(kReview, !reviewed_);
    enable("BtnEdit", !reviewed_);
    enable("BtnDelete", !reviewed_);
    enable(kWithdraw, reviewed_);
    enable(kRoute, reviewed_ && view);
    Customer.enabled = !view;

    // The grid: quantities editable outside view mode; the row title and the total never (a
    // changed row title would no longer match the row titles stored with the order). The row
    // key is the matrix table's own and never shown.
    bool changedGrid = false;
    for (std::size_t i = 0; i < grid.columns.size(); ++i) {
        framework::GridColumn& c = grid.columns[i];
        const bool hidden = i == 0 || c.hidden;
        const bool readOnly = i < 2 || c.field == kTotalColumn || view;
        changedGrid |= hidden != c.hidden || readOnly != c.readOnly;
        c.hidden = hidden;
        c.readOnly = readOnly;
    }
    if (changedGrid) ++layoutCount;
}

void TFddlr::clearHeader() {
    Edit1.clear();
    Date = Today();
    SampleStyle.clear();
    BulkStyle.clear();
    ProductName.clear();
    Customer.clear();
    Inspect = false;
    UnitPrice.reset();
    updateFigures();
}

void TFddlr::closeMatrix() {
    MatrixQuery().close();
    grid.columns.clear();
    ++layoutCount;
    updateFigures();
}

void TFddlr::updateFigures() {
    db::Query& m = MatrixQuery();
    // The row totals as the grid shows them, added as shown.
    Quantity = m.active() && m.hasField(kTotalColumn) ? framework::ColumnSum(m, kTotalColumn) : 0;
    // The price is kept to the fen it shows, so that 金额 is what the two boxes show multiplied.
    if (UnitPrice && std::isfinite(*UnitPrice) && std::abs(*UnitPrice) <= kMaxQuantity)
        UnitPrice = framework::ShownValue(*UnitPrice, "0.00");
    Amount = UnitPrice ? std::optional<double>(OrderAmount(Quantity, *UnitPrice)) : std::nullopt;
}

void TFddlr::UnitPriceChanged() {
    updateFigures();
}

void TFddlr::bindMatrix() {
    OpenWith(MatrixQuery(), "select * from " + db::quoteIdent(matrixTable()) + " order by [id]");
    grid = framework::DetailGridColumns(MatrixQuery());
    if (!grid.columns.empty()) {
        // The row key is no quantity: shown as it stands, without a sum.
        grid.columns[0].hidden = true;
        grid.columns[0].footerSum = false;
        grid.columns[0].displayFormat.clear();
    }
    ++layoutCount;
    applyState();
    updateFigures();
}

void TFddlr::FormShow() {
    // The newest order, which is no choice of the person's: the current order stays.
    const std::string current = state().CurrentOrder;
    BtnLastRecordClick();
    state().CurrentOrder = current;
}

void TFddlr::FormShowOnOrder(const std::string& order) {
    SearchNumber = order;
    RzButtonEdit2ButtonClick();
}

bool TFddlr::ShowOrder(const std::string& order) {
    if (!ConfirmClose()) return false;
    SearchNumber = order;
    RzButtonEdit2ButtonClick();
    return true;
}

void TFddlr::BtnInsertRecordClick() {
    setMode(Mode::New);
    clearHeader();
    // The review state belongs to a stored order; a new one has none to show.
    StatusLabel.clear();
    // A new order lays out a matrix of its own: the last order's axes and cells go.
    dropMatrix();
    offerNewNumber();
}

void TFddlr::dropMatrix() {
    closeMatrix();
    Panes = {};
    matrixLaidOut_ = false;
}

void TFddlr::offerNewNumber() {
    Edit1 = NextOrderNumber(ADOQuery1(), Date).value_or("");
    focusedControl = kSampleStyle;
    markClean();
}

void TFddlr::BtnCopyRecordClick() {
    if (mode_ != Mode::View || !storedOrderOnScreen()) return;
    // The header fields, the reviewer and the axes panes stay as shown; the matrix table
    // holds the quantities on screen and becomes the new order's, editable from now on.
    setMode(Mode::New);
    Edit1.clear();
    Date = Today();
    StatusLabel.clear();
    if (axes().complete() && MatrixQuery().active()) {
        bindMatrix();
        matrixLaidOut_ = true;
    } else {
        // An order stored without a matrix: the copy lays out one of its own.
        dropMatrix();
    }
    // Nothing typed yet: leaving now loses nothing, the original is stored.
    offerNewNumber();
}

void TFddlr::RzButtonEdit1Enter() {
    // A box looked at in view mode keeps showing code and name.
    if (mode_ == Mode::View) return;
    Customer.Enter();
}

void TFddlr::RzButtonEdit1Exit() {
    if (mode_ == Mode::View) return;
    Customer.Exit(DM());
    showCustomer(Customer.code());
}

// The customer box shows code/name; a code finds its customer whatever its letter case.
void TFddlr::showCustomer(const std::string& code) {
    db::Query& q = DM().QRead();
    OpenWith(q, "select 客户名称 from V_khda where lower(客户编码)=lower(" +
                    db::quoteLiteral(code) + ")");
    Customer.text = code + "/" + q.field("客户名称").asString();
}

void TFddlr::RzButtonEdit1ButtonClick() {
    Customer.ButtonClick(ctx());
}

void TFddlr::ComboBox1DropDown() {
    OpenWith(ADOQuery1(), "select yhbm+'/'+yhxm as zhi from yhb");
    ReviewerItems.clear();
    for (ADOQuery1().first(); !ADOQuery1().eof(); ADOQuery1().next())
        ReviewerItems.push_back(ADOQuery1().field("zhi").asString());
    ADOQuery1().close();
    if (std::find(ReviewerItems.begin(), ReviewerItems.end(), Reviewer) == ReviewerItems.end())
        Reviewer.clear();
}

bool TFddlr::refuse(const std::string& text, const char* control) {
    dialogs().message(text);
    focusedControl = control;
    return true;
}

void TFddlr::BtnSaveClick() {
    if (mode_ == Mode::View) return;
    db::Query& matrix = MatrixQuery();
    if (matrix.active() &&
        (matrix.state() == db::Query::State::Edit || matrix.state() == db::Query::State::Insert)) {
        try {
            matrix.post();
        } catch (const std::exception&) {
            // A cell that cannot be posted keeps the value stored before.
            matrix.cancel();
        }
    }
    if (Reviewer.empty() || Reviewer == "/") {
        refuse("待审人不能为空！", kReviewer);
        return;
    }
    if (BulkStyle.empty()) {
        refuse("大货款号不能为空！", kBulkStyle);
        return;
    }
    if (ProductName.empty()) {
        refuse("品名不能为空！", kProductName);
        return;
    }
    if (UnitPrice && !(std::abs(*UnitPrice) <= kMaxQuantity)) {
        refuse("单价超出了范围（±1,000,000,000,000），请重新输入！", kPrice);
        return;
    }
    const bool isNew = mode_ == Mode::New;
    // A new order lays out its own matrix; any order needs one on screen to store.
    if ((isNew && !matrixLaidOut_) || !axes().complete() || !MatrixQuery().active()) {
        refuse(kLayOutFirst, kExpand);
        return;
    }
    std::string number;
    switch (saveOrder(isNew, number)) {
        case SaveResult::Saved:
            break;
        case SaveResult::MonthFull:
            refuse(kMonthFull, kDate);
            return;
        case SaveResult::Changed:
            dialogs().message(kChangedElsewhere);
            return;
        case SaveResult::Gone:
            dialogs().message(kGoneOnUpdate);
            return;
        case SaveResult::NoCustomer:
            refuse(kNoSuchCustomer, kCustomer);
            return;
    }
    dialogs().message(kSaved);
    SearchNumber = number;
    RzButtonEdit2ButtonClick();
}

// Writes the order in one transaction under its key. A new order's number is computed inside
// it; when another workstation stored that number first, everything is rolled back and the
// save starts over with the next number. A changed order must still be stored as it was
// loaded, and unreviewed. The header row and the cells are updated where they stand, so that
// columns other screens write (the allowances of the bill of materials) and the cells' keys
// (which progress reports refer to) survive. A refusal writes nothing.
TFddlr::SaveResult TFddlr::saveOrder(bool isNew, std::string& number) {
    db::Connection& conn = DM().conn();
    for (int attempt = 1;; ++attempt) {
        number = isNew ? std::string() : loadedNumber_;
        try {
            db::Transaction tx(conn);
            db::Query& q = ADOQuery1();
            std::int64_t version = 0;
            if (isNew) {
                std::optional<std::string> next = NextOrderNumber(q, Date);
                if (!next) return SaveResult::MonthFull;  // rolled back: nothing was written
                number = *next;
                if (LockStoredOrder(conn, q, number).exists) {
                    // Stored by another workstation while we waited for its key.
                    if (attempt >= kNumberAttempts) return SaveResult::Changed;
                    continue;
                }
            } else {
                if (number.empty() || number != Edit1) return SaveResult::Gone;
                const StoredOrder stored = LockStoredOrder(conn, q, number);
                if (!stored.exists) return SaveResult::Gone;
                if (stored.version != loadedVersion_ || stored.reviewed) return SaveResult::Changed;
                version = stored.version;
            }

            // The customer's key after the order's: its delete waits for this save, and this
            // save sees a delete that came first. The code is stored as the archive spells it.
            std::string customer = Customer.code();
            if (!customer.empty()) {
                db::lockKey(conn, "khda", customer);
                OpenWith(q, "select khbm from khda where lower(khbm)=lower(" +
                                db::quoteLiteral(customer) + ")");
                if (q.isEmpty()) return SaveResult::NoCustomer;
                customer = q.field("khbm").asString();
            }

            const std::string quoted = db::quoteLiteral(number);
            if (isNew) {
                OpenWith(q, "select * from xsdd where djh='1'");
                q.append();
                q.setField("djh", number);
            } else {
                OpenWith(q, "select * from xsdd where djh=" + quoted);
                q.edit();
            }
            q.setField("rq", db::DateTime{Date.year, Date.month, Date.day});
            q.setField("ypkh", SampleStyle);
            q.setField("kh", customer);
            q.setField("dhkh", BulkStyle);
            q.setField("pm", ProductName);
            q.setField("jp", Inspect);
            q.setField("hbtbt", Panes[0]);
            q.setField("hbt", Panes[2]);
            q.setField("lbt", Panes[1]);
            q.setField("zdr", state().CurrentUserName);
            q.setField("dj", UnitPrice ? db::Value(*UnitPrice) : db::Value());
            q.setField("bb", version + 1);
            q.post();

            ExecWith(q, "delete from spxx where djlx='订单审核' and djh=" + quoted);
            OpenWith(q, "select * from spxx where djh=" + quoted);
            q.append();
            q.setField("djlx", kReviewKind);
            q.setField("djh", number);
            q.setField("dsrbm", codePart(Reviewer));
            q.setField("dsr", namePart(Reviewer));
            q.post();
            q.close();

            if (isNew)
                StoreMatrix(q, state().WorkstationName, axes(), number);
            else
                storeCellsInPlace(number);
            tx.commit();
            Edit1 = number;
            return SaveResult::Saved;
        } catch (const db::DbError&) {
            if (!isNew || attempt >= kNumberAttempts) throw;
            // Rolled back by now. Only a number someone else holds is worth another try.
            OpenWith(ADOQuery1(),
                     "select count(*) as n from xsdd where djh=" + db::quoteLiteral(number));
            const bool taken = ADOQuery1().field("n").asInt() > 0;
            ADOQuery1().close();
            if (!taken) throw;
        }
    }
}

// The cells of a changed order: a cell still in the matrix keeps its row (and key) with the
// new quantity, a new cell is added, a cell no longer in the matrix goes.
void TFddlr::storeCellsInPlace(const std::string& number) {
    const MatrixAxes a = axes();
    const std::vector<std::string> titles = columnTitles();
    std::map<std::pair<std::string, std::string>, double> wanted;
    std::vector<std::pair<std::string, std::string>> order;
    db::Query& m = query2();
    OpenWith(m, "select * from " + db::quoteIdent(matrixTable()) + " order by [id]");
    for (m.first(); !m.eof(); m.next()) {
        const std::string rowTitle = m.field(a.category).asString();
        for (const std::string& title : titles) {
            const std::pair<std::string, std::string> cell{rowTitle, title};
            if (wanted.emplace(cell, m.field(title).asDouble()).second) order.push_back(cell);
        }
    }
    m.close();

    db::Query& q = ADOQuery1();
    OpenWith(q, "select * from xsdds where djh=" + db::quoteLiteral(number) + " order by id");
    std::set<std::pair<std::string, std::string>> kept;
    std::vector<std::int64_t> dropped;
    for (q.first(); !q.eof(); q.next()) {
        const std::pair<std::string, std::string> cell{q.field("hbt").asString(),
                                                       q.field("lbt").asString()};
        auto it = wanted.find(cell);
        if (it == wanted.end() || !kept.insert(cell).second) {
            dropped.push_back(q.field("id").asInt());
            continue;
        }
        if (q.field("sl").isNull() || q.field("sl").asDouble() != it->second) {
            q.edit();
            q.setField("sl", it->second);
            q.post();
        }
    }
    for (std::int64_t id : dropped) ExecWith(m, "delete from xsdds where id=" + std::to_string(id));
    for (const auto& cell : order) {
        if (kept.count(cell)) continue;
        q.append();
        q.setField("djh", number);
        q.setField("hbt", cell.first);
        q.setField("lbt", cell.second);
        q.setField("sl", wanted[cell]);
        q.post();
    }
    q.close();
}

void TFddlr::BtnEditClick() {
    // Only the stored order on screen can be changed: none on screen (an empty table, after a
    // delete) or a new one not stored yet leaves the screen as it is.
    if (mode_ != Mode::View || loadedNumber_.empty() || loadedNumber_ != Edit1) return;
    setMode(Mode::Edit);
    markClean();
}

std::vector<std::string> TFddlr::headerFields() const {
    return {Edit1,
            std::to_string(Date.year) + "-" + std::to_string(Date.month) + "-" +
                std::to_string(Date.day),
            SampleStyle,
            Customer.code(),
            BulkStyle,
            ProductName,
            Inspect ? "1" : "0",
            Reviewer,
            UnitPrice ? framework::FormatNumber(*UnitPrice, "0.########") : std::string()};
}

void TFddlr::markClean() {
    cleanHeader_ = headerFields();
    matrixEdited_ = false;
}

bool TFddlr::HasUnsavedEdits() const {
    return mode_ != Mode::View && (matrixEdited_ || headerFields() != cleanHeader_);
}

bool TFddlr::SaveUnsavedEdits() {
    BtnSaveClick();
    return mode_ == Mode::View;
}

const char* TFddlr::whyNotAsLoaded(bool forDelete) {
    const char* gone = forDelete ? kGoneOnDelete : kGoneOnUpdate;
    if (loadedNumber_.empty() || loadedNumber_ != Edit1) return forDelete ? gone : kNotFound;
    const StoredOrder stored = LockStoredOrder(DM().conn(), ADOQuery1(), loadedNumber_);
    if (!stored.exists) return gone;
    if (stored.version != loadedVersion_ || stored.reviewed != reviewed_) return kChangedElsewhere;
    return nullptr;
}

void TFddlr::bumpVersion(const std::string& number) {
    ExecWith(ADOQuery1(),
             "update xsdd set bb=isnull(bb,0)+1 where djh=" + db::quoteLiteral(number));
}

void TFddlr::BtnUndoClick() {
    clearHeader();
    closeMatrix();
    // Leaves new or edit mode even when no order is left to show.
    setMode(Mode::View);
    BtnLastRecordClick();
}

void TFddlr::RzButtonEdit2ButtonClick() {
    // A number is one number whatever its letter case.
    db::Query& q = Qdj();
    OpenWith(q,
             "select * from xsdd where lower(djh)=lower(" + db::quoteLiteral(SearchNumber) + ")");
    if (q.isEmpty()) {
        q.close();
        dialogs().message(kNotFound);
        return;
    }
    const std::string djh = q.field("djh").asString();
    const std::string quoted = db::quoteLiteral(djh);
    const std::int64_t version = q.field("bb").asInt();
    const db::DateTime rq = q.field("rq").asDate();
    const std::string ypkh = q.field("ypkh").asString();
    const std::string kh = q.field("kh").asString();
    const std::string dhkh = q.field("dhkh").asString();
    const std::string pm = q.field("pm").asString();
    const bool jp = q.field("jp").asBool();
    const std::optional<double> dj =
        q.field("dj").isNull() ? std::nullopt : std::optional<double>(q.field("dj").asDouble());
    const MatrixAxes stored{q.field("hbtbt").asString(), q.field("lbt").asString(),
                            q.field("hbt").asString()};

    Edit1 = djh;
    Date = rq;
    SampleStyle = ypkh;
    showCustomer(kh);
    BulkStyle = dhkh;
    ProductName = pm;
    Inspect = jp;
    UnitPrice = dj;
    Panes = {stored.category, stored.columns, stored.rows};

    db::Query& r = ADOQuery1();
    OpenWith(r, "select * from spxx where djlx='订单审核' and djh=" + quoted);
    Reviewer = r.field("dsrbm").asString() + "/" + r.field("dsr").asString();
    ReviewerItems = {Reviewer};
    const std::string reviewer = r.field("shr").asString();
    // The technician named at the review decides the 流程 right for this order.
    OpenWith(r, "select * from spxx where djlx='订单工艺' and djh=" + quoted);
    Technician =
        r.isEmpty() ? std::string() : r.field("dsrbm").asString() + "/" + r.field("dsr").asString();
    r.close();
    StatusLabel = reviewer.empty() ? "未审核" : reviewer + "已审核";
    setReviewed(!reviewer.empty());

    rebuildMatrix(djh);
    loadedNumber_ = djh;
    loadedVersion_ = version;
    setMode(Mode::View);
    markClean();
    // The other order screens open on the order loaded here.
    state().CurrentOrder = djh;
}

void TFddlr::rebuildMatrix(const std::string& number) {
    const MatrixAxes a = axes();
    if (!a.complete()) {
        // An order stored without a matrix: nothing to lay out.
        closeMatrix();
        return;
    }
    const MatrixCells cells = ReadStoredCells(ADOQuery1(), number);
    RecreateMatrixTable(query2(), state().WorkstationName, a, cells);
    bindMatrix();
}

void TFddlr::browse(const std::string& sql) {
    OpenWith(ADOQuery1(), sql);
    SearchNumber = ADOQuery1().field("djh").asString();
    ADOQuery1().close();
    RzButtonEdit2ButtonClick();
}

void TFddlr::BtnFirstRecordClick() {
    browse("select min(djh) as djh from xsdd");
}

void TFddlr::BtnPreviousRecordClick() {
    browse("select max(djh) as djh from xsdd where djh<" + db::quoteLiteral(Edit1));
}

void TFddlr::BtnNextRecordClick() {
    browse("select min(djh) as djh from xsdd where djh>" + db::quoteLiteral(Edit1));
}

void TFddlr::BtnLastRecordClick() {
    browse("select max(djh) as djh from xsdd");
}

void TFddlr::BtnDeleteClick() {
    const std::string number = Edit1;
    if (OrderInUse(ADOQuery1(), number)) {
        dialogs().message(kInUse, "提示", Icon::Information);
        return;
    }
    if (dialogs().ask("您是否确认删除这个订单？", "友情提示", Icon::Question, Buttons::OkCancel) ==
        Answer::Ok)
        deleteOrder(number);
    BtnLastRecordClick();
}

void TFddlr::deleteOrder(const std::string& number) {
    const char* refusal = nullptr;
    {
        db::Transaction tx(DM().conn());
        // Checked again under the order's key: it may have been changed, reviewed or put to
        // use while the question showed.
        refusal = whyNotAsLoaded(true);
        if (!refusal && OrderInUse(ADOQuery1(), number)) refusal = kInUse;
        if (!refusal) {
            const std::string quoted = db::quoteLiteral(number);
            ExecWith(ADOQuery1(), "delete from xsdd where djh=" + quoted);
            ExecWith(ADOQuery1(), "delete from xsdds where djh=" + quoted);
            ExecWith(ADOQuery1(), "delete from spxx where djh=" + quoted);
            ExecWith(ADOQuery1(), "delete from ddlc where ddh=" + quoted);
            tx.commit();
        }
    }
    // Told once the key is free again, so that no other workstation waits for the box.
    if (refusal == kInUse) {
        dialogs().message(kInUse, "提示", Icon::Information);
        return;
    }
    if (refusal) {
        dialogs().message(refusal);
        return;
    }
    // The order is gone: nothing of it stays on screen to be changed.
    loadedNumber_.clear();
    clearHeader();
    StatusLabel.clear();
    closeMatrix();
    applyState();
    dialogs().message("删除完成");
}

void TFddlr::BitBtn1Click() {
    std::unique_ptr<framework::ScreenModel> picker = framework::CreateScreen("TFewbzk", ctx());
    if (!picker) return;
    dialogs().runModal(*picker);
    picker.reset();
    const MatrixAxes picked{state().MatrixCategory, state().MatrixColumns, state().MatrixRows};
    if (!picked.complete()) {
        dialogs().message("请重新选择二维表！");
        return;
    }
    LayOutMatrix(picked);
}

void TFddlr::LayOutMatrix(const MatrixAxes& picked) {
    try {
        RecreateMatrixTable(query2(), state().WorkstationName, picked);
    } catch (...) {
        // A title the server cannot take as a column name: no matrix on screen, so nothing
        // half built can be saved.
        closeMatrix();
        matrixLaidOut_ = false;
        throw;
    }
    Panes = {picked.category, picked.columns, picked.rows};
    bindMatrix();
    matrixLaidOut_ = true;
    matrixEdited_ = true;
}

void TFddlr::cxGrid1DBTableView1FocusedItemChanged() {
    db::Query& q = MatrixQuery();
    if (!q.active() || q.state() != db::Query::State::Edit) return;
    try {
        MatrixCellEdited();
    } catch (const std::exception&) {
        // The total waits for the next change; nothing is shown.
    }
}

void TFddlr::MatrixCellEdited() {
    db::Query& q = MatrixQuery();
    if (!q.active()) return;
    if (q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert) {
        // A typed quantity keeps to the range of a pasted one.
        for (const std::string& title : columnTitles()) {
            const db::Value v = q.field(title).value();
            if (!v.isNull() && !framework::AdmissibleNumber(v.asDouble())) {
                q.cancel();
                dialogs().message("“" + Excerpt(title) +
                                  "”列的数量超出了范围（±1,000,000,000,000），未修改！");
                return;
            }
        }
        q.post();
    }
    if (q.isEmpty()) return;
    matrixEdited_ = true;
    q.edit();
    q.setField(kTotalColumn, RowTotal(q, columnTitles()));
    q.post();
    updateFigures();
}

void TFddlr::PasteCells(const std::string& text) {
    db::Query& q = MatrixQuery();
    if (mode_ == Mode::View || !q.active() || q.isEmpty()) return;
    const std::vector<std::string> titles = columnTitles();
    std::string focusedField;
    if (focusedColumn >= 0 && focusedColumn < static_cast<int>(grid.columns.size()))
        focusedField = grid.columns[static_cast<std::size_t>(focusedColumn)].field;
    const auto titleAt = std::find(titles.begin(), titles.end(), focusedField);
    if (titleAt == titles.end()) {
        dialogs().message("请先选中一个数量单元格再粘贴！");
        return;
    }
    const int firstColumn = static_cast<int>(titleAt - titles.begin());
    const int firstRow = q.recNo();
    const int rowCount = q.recordCount();
    const std::vector<std::vector<std::string>> block = SplitPastedBlock(text);
    if (block.empty()) return;
    auto rowTitle = [&](int row) { return q.cell(row, 1).asString(); };

    std::size_t width = 0;
    for (const auto& cells : block) width = std::max(width, cells.size());
    if (firstRow + static_cast<int>(block.size()) > rowCount ||
        firstColumn + static_cast<int>(width) > static_cast<int>(titles.size())) {
        dialogs().message("粘贴的内容有" + std::to_string(block.size()) + "行" +
                          std::to_string(width) + "列，从“" + rowTitle(firstRow) + "”行“" +
                          titles[static_cast<std::size_t>(firstColumn)] +
                          "”列起超出了二维表，未粘贴！");
        return;
    }
    std::vector<std::vector<double>> values(block.size());
    for (std::size_t r = 0; r < block.size(); ++r) {
        for (std::size_t c = 0; c < block[r].size(); ++c) {
            std::optional<double> v = pastedNumber(block[r][c]);
            // A pasted quantity keeps to the range of a typed one.
            if (!v || std::abs(*v) > kMaxQuantity) {
                dialogs().message("“" + Excerpt(rowTitle(firstRow + static_cast<int>(r))) + "”行“" +
                                  Excerpt(titles[static_cast<std::size_t>(firstColumn) + c]) +
                                  "”列的粘贴内容“" + Excerpt(block[r][c]) +
                                  (v ? "”超出了数量的范围（±1,000,000,000,000），未粘贴！"
                                     : "”不是数字，未粘贴！"));
                return;
            }
            values[r].push_back(*v);
        }
    }

    if (q.state() != db::Query::State::Browse) q.post();
    try {
        db::Transaction tx(DM().conn());
        for (std::size_t r = 0; r < values.size(); ++r) {
            q.moveTo(firstRow + static_cast<int>(r));
            q.edit();
            for (std::size_t c = 0; c < values[r].size(); ++c)
                q.setField(titles[static_cast<std::size_t>(firstColumn) + c], values[r][c]);
            q.setField(kTotalColumn, RowTotal(q, titles));
            q.post();
        }
        tx.commit();
    } catch (...) {
        // The rows posted before the failure were rolled back: show the table as stored.
        q.close();
        q.open();
        throw;
    }
    q.moveTo(firstRow);
    matrixEdited_ = true;
    ++layoutCount;
    updateFigures();
}

void TFddlr::SizeRatioClick() {
    db::Query& q = MatrixQuery();
    if (mode_ == Mode::View) return;
    if (!q.active() || q.isEmpty()) {
        dialogs().message(kLayOutFirst);
        return;
    }
    if (q.state() != db::Query::State::Browse) MatrixCellEdited();
    const std::vector<std::string> titles = columnTitles();
    const std::string category = Panes[0];
    std::vector<std::string> rowTitles;
    std::vector<std::int64_t> totals(titles.size(), 0);
    for (q.first(); !q.eof(); q.next()) {
        rowTitles.push_back(q.field(category).asString());
        for (std::size_t c = 0; c < titles.size(); ++c)
            totals[c] += static_cast<std::int64_t>(std::llround(q.field(titles[c]).asDouble()));
    }
    TFpm ratio(ctx(), rowTitles, titles, totals);
    if (!dialogs().runModal(ratio) || ratio.Result.size() != rowTitles.size()) return;
    {
        db::Transaction tx(DM().conn());
        int r = 0;
        for (q.first(); !q.eof(); q.next(), ++r) {
            q.edit();
            for (std::size_t c = 0; c < titles.size(); ++c)
                q.setField(titles[c],
                           static_cast<double>(ratio.Result[static_cast<std::size_t>(r)][c]));
            q.setField(kTotalColumn, RowTotal(q, titles));
            q.post();
        }
        tx.commit();
    }
    q.first();
    matrixEdited_ = true;
    ++layoutCount;
}

bool TFddlr::mayReview() {
    const std::string& user = state().CurrentUserCode;
    return codePart(Reviewer) == user || user == kAdmin;
}

void TFddlr::BtnSecurityClick() {
    if (!mayReview()) {
        dialogs().message("你无权审核该单据");
        return;
    }
    const std::string number = Edit1;
    const std::string quoted = db::quoteLiteral(number);
    // Only a stored order with its review request can be reviewed (not one still being
    // entered).
    OpenWith(ADOQuery1(), "select * from spxx where djlx='订单审核' and djh=" + quoted);
    const bool requested = !ADOQuery1().isEmpty();
    ADOQuery1().close();
    if (!requested) {
        dialogs().message(kNotFound);
        return;
    }
    state().PickResult.clear();
    if (auto picker = framework::CreateScreen("TFrysel", ctx())) dialogs().runModal(*picker);
    const std::string technician = state().PickResult;
    if (technician.empty()) return;
    const char* refusal = nullptr;
    {
        db::Transaction tx(DM().conn());
        // Still the order loaded, unreviewed and unchanged: a second review, a withdrawal or
        // an edit from another workstation came first otherwise.
        refusal = whyNotAsLoaded(false);
        if (!refusal) {
            db::Query& q = ADOQuery1();
            ExecWith(q, "delete from spxx where djlx='订单工艺' and djh=" + quoted);
            OpenWith(q, "select * from spxx where djh=" + quoted);
            q.append();
            q.setField("djlx", kTechnicianKind);
            q.setField("djh", number);
            q.setField("dsrbm", codePart(technician));
            q.setField("dsr", namePart(technician));
            q.post();
            OpenWith(q, "select * from spxx where djlx='订单审核' and djh=" + quoted);
            if (q.isEmpty()) throw db::DbError(kNotFound);  // no request: roll back
            q.edit();
            q.setField("shrbm", state().CurrentUserCode);
            q.setField("shr", state().CurrentUserName);
            q.setField("shsj", Now());
            q.post();
            q.close();
            bumpVersion(number);
            tx.commit();
        }
    }
    if (refusal) {
        dialogs().message(refusal);
        return;
    }
    Technician = technician;
    SearchNumber = number;
    RzButtonEdit2ButtonClick();
}

void TFddlr::BtnErrorClick() {
    if (!mayReview()) {
        dialogs().message("你无权弃审该单据");
        return;
    }
    const std::string number = Edit1;
    const std::string quoted = db::quoteLiteral(number);
    const char* refusal = nullptr;
    {
        db::Transaction tx(DM().conn());
        refusal = whyNotAsLoaded(false);
        if (!refusal) {
            ExecWith(ADOQuery1(), "delete from spxx where djlx='订单工艺' and djh=" + quoted);
            ExecWith(ADOQuery1(),
                     "update spxx set shrbm=null,shr=null,shsj=null where djlx='订单审核' and "
                     "djh=" +
                         quoted);
            bumpVersion(number);
            tx.commit();
        }
    }
    if (refusal) {
        dialogs().message(refusal);
        return;
    }
    SearchNumber = number;
    RzButtonEdit2ButtonClick();
}

void TFddlr::BtnDateViewClick() {
    const std::string& user = state().CurrentUserCode;
    if (codePart(Technician) != user && user != kAdmin) {
        dialogs().message("你无权设置流程！");
        return;
    }
    // The route editor checks again when it writes; here the person learns before editing.
    const char* refusal = nullptr;
    {
        db::Transaction tx(DM().conn());
        refusal = whyNotAsLoaded(false);
    }
    if (refusal) {
        dialogs().message(refusal);
        return;
    }
    state().PickResult = Edit1;
    if (auto editor = framework::CreateScreen("TFlcsz", ctx())) dialogs().runModal(*editor);
}

bool TFddlr::ToolButtonClick(const std::string& name) {
    if (name == kCopy) {
        BtnCopyRecordClick();
        return true;
    }
    if (name == kReview) {
        BtnSecurityClick();
        return true;
    }
    if (name == kWithdraw) {
        BtnErrorClick();
        return true;
    }
    if (name == kRoute) {
        BtnDateViewClick();
        return true;
    }
    return TFBaseOperation::ToolButtonClick(name);
}

framework::PrintDocument TFddlr::DocumentToPrint() {
    // The order as stored: a new order not saved yet has nothing to print. The customer's copy
    // may name the colours in English or Japanese, where the archive has those names.
    ColourLanguage language = ColourLanguage::Chinese;
    if (OrderHasForeignColourNames(DM().conn(), Edit1)) {
        const std::optional<int> picked =
            dialogs().choose(kColourLanguageQuestion, "打印", {"中文", "英文", "日文"});
        if (!picked) {
            framework::PrintDocument none;
            none.cancelled = true;
            return none;
        }
        language = static_cast<ColourLanguage>(std::clamp(*picked, 0, 2));
    }
    return OrderSheet(DM().conn(), Edit1, language);
}

}  // namespace korvell::orders
