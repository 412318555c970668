#include "bom/bom_editor.h"

#include <cmath>
#include <vector>

#include "bom/bom_sheet.h"
#include "bom/order_guard.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "framework/base_screens.h"
#include "framework/lookup_field.h"
#include "state/comma_list.h"
#include "state/scratch_table.h"

namespace korvell::bom {

using db::quoteLiteral;

namespace {

constexpr const char* kAddMode = "新增";
constexpr const char* kModifyMode = "修改";
constexpr const char* kOutsourced = "外协面料";

// The scratch table's columns as the editor creates them; tmpid numbers the lines in the
// order they were added.
const std::vector<std::string>& scratchColumns() {
    static const std::vector<std::string> columns = {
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
    };
    return columns;
}

using framework::ExecWith;
using framework::OpenWith;

db::Value optionalNumber(const std::optional<double>& v) {
    return v ? db::Value(*v) : db::Value();
}

std::string sqlNumber(const std::optional<double>& v) {
    return v ? db::formatNumber(*v) : std::string("NULL");
}

// Shares are typed by hand; a sum such as 33.3 + 33.3 + 33.4 is 100 to the person even where
// binary fractions miss it by a hair. Anything a person could type off 100 is refused.
bool isHundred(double sum) {
    return std::fabs(sum - 100.0) < 1e-6;
}

}  // namespace

std::string LineDescription(std::string_view feature, std::string_view yarnName,
                            std::string_view width, std::string_view weight) {
    std::string mc(feature);
    mc += ' ';
    mc += yarnName;
    mc += ' ';
    if (!width.empty()) {
        mc += "有效门幅";
        mc += width;
    }
    mc += ' ';
    if (!weight.empty()) {
        mc += "克重";
        mc += weight;
        mc += "G/M2";
    }
    return mc;
}

TFbomlredit::TFbomlredit(framework::AppContext& ctx)
    : ScreenModel(ctx), material({"V_clda", "材料编码", "材料名称"}, "TFcldasel", "非棉纱") {
    grid.fitToContents = true;
    grid.cellColour = [this](int row, int) -> std::optional<unsigned> {
        if (lineAllocated(row)) return kAllocatedColour;
        return std::nullopt;
    };
}

TFbomlredit::~TFbomlredit() = default;

std::string TFbomlredit::LookupField(std::string_view table, std::string_view keyValue,
                                     std::string_view keyField, std::string_view resultField) {
    return framework::LookupField(DM(), table, keyValue, keyField, resultField);
}

db::Query& TFbomlredit::lines() {
    if (!lines_) lines_ = std::make_unique<db::Query>(DM().conn());
    return *lines_;
}

db::Query& TFbomlredit::ADOQuery1() {
    if (!adoQuery1_) adoQuery1_ = std::make_unique<db::Query>(DM().conn());
    return *adoQuery1_;
}

std::string TFbomlredit::scratchTable() {
    // The computer name may hold a hyphen or worse: always one delimited identifier.
    return db::quoteIdent(state::ScratchTableName(state().WorkstationName, "boms"));
}

bool TFbomlredit::lineAllocated(int row) const {
    const db::Query* q = lines_.get();
    if (!q || !q->active() || row < 0 || row >= q->recordCount()) return false;
    for (const char* field : {"部位", "颜色", "尺寸"}) {
        for (int c = 0; c < q->fieldCount(); ++c) {
            if (q->fieldName(c) != field) continue;
            if (!q->cell(row, c).asString().empty()) return true;
        }
    }
    return false;
}

void TFbomlredit::openLines() {
    db::Query& q = lines();
    OpenWith(q,
             "SELECT  [dylx] as 对应类型,[clbm] as 材料编码,[clmc] as 材料名称,[clgg] as "
             "材料规格,mltz as 面料特征 ,sfyt as 是否圆筒,[mf] as 门幅,[kz] as 克重,[sl] as "
             "数量,[dyms] as 对应棉纱,msmc as 棉纱名称,[mssl] as 棉纱数量,[mc] as 名称,bw as "
             "部位,ys as 颜色,cm as 尺寸,ddh,id  FROM " +
                 scratchTable() + " order by tmpid");
    // One column per field, sized to its contents; the quantities in the grid's own format.
    framework::GridSpec columns;
    columns.fitToContents = true;
    columns.cellColour = grid.cellColour;
    for (int i = 0; i < q.fieldCount(); ++i) {
        framework::GridColumn c;
        c.field = c.caption = q.fieldName(i);
        c.width = 0;
        if (c.field == "数量" || c.field == "棉纱数量") c.displayFormat = kLineQuantityFormat;
        columns.columns.push_back(std::move(c));
    }
    grid = std::move(columns);
}

void TFbomlredit::FormShow() {
    const std::string& ws = state().WorkstationName;
    state::RecreateScratchTable(DM().QRead(), ws, "boms", scratchColumns(), " [tmpid] ASC   ");
    if (state().EditMode == kAddMode) {
        OrderBox.clear();
        orderEnabled = true;
        BulkStyleLabel.clear();
        ProductLabel.clear();
        OrderLabel.clear();
        loadedStamp_.clear();
        // A new bill starts with its allowances at zero, shown as such.
        for (Allowances a : kAllowances) this->*a = 0.0;
        focusedControl = kOrderBox;
        // The order the person works on, when it has no bill yet (one it has is changed
        // through 修改, not replaced by a new one).
        const std::string current = state().CurrentOrder;
        if (!current.empty() && !LookupField("xsdd", current, "djh", "djh").empty() &&
            LookupField("bom", current, "ddh", "ddh").empty()) {
            OrderBox = current;
            chooseOrder(current);
        }
    } else if (state().EditMode == kModifyMode) {
        OrderBox.clear();
        orderEnabled = false;
        const std::string order = state().PickResult;
        db::Query& q = ADOQuery1();
        OpenWith(q, "select * from V_bom where 订单号=" + quoteLiteral(order));
        BulkStyleLabel = q.field("大货款号").asString();
        OrderBox = q.field("订单号").asString();
        OrderLabel = order;
        ProductLabel = q.field("品名").asString();
        RouteLabel = q.field("流程").asString();
        auto number = [&](const char* field) -> std::optional<double> {
            db::Field f = q.field(field);
            if (f.isNull()) return std::nullopt;
            return f.asDouble();
        };
        fc = number("负次");
        rs = number("染损");
        zs = number("织损");
        zb = number("织比");
        lsdx = number("落水定型");
        // Taken before the lines are copied: a save of another workstation in between makes
        // this editing's save refuse rather than go over it.
        loadedStamp_ = billStamp(order);
        // Name, gauge and yarn code come from the material archive. Every stored line
        // comes over, in line-number order, even one whose material is no longer in the archive
        // (it would otherwise vanish from the bill at the next save).
        ExecWith(q, " insert into " + scratchTable() +
                        "(id,[ddh],[dylx],[clbm],[clmc],[clgg],mltz,sfyt,[mf],[kz],[sl],[dyms],"
                        "[mssl],mc,bw,ys,cm,msmc)  SELECT dbo.boms.id,dbo.boms.ddh, "
                        "dbo.boms.dylx, dbo.boms.clbm, dbo.clda.clmc, dbo.clda.clgg,dbo.boms.mltz,"
                        "dbo.boms.sfyt, dbo.boms.mf, dbo.boms.kz, dbo.boms.sl, dbo.clda.dyms, "
                        "dbo.boms.mssl,dbo.boms.mc,dbo.boms.bw,dbo.boms.ys,dbo.boms.cm,"
                        "dbo.boms.msmc \n FROM dbo.boms LEFT JOIN \n dbo.clda ON dbo.clda.clbm = "
                        "dbo.boms.clbm \n WHERE boms.ddh= " +
                        quoteLiteral(order) + " order by dbo.boms.id");
    }
    openLines();
    markSaved();
}

std::string TFbomlredit::billStamp(const std::string& order) {
    // The route is the route editor's: a change of it is no change of the bill.
    db::Query& q = ADOQuery1();
    const std::string key = quoteLiteral(order);
    return RowsStamp(q, "select fc, rs, zs, zb, lsdx from bom where ddh=" + key) + "\x1c" +
           RowsStamp(q,
                     "select id, dylx, clbm, mf, kz, sl, mltz, sfyt, bw, ys, cm, mc, dyms, msmc, "
                     "mssl from boms where ddh=" +
                         key + " order by id, bid");
}

std::string TFbomlredit::orderRoute(const std::string& order) {
    db::Query& q = DM().QRead();
    OpenWith(q, "select * from ddlc where ddh=" + quoteLiteral(order) + " order by px");
    std::vector<std::string> steps;
    for (q.first(); !q.eof(); q.next()) steps.push_back(q.field("lc").asString());
    return state::writeCommaList(steps);
}

void TFbomlredit::markSaved() {
    for (int i = 0; i < 5; ++i) shownAllowances_[i] = this->*kAllowances[i];
    linesEdited_ = false;
}

bool TFbomlredit::HasUnsavedEdits() const {
    if (linesEdited_) return true;
    for (int i = 0; i < 5; ++i)
        if (shownAllowances_[i] != this->*kAllowances[i]) return true;
    return false;
}

bool TFbomlredit::SaveUnsavedEdits() {
    BitBtn1Click();
    return closed() && modalOk();
}

void TFbomlredit::RzButtonEdit1ButtonClick() {
    const std::string typed = OrderBox;
    state().PickResult = typed;
    std::unique_ptr<framework::ScreenModel> picker = framework::CreateScreen("TFddSel", ctx());
    if (!picker) return;
    const bool ok = dialogs().runModal(*picker);
    // Closed without a pick (or it never showed): no order is chosen, and the box and the
    // labels say so.
    std::string picked = state().PickResult;
    if (!ok && picked == typed) picked.clear();
    OrderBox = picked;
    chooseOrder(picked);
}

void TFbomlredit::chooseOrder(const std::string& picked) {
    OrderLabel = picked;
    if (picked.empty()) {
        BulkStyleLabel.clear();
        ProductLabel.clear();
        RouteLabel.clear();
        loadedStamp_.clear();
        return;
    }
    BulkStyleLabel = LookupField("xsdd", picked, "djh", "dhkh");
    ProductLabel = LookupField("xsdd", picked, "djh", "pm");
    // The route the order already has, so that a new bill is not saved without it.
    RouteLabel = orderRoute(picked);
    // A bill the order already has is replaced by the save, unless another workstation changes
    // it first.
    loadedStamp_ = billStamp(picked);
}

void TFbomlredit::RzButtonEdit2Enter() {
    material.Enter();
}

void TFbomlredit::RzButtonEdit2Exit() {
    material.Exit(DM());
}

void TFbomlredit::RzButtonEdit2ButtonClick() {
    material.ButtonClick(ctx());
}

void TFbomlredit::appendLine(const std::string& type, const std::string& code,
                             const std::string& name, const std::string& gauge,
                             const std::string* yarn, const std::string* yarnName,
                             double yarnQuantity) {
    db::Query& q = lines();
    q.append();
    q.setField("ddh", OrderLabel);
    q.setField("对应类型", type);
    q.setField("材料编码", code);
    q.setField("材料名称", name);
    q.setField("材料规格", gauge);
    q.setField("门幅", Width);
    q.setField("克重", Weight);
    q.setField("数量", Quantity);
    q.setField("面料特征", Feature);
    q.setField("是否圆筒", Tubular);
    if (yarn) {
        q.setField("对应棉纱", *yarn);
        q.setField("棉纱名称", *yarnName);
        q.setField("棉纱数量", yarnQuantity);
    }
    q.post();
}

void TFbomlredit::clearLineInputs() {
    material.clear();
    Width.clear();
    Weight.clear();
    Feature.clear();
    Tubular.clear();
    Quantity = 0;
}

void TFbomlredit::BitBtn2Click() {
    if (Quantity == 0) {
        dialogs().message("要输入数量");
        return;
    }
    const std::string code = material.code();
    if (code.empty()) {
        dialogs().message("请输入料号");
        focusedControl = kMaterialBox;
        return;
    }
    const std::string type = LookupField("V_clda", code, "材料编码", "对应类型");
    const std::string name = LookupField("V_clda", code, "材料编码", "材料名称");
    // A code typed by hand that names no material would give a line without name or type,
    // which no plan could use.
    if (name.empty() && LookupField("V_clda", code, "材料编码", "材料编码").empty()) {
        dialogs().message("料号不存在，请重新输入！");
        focusedControl = kMaterialBox;
        return;
    }
    const std::string gauge = LookupField("V_clda", code, "材料编码", "材料规格");

    if (type == kOutsourced) {
        db::Query& q = ADOQuery1();
        OpenWith(q, "select sum(msbl) as msbl from wxdzb where mlbm=" + quoteLiteral(code));
        db::Field sum = q.field("msbl");
        if (sum.isNull() || !isHundred(sum.asDouble())) {
            dialogs().message("请补全外协对照表，并确认比例合计是100");
            return;
        }
        OpenWith(q, "select * from wxdzb where mlbm=" + quoteLiteral(code) + " order by id");
        struct Yarn {
            std::string code;
            double msgs, msbl;
        };
        std::vector<Yarn> yarns;
        for (q.first(); !q.eof(); q.next())
            yarns.push_back({q.field("msbm").asString(), q.field("msgs").asDouble(),
                             q.field("msbl").asDouble()});
        for (const Yarn& y : yarns) {
            const std::string yarnName = LookupField("V_clda", y.code, "材料编码", "材料名称");
            // In this order, in floating point: quantity × coefficient × share ÷ 100.
            const double yarnQuantity = Quantity * y.msgs * y.msbl / 100;
            appendLine(type, code, name, gauge, &y.code, &yarnName, yarnQuantity);
        }
    } else {
        appendLine(type, code, name, gauge, nullptr, nullptr, 0);
    }
    linesEdited_ = true;
    clearLineInputs();
}

void TFbomlredit::BitBtn3Click() {
    db::Query& q = lines();
    if (!q.active() || q.isEmpty()) return;
    if (!addMode()) {
        db::Field id = q.field("id");
        if (!id.isNull()) {
            db::Query& guard = ADOQuery1();
            OpenWith(guard, "select * from jhbs where ddh=" + quoteLiteral(OrderBox) +
                                " and bomsid=" + std::to_string(id.asInt()));
            if (!guard.isEmpty()) {
                dialogs().message("已经下达计划，无法删除！");
                return;
            }
        }
    }
    q.deleteCurrent();
    linesEdited_ = true;
}

void TFbomlredit::BitBtn4Click() {
    db::Query& q = lines();
    if (!q.active() || q.isEmpty()) {
        dialogs().message("请选择记录再操作！");
        return;
    }
    const int row = q.recNo();
    state().PickResult = OrderLabel;
    // Whatever another screen left in these must not reach the line if the dialog never shows.
    state().MatrixCategory = state().MatrixColumns = state().MatrixRows = kUnchanged;
    try {
        if (auto dialog = framework::CreateScreen("TFbommxedit", ctx()))
            dialogs().runModal(*dialog);
    } catch (...) {
        // An error of the dialog leaves the line as it is.
    }
    const std::string& colours = state().MatrixCategory;
    const std::string& sizes = state().MatrixColumns;
    const std::string& part = state().MatrixRows;
    if (colours == kUnchanged && sizes == kUnchanged && part == kUnchanged) return;
    q.moveTo(row);
    q.edit();
    if (colours != kUnchanged) q.setField("颜色", colours);
    if (sizes != kUnchanged) q.setField("尺寸", sizes);
    if (part != kUnchanged) q.setField("部位", part);
    q.post();
    linesEdited_ = true;
}

void TFbomlredit::BitBtn1Click() {
    if (OrderLabel.empty()) {
        dialogs().message("请选择订单号");
        focusedControl = kOrderBox;
        return;
    }
    try {
        save();
    } catch (...) {
        // Nothing was written; the grid shows the lines as the scratch table holds them again.
        try {
            openLines();
        } catch (...) {
        }
        throw;
    }
}

void TFbomlredit::save() {
    const std::string order = OrderLabel;
    const std::string key = quoteLiteral(order);
    const std::string scratch = scratchTable();
    db::Connection& conn = DM().conn();
    db::Query& q = ADOQuery1();
    db::Query& l = lines();
    {
        db::Transaction tx(conn);
        // The order's key first, then the keys of the materials the lines name: the order and
        // the materials cannot be deleted, nor the bill or its plans written, until this ends.
        LockOrder(conn, order);
        std::vector<std::string> materials, added;
        for (l.first(); !l.eof(); l.next()) {
            materials.push_back(l.field("材料编码").asString());
            if (l.field("id").isNull()) added.push_back(materials.back());
        }
        LockMaterials(conn, materials);

        if (!OrderExists(q, order)) {
            dialogs().message(kOrderGone);
            return;
        }
        if (billStamp(order) != loadedStamp_) {
            dialogs().message(kChangedElsewhere);
            return;
        }
        // A stored line keeps its material even when that is gone from the archive; a line
        // added now must name one that is still there.
        for (const std::string& code : added) {
            OpenWith(q, "select clbm from clda where clbm=" + quoteLiteral(code));
            if (q.isEmpty()) {
                dialogs().message("料号" + code + "已经不存在，无法保存！");
                return;
            }
        }
        // Stored lines under plans that this save would drop or renumber. A new bill numbers its
        // lines from 1 again, so in add mode any planned line of a stored bill counts.
        OpenWith(q,
                 "select j.bomsid from jhbs j inner join boms b on b.ddh = j.ddh and b.id = "
                 "j.bomsid where j.ddh = " +
                     key + " and not exists (select t.id from " + scratch +
                     " t where t.id = j.bomsid)");
        if (!q.isEmpty()) {
            dialogs().message(addMode() ? "该订单已经下达计划，不能重新录入BOM！"
                                        : "已经下达计划，无法删除！");
            return;
        }

        // The header: the allowances are this screen's; the route is the route editor's, and a
        // new bill takes the order's route as it stands now.
        if (addMode()) RouteLabel = orderRoute(order);
        OpenWith(q, "select * from bom where ddh=" + key);
        const char* columns[5] = {"fc", "rs", "zs", "zb", "lsdx"};
        if (q.isEmpty()) {
            q.append();
            q.setField("ddh", order);
            q.setField("lc", RouteLabel);
            for (int i = 0; i < 5; ++i)
                q.setField(columns[i], optionalNumber(this->*kAllowances[i]));
            q.post();
        } else {
            // Only what differs from the stored row is written.
            q.edit();
            if (addMode()) q.setField("lc", RouteLabel);
            for (int i = 0; i < 5; ++i)
                q.setField(columns[i], optionalNumber(this->*kAllowances[i]));
            q.post();
        }

        // Plan generation reads the allowances from the order.
        ExecWith(q, "update xsdd set fc=" + sqlNumber(fc) + ", rs=" + sqlNumber(rs) +
                        ", zs=" + sqlNumber(zs) + " where djh=" + key);

        ExecWith(q, "delete from boms where ddh=" + key);

        OpenWith(q, "select max(id) as id from " + scratch);
        std::int64_t next = q.field("id").asInt();

        // Descriptions, the order number (lines added before the order was picked have none)
        // and ids for the new lines in the order they were added; a line is written only where
        // something changed.
        for (l.first(); !l.eof(); l.next()) {
            const std::string mc =
                LineDescription(l.field("面料特征").asString(), l.field("棉纱名称").asString(),
                                l.field("门幅").asString(), l.field("克重").asString());
            const bool newLine = l.field("id").isNull();
            const bool rename = l.field("名称").isNull() || l.field("名称").asString() != mc;
            const bool move = l.field("ddh").asString() != order;
            if (!newLine && !rename && !move) continue;
            l.edit();
            if (rename) l.setField("名称", mc);
            if (move) l.setField("ddh", order);
            if (newLine) l.setField("id", ++next);
            l.post();
        }

        ExecWith(q,
                 "insert into boms(id,[ddh],[dylx],[clbm],[mf],[kz],[sl],mltz,sfyt,bw,ys,cm,[mc],"
                 "[dyms],[msmc],[mssl])  select id,[ddh],[dylx],[clbm],[mf],[kz],[sl],mltz,sfyt,"
                 "bw,ys,cm,[mc],[dyms],[msmc],[mssl] from " +
                     scratch);
        tx.commit();
    }
    markSaved();
    state().PickResult = ProductLabel;
    dialogs().message("保存完成");
    Close(true);
}

void TFbomlredit::BtnPrintPreviewClick() {
    framework::PrintOrSay(dialogs(), BomSheet(DM().conn(), OrderBox),
                          framework::PrintTarget::Preview);
}

}  // namespace korvell::bom
