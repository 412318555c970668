#include "masterdata/fabric_reference.h"

#include <cmath>
#include <optional>

#include "db/key_lock.h"
#include "db/quoting.h"

namespace korvell::masterdata {

using framework::OpenWith;

namespace {

constexpr const char* kLines = "select * from V_wxdzb";

// A number as its box shows it: two decimals.
double asShown(double value) {
    // Halves round away from zero. 0.004 becomes 0.00, and 100.004 becomes 100.00.
    return std::round(value * 100.0) / 100.0;
}

framework::CodeNameEdit materialBox(const char* filter) {
    return framework::CodeNameEdit({"V_clda", "材料编码", "材料名称"}, "TFcldasel", filter);
}

}  // namespace

// ---- TFwxdzbEditlb ----

TFwxdzbEditlb::TFwxdzbEditlb(framework::AppContext& ctx) : TFBaseEditlb(ctx) {}
TFwxdzbEditlb::~TFwxdzbEditlb() = default;

// Created on first use and owned by the screen, so the reference stays valid as long as the screen
// does.
db::Query& TFwxdzbEditlb::QFabric() {
    if (!qFabric_) qFabric_ = std::make_unique<db::Query>(DM().conn());
    return *qFabric_;
}

void TFwxdzbEditlb::FormShow() {
    db::Query& fabrics = QFabric();
    // The fabrics of the reference, each once. Read from the table and the fabric's material
    // rather than V_wxdzb, whose yarn join this list does not show and would still pay for.
    OpenWith(fabrics,
             "select w.mlbm as 面料编码, m.clmc as 面料名称, m.clgg as 面料规格 "
             "from wxdzb w left join clda m on m.clbm=w.mlbm group by w.mlbm, m.clmc, m.clgg");
    fabricGrid = framework::ListGridColumns(fabrics);
    fabricGrid.multiSelect = false;

    db::Query& lines = QEdit();
    lines.close();
    lines.clearSql();
    lines.addSql(kLines);
    grid = framework::GridSpec{};
    grid.multiSelect = true;
    grid.fitToContents = true;
}

void TFwxdzbEditlb::FabricGridClick() {
    db::Query& fabrics = QFabric();
    if (!fabrics.active() || fabrics.isEmpty()) return;
    OpenWith(QEdit(), std::string(kLines) + " where 面料编码=" +
                          db::quoteLiteral(fabrics.field("面料编码").asString()));
    grid = framework::ListGridColumns(QEdit());
    fabric_ = fabrics.field("面料编码").asString();
    if (const std::string name = fabrics.field("面料名称").asString(); !name.empty())
        fabric_ += " " + name;
}

std::string TFwxdzbEditlb::PrintFilter() const {
    return framework::PrintCondition({{"面料", fabric_}});
}

void TFwxdzbEditlb::RefreshClick() {
    TFBaseEditlb::RefreshClick();
    if (grid.columns.empty()) grid = framework::ListGridColumns(QEdit());
}

std::unique_ptr<framework::ScreenModel> TFwxdzbEditlb::NewEditor() {
    return std::make_unique<TFwxdzbEdit>(ctx());
}

void TFwxdzbEditlb::AddClick() {
    AddThroughEditor();
}

void TFwxdzbEditlb::ModifyClick() {
    ModifyThroughEditor();
}

void TFwxdzbEditlb::DeleteClick() {
    DeleteFocused("请选择记录！", "您是否确认删除这条记录？", "wxdzb", true);
}

// ---- TFwxdzbEdit ----

TFwxdzbEdit::TFwxdzbEdit(framework::AppContext& ctx)
    : TFBaseEdit(ctx), Fabric(materialBox("外协面料")), Yarn(materialBox("棉纱")) {}

void TFwxdzbEdit::clearForNext() {
    Fabric.clear();
    Yarn.clear();
    Coefficient = 0;
    focusedControl = kYarn;
}

void TFwxdzbEdit::FormShow() {
    StatusPanel = state().PickResult;
    if (state().EditMode == "新增") {
        clearForNext();
    } else if (state().EditMode == "修改") {
        db::Query& q = ADOQuery1();
        OpenWith(q, "SELECT * FROM wxdzb where id=" + db::quoteLiteral(StatusPanel));
        const std::string fabric = q.field("mlbm").asString();
        const std::string yarn = q.field("msbm").asString();
        Coefficient = q.field("msgs").asDouble();
        Share = q.field("msbl").asDouble();
        // The names come through DM.QRead; the row above is read first.
        Fabric.text = fabric + "/" + LookupField("clda", fabric, "clbm", "clmc");
        Yarn.text = yarn + "/" + LookupField("clda", yarn, "clbm", "clmc");
        // Not into a material box: entering one cuts it to the bare code, and both should
        // show code and name as loaded until the person goes into one.
        focusedControl = kCoefficient;
    }
}

void TFwxdzbEdit::BtnSaveClick() {
    // Only the refusals that name a box move the focus.
    focusedControl.clear();
    // A box left as "/" (emptied, then left) names no material either.
    if (Fabric.code().empty()) {
        Refuse("外协面料不能为空！！");
        focusedControl = kFabric;
        return;
    }
    if (Yarn.code().empty()) {
        Refuse("对应棉纱不能为空！！");
        focusedControl = kYarn;
        return;
    }
    const double coefficient = asShown(Coefficient);
    const double share = asShown(Share);
    if (coefficient == 0) {
        Refuse("棉纱公式不能为空！！");
        focusedControl = kCoefficient;
        return;
    }
    if (share == 0 || share > 100) {
        Refuse("棉纱比例不能为0或大于100！！");
        focusedControl = kShare;
        return;
    }

    const std::string fabric = Fabric.code();
    const std::string yarn = Yarn.code();
    db::Query& q = ADOQuery1();
    std::optional<db::KeyLock> lock;
    if (state().EditMode != "新增") {
        OpenWith(q, "SELECT * FROM wxdzb where id=" + db::quoteLiteral(StatusPanel));
        q.edit();
    } else {
        // Another workstation adding the same pair waits here until this one has written.
        lock.emplace(DM().conn(), "wxdzb", db::joinKey(fabric, yarn));
        OpenWith(q, "SELECT * FROM wxdzb where mlbm =" + db::quoteLiteral(fabric) +
                        " and msbm=" + db::quoteLiteral(yarn));
        if (!q.isEmpty()) {
            Refuse("对照表已经存在！！");
            return;
        }
        q.append();
    }
    q.setField("msbm", yarn);
    q.setField("mlbm", fabric);
    q.setField("msgs", coefficient);
    q.setField("msbl", share);
    q.post();
    if (lock) lock->commit();

    if (state().EditMode == "新增") {
        clearForNext();
    } else if (state().EditMode == "修改") {
        Close(true);
    }
}

}  // namespace korvell::masterdata
