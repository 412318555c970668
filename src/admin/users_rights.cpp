#include "admin/users_rights.h"

#include "db/connection.h"
#include "db/key_lock.h"
#include "db/quoting.h"
#include "schema/roles.h"
#include "state/passwords.h"
#include "state/text_helpers.h"

namespace korvell::admin {

using db::quoteLiteral;
using framework::Answer;
using framework::Buttons;
using framework::ExecWith;
using framework::GridColumn;
using framework::Icon;
using framework::OpenWith;

namespace {

// The operator the rights of every other operator are copied from, and who may not be deleted.
constexpr const char* kAdmin = "admin";

GridColumn column(const char* field, int width, bool checkBox = false) {
    GridColumn c;
    c.field = field;
    c.caption = field;
    c.width = width;
    c.checkBox = checkBox;
    c.readOnly = !checkBox;
    return c;
}

db::Query& lazyQuery(std::unique_ptr<db::Query>& q, state::DataModule& dm) {
    if (!q) q = std::make_unique<db::Query>(dm.conn());
    return *q;
}

bool editing(const db::Query& q) {
    return q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert;
}

}  // namespace

TFqxsz::TFqxsz(framework::AppContext& ctx) : TFBase(ctx) {
    operatorGrid.columns = {column("用户编码", 125), column("用户姓名", 180)};
    rightsGrid.columns = {column("编号", 65), column("权限名称", 100), column("查看", 80, true)};
}

db::Query& TFqxsz::QOperators() {
    return lazyQuery(qOperators_, DM());
}

db::Query& TFqxsz::QRights() {
    return lazyQuery(qRights_, DM());
}

// ---- page "增加操作员" ----

void TFqxsz::reopenOperators() {
    db::Query& q = QOperators();
    q.close();
    q.clearSql();
    q.addSql("SELECT yhbm AS 用户编码, yhxm AS 用户姓名,yhmm");
    q.addSql("FROM yhb");
    q.open();
}

void TFqxsz::FormShow() {
    reopenOperators();
}

void TFqxsz::OperatorGridCellClick() {
    db::Query& q = QOperators();
    EditCodeEnabled = false;
    EditCode = q.field("用户编码").asString();
    EditName = q.field("用户姓名").asString();
}

void TFqxsz::BtnNewClick() {
    EditCodeEnabled = true;
    EditCode.clear();
    EditName.clear();
}

void TFqxsz::BtnConfirmClick() {
    if (!addMode()) {
        // The code of an operator cannot change; only the name is written.
        db::Query& list = QOperators();
        list.edit();
        list.setField("用户姓名", EditName);
        list.post();
        return;
    }
    // An operator without a code could never be told apart in the rights or at the login.
    if (EditCode.empty()) {
        dialogs().message(kCodeEmpty);
        return;
    }
    {
        // A second administrator adding the same code waits here and then finds the row.
        db::KeyLock lock(DM().conn(), "yhb", EditCode);
        db::Query& q = DM().QRead();
        // Codes are one code whatever their letter case (the unique index says the same).
        OpenWith(q, "select * from yhb where lower(yhbm)=lower(" + quoteLiteral(EditCode) + ")");
        if (!q.isEmpty()) {
            dialogs().message(kCodeExists);
            return;
        }
        // A new operator has no password and no rights rows; 初始权限 gives it its list.
        q.append();
        q.setField("yhbm", EditCode);
        q.setField("yhxm", EditName);
        q.setField("yhmm", std::string());
        q.post();
        lock.commit();
    }
    reopenOperators();
}

void TFqxsz::BtnDeleteClick() {
    db::Query& list = QOperators();
    const std::string code = list.field("用户编码").asString();
    if (code.empty()) {
        dialogs().message(kChooseOperator);
        return;
    }
    if (code == kAdmin) {
        dialogs().message(kAdminUndeletable);
        return;
    }
    if (dialogs().ask(kConfirmDelete, "友情提示", Icon::Question, Buttons::OkCancel) != Answer::Ok)
        return;
    // The rights go with the operator: an operator added later under the same code must not
    // inherit them. The list's row goes last, so that a failure leaves the list as it is.
    db::Transaction tx(DM().conn());
    db::Query& q = DM().QRead();
    ExecWith(q, "delete from yhqx where yhid=" + quoteLiteral(code));
    list.deleteCurrent();
    tx.commit();
    // The fields showed the deleted operator: back to add mode, so that 确认 cannot rename
    // whichever row the list moved to.
    if (!addMode() && EditCode == code) BtnNewClick();
}

void TFqxsz::BtnClearPasswordClick() {
    db::Query& list = QOperators();
    if (schema::operatorRolesEnabled(DM().conn())) {
        // On a server no operator logs in without a password: he gets a one-time one, shown
        // here once, which he must change at his next login. The server keeps only its verifier
        // (as his role's password) and the mark that it must be changed.
        const std::string code = list.field("用户编码").asString();
        if (code.empty()) {
            dialogs().message(kChooseOperator);
            return;
        }
        const std::string once = state::OneTimePassword();
        const std::string role = DM().conn().execNative("SELECT session_user").at(0, 0).asString();
        list.edit();
        list.setFieldAlways("yhmm", DM().conn().passwordVerifier(once, role));
        list.post();
        dialogs().message(OneTimePasswordText(code, once), "清除密码", Icon::Information);
        return;
    }
    // An empty yhmm means "no password": the operator logs in with an empty one.
    list.edit();
    list.setFieldAlways("yhmm", std::string());
    list.post();
}

std::string TFqxsz::OneTimePasswordText(const std::string& code, const std::string& password) {
    return "操作员 " + code + " 的一次性口令：" + password +
           "\n此口令只显示这一次，请转告该操作员；他下次登录时须改为自己的口令。";
}

// ---- page "权限设置" ----

std::string TFqxsz::chosenCode() const {
    return state::SplitAtSlash(ComboBox1, "/", true);
}

void TFqxsz::ComboBox1DropDown() {
    db::Query& q = DM().QRead();
    OpenWith(q, "select * from yhb where yhbm<>'admin'");
    ComboBox1Items.clear();
    for (q.first(); !q.eof(); q.next())
        ComboBox1Items.push_back(q.field("yhbm").asString() + "/" + q.field("yhxm").asString());
}

void TFqxsz::BtnShowRightsClick() {
    // A tick not yet written would be lost with the old list.
    RightsGridRowLeave();
    db::Query& q = QRights();
    OpenWith(q, "SELECT qxid as 编号,qxm AS 权限名称, sfqx AS 查看 FROM V_yhqx where yhid =" +
                    quoteLiteral(chosenCode()) + " order by qxid");
}

void TFqxsz::BtnInitRightsClick() {
    const std::string code = chosenCode();
    if (code.empty()) {
        dialogs().message(kChooseOperator);
        return;
    }
    if (code == kAdmin) {
        dialogs().message(kAdminNoInit);
        return;
    }
    RightsGridRowLeave();
    // Every right of admin except its own ("0..."), none granted, in place of the old list.
    // Two administrators resetting the same operator take turns: each deletes what the other
    // wrote, so the list is never doubled.
    db::KeyLock tx(DM().conn(), "yhqx", code);
    db::Query& q = DM().QRead();
    ExecWith(q, "delete from yhqx where yhid=" + quoteLiteral(code));
    q.clearSql();
    q.addSql("insert into yhqx(yhid,qxid,sfqx)(SELECT CAST(" + quoteLiteral(code) +
             " AS varchar) AS yhid,qxid,0 as sfyq from yhqx where yhid='admin' and qxid not like "
             "'0%')");
    q.execSql();
    tx.commit();
    dialogs().message(kInitDone);
}

void TFqxsz::RightsGridRowLeave() {
    if (qRights_ && editing(*qRights_)) qRights_->post();
}

void TFqxsz::CheckBox1Click() {
    db::Query& q = QRights();
    // Before any rights were shown there is nothing to walk: reading it reports that.
    q.field("查看");
    const int granted = CheckBox1 ? 1 : 0;
    try {
        db::Transaction tx(DM().conn());
        RightsGridRowLeave();
        // Every row is written, even one that shows the value already: the command is "all
        // granted", and a row another administrator changed or replaced must not slip by.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.setFieldAlways("查看", granted);
            q.post();
        }
        tx.commit();
    } catch (...) {
        // Nothing was written: show the list as the database holds it.
        q.cancel();
        try {
            q.open();
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

}  // namespace korvell::admin
