#include "shell/login.h"

#include "db/error.h"
#include "db/quoting.h"
#include "schema/roles.h"
#include "state/data_module.h"
#include "state/passwords.h"
#include "state/settings.h"
#include "state/text_helpers.h"

namespace korvell::shell {

using framework::Icon;

namespace {

// Blanks and control characters at both ends go, as the password fields were trimmed.
std::string trimmed(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return text.substr(b, e - b);
}

}  // namespace

// ---- TFLogin ----

void TFLogin::FormShow() {
    state::ConnectionSettings s = state::readConnectionSettings(ctx().effectiveIniPath());
    Edit2 = s.server;
    DbPassword = s.scrambledPassword;
    Edit3 = s.user;
    DbPassword = state::UnscramblePassword(DbPassword);
    focusedControl = "Edit3";
}

void TFLogin::Label3Click() {
    state().WorkstationName = state::GetWorkstationName();
    DM().close();
    // On a server the operator logs in as his own role with the password he typed, and the
    // server checks it; an SQLite file is opened as it is and the password checked below.
    const bool server = !Edit2.empty() && !state::namesSqliteFile(Edit2);
    bool refused = false;
    if (Edit2.empty()) {
        dialogs().message("请重新配置服务器名！", "注意");
    } else {
        try {
            DM().open(server ? ctx().open(Edit2, Edit3, Edit1) : ctx().open(Edit2, {}));
        } catch (const std::exception& e) {
            DM().close();
            const auto* failure = dynamic_cast<const db::DbError*>(&e);
            refused = failure && failure->sqlState() == state::kWrongPasswordState;
            // A refused password is told below, as a wrong password. Anything else is reported
            // in words of our own: what the failure's code says (a missing or damaged file, a
            // server out of reach), else a wrong server; the press goes on and the check below
            // then fails on the closed connection.
            if (!refused) {
                std::string text = "服务器名不正确或者丟失!!!";
                if (failure) {
                    if (failure->sqlState() == db::DbError::kMissingFile)
                        text = failure->what();
                    else if (std::string clerk = db::ClerkMessage(*failure); !clerk.empty())
                        text = clerk;
                }
                dialogs().message(text, "信息窗口", Icon::Information);
            }
        }
    }
    focusedControl = "Edit3";
    ++ctx().loginAttemptCount;

    bool found = false;
    bool mustChange = false;
    if (!refused) {
        // Without a connection this raises, and the press ends with the error box.
        const bool rolesGuard = DM().isOpen() && schema::operatorRolesEnabled(DM().conn());
        db::Query& q = DM().QRead();
        q.close();
        q.clearSql();
        if (rolesGuard) {
            // The server checked the password: the operator is the one the session is.
            q.addSql("Select yhbm, yhxm From yhb Where yhbm=korvell_session_operator()");
            q.open();
            found = q.recordCount() == 1;
            mustChange = found && schema::mustChangeOwnPassword(DM().conn());
        } else {
            // The operator by code or name; the password is checked here against its stored
            // hash (or text, see below).
            q.addSql("Select * From yhb Where (yhxm=" + db::quoteLiteral(Edit3) +
                     " or lower(yhbm)=lower(" + db::quoteLiteral(Edit3) + "))");
            q.open();
            found =
                q.recordCount() == 1 && state::VerifyPassword(Edit1, q.field("yhmm").asString());
            if (found) rehashPlainPassword();
        }
    }

    if (found) {
        const std::string code = DM().QRead().field("yhbm").asString();
        if (CheckBox1 || mustChange) {
            TFCpass cpass(ctx(), code);
            const bool changed = dialogs().runModal(cpass);
            if (mustChange && !changed) {
                // A one-time password opens nothing but its own change.
                DM().close();
                dialogs().message(kChangeOneTimePassword, "注意", Icon::Warning);
                Edit1.clear();
                focusedControl = "Edit1";
                return;
            }
        }
        state().CurrentUserCode = code;
        Close(true);
        return;
    }

    if (ctx().loginAttemptCount >= 3) {
        dialogs().message("非法用户！任一键退出系统", "");
        ctx().terminate();
        Close(false);
        return;
    }
    dialogs().message("警告！密码输入错误");
    Edit1.clear();
    focusedControl = "Edit1";
}

void TFLogin::rehashPlainPassword() {
    db::Query& q = DM().QRead();
    const std::string code = q.field("yhbm").asString();
    const std::string stored = q.field("yhmm").asString();
    if (!state::IsPlainPassword(stored)) return;
    // A password kept in the clear (an earlier installation, or set with SQL) is replaced by
    // its hash now. Only while it is still that text: a password another workstation set
    // meanwhile stays. The general query keeps the row TFCpass writes through.
    db::Query& w = DM().QRead1();
    w.close();
    w.clearSql();
    w.addSql("update yhb set yhmm=" + db::quoteLiteral(state::HashPassword(Edit1)) +
             " where yhbm=" + db::quoteLiteral(code) + " and yhmm=" + db::quoteLiteral(stored));
    w.execSql();
}

void TFLogin::Label4Click() {
    Close(false);
}

void TFLogin::FocusNext() {
    if (focusedControl == "Edit3")
        focusedControl = "Edit1";
    else if (focusedControl == "Edit1")
        focusedControl = "CheckBox1";
    else
        focusedControl = "Edit3";
}

// ---- TFCpass ----

void TFCpass::BtnOkClick() {
    const std::string first = trimmed(Edit1);
    const std::string second = trimmed(Edit2);
    if (first != second) {
        dialogs().message("输入口令不一致，请再试一次!!", "警告", Icon::Warning);
        return;
    }
    db::Connection& conn = DM().conn();
    if (schema::operatorRolesEnabled(conn)) {
        // The server keeps the password as the role's: the verifier is computed here, so the
        // clear text never goes over the wire nor into the server's log. A role without a
        // password could not log in again.
        if (first.empty()) {
            dialogs().message(kEmptyServerPassword, "警告", Icon::Warning);
            return;
        }
        const std::string role = conn.execNative("SELECT session_user").at(0, 0).asString();
        schema::setOwnPassword(conn, conn.passwordVerifier(first, role));
        Close(true);
        return;
    }
    // The login left the operator's row in the general query; write through that row. Should
    // anything have run on the query since, read the row again first.
    db::Query& q = DM().QRead();
    if (!q.active() || q.recordCount() != 1 || q.field("yhbm").asString() != operatorCode_) {
        q.close();
        q.clearSql();
        q.addSql("select * from yhb where yhbm=" + db::quoteLiteral(operatorCode_));
        q.open();
        if (q.recordCount() != 1) throw db::DbError("操作员 " + operatorCode_ + " 不存在");
    }
    q.edit();
    q.setField("yhmm", state::HashPassword(first));
    q.post();
    Close(true);
}

void TFCpass::BtnCancelClick() {
    Close(false);
}

}  // namespace korvell::shell
