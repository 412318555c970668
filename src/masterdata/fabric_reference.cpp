/*
 * Lists and edits the rows of wxdzb, each of which ties a fabric (mlbm) to a yarn (msbm) with a
 * coefficient and a share. The list screen reads the view V_wxdzb: FormShow() fills the fabric
 * grid, and a click there opens that fabric's lines in QEdit. The editor learns its task from the
 * shared state, so EditMode, and for a change also PickResult, must be set before it runs. Its
 * FormShow() loads the boxes from there, and BtnSaveClick() checks them and writes the row.
 */
#include "masterdata/fabric_reference.h"

#include <cmath>
#include <optional>

#include "db/key_lock.h"
#include "db/quoting.h"

namespace korvell::masterdata {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

constexpr const char* kLines = "select * from V_wxdzb";

// Replaces the whole statement and opens the query. Values inside sql must already be quoted, as
// the callers do with db::quoteLiteral().
void openWith(db::Query& q, const std::string& sql) {
    q.close();
    q.clearSql();
    q.addSql(sql);
    q.open();
}

// An empty result means that there is no line to act on: the query is still closed, as after
// FormShow(), or it has no rows.
std::string focusedId(db::Query& q) {
    if (!q.active() || q.isEmpty()) return {};
    return q.field("id").asString();
}

void refuse(framework::Dialogs& dialogs, const std::string& text) {
    dialogs.message(text, "注意", Icon::Information);
}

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
    // Grouping gives one row for each distinct code, name and specification: a fabric with three
    // yarn lines appears once if these agree in all three.
    openWith(fabrics,
             "select 面料编码,面料名称,面料规格 from V_wxdzb group by 面料编码,面料名称,面料规格");
    fabricGrid = framework::ListGridColumns(fabrics);
    fabricGrid.multiSelect = false;

    db::Query& lines = QEdit();
    // The statement has no condition yet, so a refresh before the first fabric click lists the
    // lines of all fabrics.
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
    // QEdit keeps this statement, so a later refresh shows the same fabric's lines again.
    openWith(QEdit(), std::string(kLines) + " where 面料编码=" +
                          db::quoteLiteral(fabrics.field("面料编码").asString()));
    grid = framework::ListGridColumns(QEdit());
}

void TFwxdzbEditlb::RefreshClick() {
    TFBaseEditlb::RefreshClick();
    if (grid.columns.empty()) grid = framework::ListGridColumns(QEdit());
}

void TFwxdzbEditlb::runEditor() {
    TFwxdzbEdit editor(ctx());
    dialogs().runModal(editor);
    // Runs however the editor was closed, since in add mode it may have saved several lines before
    // that.
    RefreshClick();
}

void TFwxdzbEditlb::AddClick() {
    state().EditMode = "新增";
    runEditor();
}

void TFwxdzbEditlb::ModifyClick() {
    state().EditMode = "修改";
    const std::string id = focusedId(QEdit());
    if (id.empty()) {
        dialogs().message("请选择记录再修改！");
        return;
    }
    // The editor's FormShow() copies this id and loads the row by it.
    state().PickResult = id;
    runEditor();
}

void TFwxdzbEditlb::DeleteClick() {
    const std::string id = focusedId(QEdit());
    if (id.empty()) {
        dialogs().message("请选择记录！");
        return;
    }
    if (dialogs().ask("您是否确认删除这条记录？", "友情提示", Icon::Question, Buttons::OkCancel) ==
        Answer::Ok) {
        db::Query& q = ADOQuery1();
        q.close();
        q.clearSql();
        // The id was read from the view, but the row is deleted from the table behind the screen,
        // wxdzb.
        q.addSql("delete from wxdzb where id=" + db::quoteLiteral(id));
        q.execSql();
    }
    RefreshClick();
}

// ---- TFwxdzbEdit ----

TFwxdzbEdit::TFwxdzbEdit(framework::AppContext& ctx)
    : TFBaseEdit(ctx), Fabric(materialBox("外协面料")), Yarn(materialBox("棉纱")) {}

void TFwxdzbEdit::FormShow() {
    StatusPanel = state().PickResult;
    if (state().EditMode == "新增") {
        Fabric.clear();
        Yarn.clear();
        Coefficient = 0;
        focusedControl = kYarn;
    } else if (state().EditMode == "修改") {
        db::Query& q = ADOQuery1();
        openWith(q, "SELECT * FROM wxdzb where id=" + db::quoteLiteral(StatusPanel));
        const std::string fabric = q.field("mlbm").asString();
        const std::string yarn = q.field("msbm").asString();
        Coefficient = q.field("msgs").asDouble();
        Share = q.field("msbl").asDouble();
        // The names come through DM.QRead; the row above is read first.
        Fabric.text = fabric + "/" + LookupField("clda", fabric, "clbm", "clmc");
        // The box text is code and name joined by a slash: code A1 with the name Cotton gives
        // "A1/Cotton". Only the code is stored on saving.
        Yarn.text = yarn + "/" + LookupField("clda", yarn, "clbm", "clmc");
    }
}

// The checks run from the top box down and stop at the first refusal, so one message appears at a
// time and nothing has been written by then.
void TFwxdzbEdit::BtnSaveClick() {
    // Only the refusals that name a box move the focus.
    focusedControl.clear();
    // A box left as "/" (emptied, then left) names no material either.
    if (Fabric.code().empty()) {
        refuse(dialogs(), "外协面料不能为空！！");
        focusedControl = kFabric;
        return;
    }
    if (Yarn.code().empty()) {
        refuse(dialogs(), "对应棉纱不能为空！！");
        focusedControl = kYarn;
        return;
    }
    // Rounding comes before the checks, so they judge the values that will be stored: 0.004 counts
    // as 0 and is refused, while a share of 100.004 counts as 100 and passes.
    const double coefficient = asShown(Coefficient);
    const double share = asShown(Share);
    if (coefficient == 0) {
        refuse(dialogs(), "棉纱公式不能为空！！");
        focusedControl = kCoefficient;
        return;
    }
    if (share == 0 || share > 100) {
        refuse(dialogs(), "棉纱比例不能为0或大于100！！");
        focusedControl = kShare;
        return;
    }

    const std::string fabric = Fabric.code();
    const std::string yarn = Yarn.code();
    db::Query& q = ADOQuery1();
    // Stays empty when a row is changed. When one is added, it is held from before the duplicate
    // lookup until the row is posted.
    std::optional<db::KeyLock> lock;
    if (state().EditMode != "新增") {
        openWith(q, "SELECT * FROM wxdzb where id=" + db::quoteLiteral(StatusPanel));
        q.edit();
    } else {
        // Another workstation adding the same pair waits here until this one has written.
        lock.emplace(DM().conn(), "wxdzb", db::joinKey(fabric, yarn));
        // This result serves twice: when empty it shows that the pair is free, and the new row is
        // then appended to it.
        openWith(q, "SELECT * FROM wxdzb where mlbm =" + db::quoteLiteral(fabric) +
                        " and msbm=" + db::quoteLiteral(yarn));
        if (!q.isEmpty()) {
            refuse(dialogs(), "对照表已经存在！！");
            return;
        }
        q.append();
    }
    q.setField("msbm", yarn);
    q.setField("mlbm", fabric);
    q.setField("msgs", coefficient);
    q.setField("msbl", share);
    q.post();
    // Must follow post(). If the lock were released earlier, another workstation could look for
    // the pair before this row exists and add it again.
    if (lock) lock->commit();

    if (state().EditMode == "新增") {
        Fabric.clear();
        Yarn.clear();
        // The save refuses 0, so a coefficient has to be entered anew for the next line.
        Coefficient = 0;
        focusedControl = kYarn;
    } else if (state().EditMode == "修改") {
        Close(true);
    }
}

}  // namespace korvell::masterdata
