#include "masterdata/processes.h"

#include <optional>

#include "db/key_lock.h"
#include "db/quoting.h"

namespace korvell::masterdata {

using framework::OpenWith;

// ---- TFlcdaEditlb ----

void TFlcdaEditlb::FormShow() {
    OpenWith(QEdit(), "select * from V_lcda");
    FormShowBase();
}

std::unique_ptr<framework::ScreenModel> TFlcdaEditlb::NewEditor() {
    return std::make_unique<TFlcdaEdit>(ctx());
}

void TFlcdaEditlb::AddClick() {
    AddThroughEditor();
}

void TFlcdaEditlb::ModifyClick() {
    ModifyThroughEditor();
}

void TFlcdaEditlb::DeleteClick() {
    DeleteFocused("请选择流程！", "您是否确认删除这个流程？", "lcda", true);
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
        OpenWith(q, "select * from lcda where id=" + db::quoteLiteral(state().PickResult));
        ProcessName = q.field("lcda").asString();
    }
}

void TFlcdaEdit::BtnSaveClick() {
    if (ProcessName.empty()) {
        Refuse("流程名称不能为空！！");
        focusedControl = kName;
        return;
    }
    db::Query& q = ADOQuery1();
    std::optional<db::KeyLock> lock;
    if (ownMode != "新增") {
        OpenWith(q, "SELECT * FROM lcda where id =" + db::quoteLiteral(ownId));
        q.edit();
    } else {
        // Another workstation adding the same name waits here until this one has written.
        lock.emplace(DM().conn(), "lcda", ProcessName);
        OpenWith(q, "SELECT * FROM lcda where lcda =" + db::quoteLiteral(ProcessName));
        if (!q.isEmpty()) {
            Refuse("流程名称已经存在！！");
            focusedControl = kName;
            return;
        }
        q.append();
    }
    q.setField("lcda", ProcessName);
    q.post();
    if (lock) lock->commit();

    if (state().EditMode == "新增") {
        ProcessName.clear();
        focusedControl = kName;
    } else if (state().EditMode == "修改") {
        Close(true);
    }
}

}  // namespace korvell::masterdata
