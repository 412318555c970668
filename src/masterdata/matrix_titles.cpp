/*
 * Keeps the titles of table ewbda through a list over the view V_ewbda and a modal editor for one
 * row. The two share state: the list sets EditMode and puts the row's id, or nothing, in
 * PickResult before it runs the editor. FormShow fills the boxes by EditMode, while BtnSaveClick
 * inserts when PickResult is empty and updates otherwise, then looks at EditMode for what follows
 * the save. The two values therefore have to be set together.
 */
#include "masterdata/matrix_titles.h"

#include <optional>

#include "db/key_lock.h"
#include "db/quoting.h"

namespace korvell::masterdata {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

constexpr const char* kColourCategory = "颜色";

void openWith(db::Query& q, const std::string& sql) {
    q.close();
    q.clearSql();
    q.addSql(sql);
    q.open();
}

// An empty string stands for no row, whether the query is closed or its result is empty; callers
// test for that before they use the id.
std::string focusedId(db::Query& q) {
    if (!q.active() || q.isEmpty()) return {};
    return q.field("id").asString();
}

// Digits only: "17" passes and BtnSaveClick writes it bare, while "-5" and "1 2" fail and get
// quoted.
bool isNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

void refuse(framework::Dialogs& dialogs, const std::string& text) {
    dialogs.message(text, "注意", Icon::Information);
}

}  // namespace

// ---- TFewbEditlb ----

void TFewbEditlb::FormShow() {
    openWith(QEdit(), "select * from V_ewbda");
    FormShowBase();
}

// The refresh runs however the dialog was left, since in add mode it may have saved several rows
// before it closed.
void TFewbEditlb::runEditor() {
    TFewbEdit editor(ctx());
    dialogs().runModal(editor);
    RefreshClick();
}

void TFewbEditlb::AddClick() {
    state().EditMode = "新增";
    // A leftover id here would make BtnSaveClick overwrite that row instead of adding one.
    state().PickResult.clear();
    runEditor();
}

void TFewbEditlb::ModifyClick() {
    state().EditMode = "修改";
    const std::string id = focusedId(QEdit());
    if (id.empty()) {
        dialogs().message("请选择记录再修改！");
        return;
    }
    state().PickResult = id;
    runEditor();
}

void TFewbEditlb::DeleteClick() {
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
        q.addSql("delete from ewbda where id=" + db::quoteLiteral(id));
        q.execSql();
    }
    RefreshClick();
}

// ---- TFewbEdit ----

void TFewbEdit::clearBoxes() {
    // IsColour is not reset here: BtnSaveClick tests the tick after this call to set up the next
    // entry.
    Category.clear();
    Title.clear();
    ColourNumber.clear();
    English.clear();
    Japanese.clear();
}

void TFewbEdit::FormShow() {
    if (state().EditMode == "新增") {
        clearBoxes();
        focusedControl = kCategory;
    } else if (state().EditMode == "修改") {
        db::Query& q = DM().QRead();
        openWith(q, "select * from ewbda where id=" + db::quoteLiteral(state().PickResult));
        Category = q.field("ewbfl").asString();
        Title = q.field("ewbda").asString();
        ColourNumber = q.field("sh").asString();
        English = q.field("yin").asString();
        Japanese = q.field("ri").asString();
        IsColour = q.field("sfys").asBool();
        // Run for colours only: the other branch of the switch empties Category and would wipe the
        // value just read.
        if (IsColour) CheckBoxColourClick();
    }
}

void TFewbEdit::CheckBoxColourClick() {
    if (IsColour) {
        colourGroupVisible = true;
        Category = kColourCategory;
        categoryEnabled = false;
    } else {
        colourGroupVisible = false;
        Category.clear();
        categoryEnabled = true;
    }
}

void TFewbEdit::focusCategory() {
    focusedControl = categoryEnabled ? kCategory : kTitle;
}

void TFewbEdit::BtnSaveClick() {
    if (Category.empty()) {
        refuse(dialogs(), "二维表分类不能为空！！");
        focusCategory();
        return;
    }
    if (Title.empty()) {
        refuse(dialogs(), "二维表档案不能为空！！");
        focusedControl = kTitle;
        return;
    }
    if (IsColour && ColourNumber.empty()) {
        refuse(dialogs(), "色号不能为空！！");
        focusedControl = kColourNumber;
        return;
    }

    db::Query& q = ADOQuery1();
    const std::string& id = state().PickResult;
    // Declared outside the branches so that a lock taken for an insert lasts through the duplicate
    // check and the post; an update leaves it empty.
    std::optional<db::KeyLock> lock;
    if (!id.empty()) {
        // The list hands over its key column, a number that goes in as it stands; anything
        // else is quoted so that it can only fail to match.
        openWith(q, "SELECT * FROM ewbda where id =" + (isNumber(id) ? id : db::quoteLiteral(id)));
        q.edit();
    } else {
        // Another workstation adding the same title waits here until this one has written.
        lock.emplace(DM().conn(), "ewbda", db::joinKey(Category, Title));
        openWith(q, "SELECT * FROM ewbda where ewbfl =" + db::quoteLiteral(Category) +
                        " and ewbda=" + db::quoteLiteral(Title));
        // Category and title are compared together, so the same title may stand under two
        // categories.
        if (!q.isEmpty()) {
            refuse(dialogs(), "该记录已经存在！！");
            focusCategory();
            return;
        }
        q.append();
    }
    q.setField("ewbfl", Category);
    q.setField("ewbda", Title);
    q.setField("sh", ColourNumber);
    q.setField("yin", English);
    q.setField("ri", Japanese);
    q.setField("sfys", IsColour);
    q.post();
    if (lock) lock->commit();

    if (state().EditMode == "新增") {
        clearBoxes();
        // The tick stays: show the colour category again so the next colour saves at once.
        if (IsColour) CheckBoxColourClick();
        // While the tick is kept the category is locked, so this lands on the title box.
        focusCategory();
    } else if (state().EditMode == "修改") {
        Close(true);
    }
}

}  // namespace korvell::masterdata
