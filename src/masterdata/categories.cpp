#include "masterdata/categories.h"

#include "db/error.h"
#include "db/key_lock.h"
#include "db/quoting.h"
#include "state/text_helpers.h"

namespace korvell::masterdata {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

constexpr const char* kCodeControl = "code";
constexpr const char* kNameControl = "name";

void runOpen(db::Query& q, const std::string& sql) {
    q.close();
    q.clearSql();
    q.addSql(sql);
    q.open();
}

// Byte offset of the start of the UTF-8 character `fromEnd` characters before the end.
std::size_t cutPoint(std::string_view text, std::size_t fromEnd) {
    std::size_t p = text.size();
    while (fromEnd > 0 && p > 0) {
        --p;
        while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
        --fromEnd;
    }
    return p;
}

}  // namespace

const std::vector<std::string>& CategoryTypes() {
    static const std::vector<std::string> types = {"经销面料", "外协面料", "辅料", "棉纱"};
    return types;
}

std::string CodePrefixPattern(std::string_view code) {
    std::string escaped;
    for (char c : code) {
        // "[" too: the server dialect reads it as the start of a character class.
        if (c == '!' || c == '%' || c == '_' || c == '[') escaped += '!';
        escaped += c;
    }
    escaped += '%';
    return db::quoteLiteral(escaped) + " escape '!'";
}

std::string ParentCode(std::string_view code) {
    if (state::utf8Length(code) <= 2) return {};
    return std::string(code.substr(0, cutPoint(code, 2)));
}

TFchfledit::TFchfledit(framework::AppContext& ctx) : TFBaseEdit(ctx) {
    toolButtons = {
        {kAdd, "新增", 0},     {kModify, "修改", 1},
        {kDelete, "删除", 2},  {},
        {kRefresh, "刷新", 4}, {},
        {kExit, "退出", 5},
    };
}

bool TFchfledit::ToolButtonClick(const std::string& button) {
    if (button == kAdd)
        BtnAddClick();
    else if (button == kModify)
        BtnModifyClick();
    else if (button == kDelete)
        BtnDeleteClick();
    else if (button == kRefresh)
        BtnRefreshClick();
    else if (button == kExit)
        BtnExitClick();
    else
        return false;
    return true;
}

void TFchfledit::FormShow() {
    BtnRefreshClick();
}

void TFchfledit::BtnRefreshClick() {
    tree.Refresh(DM().QTree());
    mode_ = Mode::Browsing;
    focusedControl.clear();
}

void TFchfledit::BtnAddClick() {
    mode_ = Mode::Adding;
    code.clear();
    name.clear();
    focusedControl = kCodeControl;
}

void TFchfledit::BtnModifyClick() {
    mode_ = Mode::Changing;
    focusedControl = kNameControl;
}

void TFchfledit::BtnExitClick() {
    Close();
}

void TFchfledit::TypeLookup() {
    const std::string found = state::LookupCodeName(DM(), "chfl", "flbm", "lx", code, code);
    if (found.empty()) return;
    const std::string word = state::SplitAtSlash(found, "/", false);
    for (const std::string& t : CategoryTypes())
        if (t == word) type = t;
}

void TFchfledit::TreeClick() {
    if (!tree.hasCurrent()) return;
    mode_ = Mode::Browsing;
    focusedControl.clear();
    const std::string text = tree.currentText();
    code = state::SplitAtSlash(text, "/", true);
    name = state::SplitAtSlash(text, "/", false);
    TypeLookup();
}

void TFchfledit::CodeChange() {
    if (state::utf8Length(code) > 2) TypeLookup();
}

void TFchfledit::refuse(const std::string& text, const std::string& caption,
                        const std::string& focus) {
    if (caption.empty())
        dialogs().message(text);
    else
        dialogs().message(text, caption, Icon::Information);
    // A disabled box never gets the focus.
    if (focus == kCodeControl && !codeEnabled()) return;
    if (focus == kNameControl && !nameEnabled()) return;
    focusedControl = focus;
}

bool TFchfledit::exists(std::string_view categoryCode) {
    db::Query& q = ADOQuery1();
    runOpen(q, "select * from chfl where flbm=" + db::quoteLiteral(categoryCode));
    return !q.isEmpty();
}

void TFchfledit::BtnSaveClick() {
    if (!saveEnabled()) return;  // the button is disabled while browsing
    if (code.empty()) return refuse("产品分类编码不能为空！！", "注意", kCodeControl);
    if (name.empty()) return refuse("产品分类名称不能为空！！", "注意", kNameControl);
    if (name.find('/') != std::string::npos) return refuse("产品分类名称中不能有/", "", {});
    if (state::utf8Length(code) % 2 != 0) return refuse("产品分类编码的长度必须为2的倍数", "", {});
    if (type.empty()) return refuse("分类类型不能为空！", "", {});

    if (codeEnabled()) {
        // The code check and the parent check hold until the row is written: a delete of the
        // parent on another workstation waits, and so does an add of the same code.
        db::KeyLock lock(DM().conn(), kCategoryTreeLock.scope, kCategoryTreeLock.key);
        if (exists(code)) return refuse("已经存在相同编码分类！", "", {});
        const std::string parent = ParentCode(code);
        if (!parent.empty() && !exists(parent))
            return refuse("产品编码的上级编码不存在，请检查！", "", {});
        db::Query& q = ADOQuery1();
        runOpen(q, "select * from chfl where flbm='1'");
        q.append();
        q.setField("flbm", code);
        q.setField("flmc", name);
        q.setField("ffl", parent);
        q.setField("lx", type);
        q.post();
        lock.commit();
    } else {
        db::Query& q = ADOQuery1();
        runOpen(q, "select * from chfl where flbm=" + db::quoteLiteral(code));
        q.edit();
        q.setField("flmc", name);
        q.setField("lx", type);
        q.post();
    }
    BtnRefreshClick();
}

// Why the category cannot be deleted now, or nothing when it can.
std::optional<std::string> TFchfledit::deleteRefusal() {
    const std::string quoted = db::quoteLiteral(code);
    db::Query& q = DM().QRead();
    runOpen(q, "SELECT * FROM inventory where cinvccode=" + quoted);
    if (!q.isEmpty()) return "该分类已经使用，不可删除!!";
    // Materials filed under the category would keep a code that no longer exists and drop out
    // of every category filter.
    runOpen(q, "SELECT * FROM clda where clddbm=" + quoted);
    if (!q.isEmpty()) return "该分类已经使用，不可删除!!";
    // The category itself and at least one whose code begins with its code.
    runOpen(q, "SELECT * FROM chfl where flbm like " + CodePrefixPattern(code));
    if (q.recordCount() >= 2) return "该分类有下级，不可删除!!";
    return std::nullopt;
}

void TFchfledit::BtnDeleteClick() {
    if (auto refusal = deleteRefusal()) return refuse(*refusal, "提示", {});

    if (dialogs().ask("是否真要删除此条数据？", "", Icon::Warning, Buttons::YesCancel) ==
        Answer::Yes) {
        std::optional<std::string> refusal;
        try {
            // Checked again under the lock every writer of the tree takes: a child or a
            // material added meanwhile on another workstation keeps the category.
            db::KeyLock lock(DM().conn(), kCategoryTreeLock.scope, kCategoryTreeLock.key);
            refusal = deleteRefusal();
            if (!refusal) {
                db::Query& q = DM().QRead();
                q.close();
                q.clearSql();
                q.addSql("delete from chfl where flbm=" + db::quoteLiteral(code));
                q.execSql();
                lock.commit();
            }
        } catch (const std::exception&) {
            // The dialog reports its own text instead of the database's and stays usable.
            dialogs().message("删除数据时出错！", "", Icon::Error);
        }
        if (refusal) refuse(*refusal, "提示", {});
    }
    BtnRefreshClick();
}

}  // namespace korvell::masterdata
