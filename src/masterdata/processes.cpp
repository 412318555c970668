/*
 * Lists, adds, renames and deletes the process names in table lcda. The list hands its choice to
 * the editor through the shared state: EditMode says add or change, and PickResult carries the
 * row's id for a change, so they are set before runEditor. The editor copies both in FormShow, and
 * its save picks insert or update by the copied mode.
 */
#include "masterdata/processes.h"

#include <optional>

#include "db/key_lock.h"
#include "db/quoting.h"

namespace korvell::masterdata {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

void openWith(db::Query& q, const std::string& sql) {
    q.close();
    q.clearSql();
    q.addSql(sql);
    q.open();
}

// The id of the focused row of a list, empty when there is none.
std::string focusedId(db::Query& q) {
    // An empty result is the "nothing selected" signal that ModifyClick and DeleteClick test
    // before they go on.
    if (!q.active() || q.isEmpty()) return {};
    return q.field("id").asString();
}

void refuse(framework::Dialogs& dialogs, const std::string& text) {
    dialogs.message(text, "注意", Icon::Information);
}

}  // namespace

// ---- TFlcdaEditlb ----

void TFlcdaEditlb::FormShow() {
    openWith(QEdit(), "select * from V_lcda");
    FormShowBase();
}

void TFlcdaEditlb::runEditor() {
    TFlcdaEdit editor(ctx());
    dialogs().runModal(editor);
    // Refreshes however the editor was left, since add mode can store several names before the
    // dialog closes.
    RefreshClick();
}

void TFlcdaEditlb::AddClick() {
    state().EditMode = "新增";
    runEditor();
}

void TFlcdaEditlb::ModifyClick() {
    state().EditMode = "修改";
    const std::string id = focusedId(QEdit());
    if (id.empty()) {
        dialogs().message("请选择记录再修改！");
        return;
    }
    state().PickResult = id;
    runEditor();
}

void TFlcdaEditlb::DeleteClick() {
    const std::string id = focusedId(QEdit());
    if (id.empty()) {
        dialogs().message("请选择流程！");
        return;
    }
    if (dialogs().ask("您是否确认删除这个流程？", "友情提示", Icon::Question, Buttons::OkCancel) ==
        Answer::Ok) {
        db::Query& q = ADOQuery1();
        q.close();
        q.clearSql();
        q.addSql("delete from lcda where id=" + db::quoteLiteral(id));
        q.execSql();
        dialogs().message("删除完成");
    }
    RefreshClick();
}

// ---- TFlcdaEdit ----

void TFlcdaEdit::FormShow() {
    ownMode = state().EditMode;
    ownId = state().PickResult;
    if (state().EditMode == "新增") {
        ProcessName.clear();
        focusedControl = kName;
    } else if (state().EditMode == "修改") {
        nameEnabled = true;
        db::Query& q = DM().QRead();
        openWith(q, "select * from lcda where id=" + db::quoteLiteral(state().PickResult));
        ProcessName = q.field("lcda").asString();
    }
}

void TFlcdaEdit::BtnSaveClick() {
    if (ProcessName.empty()) {
        refuse(dialogs(), "流程名称不能为空！！");
        focusedControl = kName;
        return;
    }
    db::Query& q = ADOQuery1();
    std::optional<db::KeyLock> lock;
    if (ownMode != "新增") {
        // Found by id rather than by name, because the name is what may have changed.
        openWith(q, "SELECT * FROM lcda where id =" + db::quoteLiteral(ownId));
        q.edit();
    } else {
        // Another workstation adding the same name waits here until this one has written.
        lock.emplace(DM().conn(), "lcda", ProcessName);
        // This lookup has to follow the lock: done earlier, two workstations could both find the
        // name free and both add it. On a duplicate the return drops the lock uncommitted, with
        // nothing written.
        openWith(q, "SELECT * FROM lcda where lcda =" + db::quoteLiteral(ProcessName));
        if (!q.isEmpty()) {
            refuse(dialogs(), "流程名称已经存在！！");
            focusedControl = kName;
            return;
        }
        q.append();
    }
    q.setField("lcda", ProcessName);
    q.post();
    // Comes after the post, so the next holder of the key sees the new row. A change takes no
    // lock, so there is none to commit then.
    if (lock) lock->commit();

    if (state().EditMode == "新增") {
        ProcessName.clear();
        focusedControl = kName;
    } else if (state().EditMode == "修改") {
        Close(true);
    }
}

}  // namespace korvell::masterdata
