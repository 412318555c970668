// The customer and supplier archives, driven as a person drives them: list, edit dialog and
// picker, every refusal, on each backend. Each test runs over both archives; what it expects
// is spelled out below instead of being read from the screens' own configuration, so that a
// wrong name or message there shows.

#include "masterdata/parties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "framework/child_screens.h"
#include "shell/shell_fixture.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;
using framework::Buttons;
using framework::Icon;
using framework::ScreenModel;
using test::Shown;
using Strings = std::vector<std::string>;

struct Archive {
    std::string name;
    std::string listClass, editClass, pickerClass;
    std::string listTitle, editTitle, pickerTitle;
    std::string table;
    Strings textColumns;  // the edit dialog's text boxes, top to bottom
    Strings viewColumns;  // the list's columns, in order
    std::string viewCode;
    std::string selectToDelete, inUse, confirmDelete, codeRequired, nameRequired, codeExists;
    // A statement that makes the code used where a delete must be refused.
    std::function<std::string(const std::string&)> useIt;
    // A statement that names the code somewhere a delete does not look (empty: none).
    std::function<std::string(const std::string&)> mentionIt;

    const std::string& code() const { return textColumns[0]; }
    const std::string& nameColumn() const { return textColumns[1]; }
};

std::string lit(const std::string& s) {
    return db::quoteLiteral(s);
}

const std::vector<Archive>& archives() {
    static const std::vector<Archive> list = {
        {.name = "customers",
         .listClass = "TFkhEditlb",
         .editClass = "TFkhEdit",
         .pickerClass = "TFkhdasel",
         .listTitle = "FkhEditlb",
         .editTitle = "FkhEdit",
         .pickerTitle = "Fkhdasel",
         .table = "khda",
         .textColumns = {"khbm", "khmc", "khdz", "khdybm", "khdyywy"},
         .viewColumns = {"id", "客户编码", "客户名称", "客户地址", "客户对应部门", "客户对应业务员",
                         "是否停用"},
         .viewCode = "客户编码",
         .selectToDelete = "请选择客户！",
         .inUse = "该客户已经使用，不可删除!!",
         .confirmDelete = "您是否确认删除这个客户？",
         .codeRequired = "客户编码不能为空！！",
         .nameRequired = "客户名称不能为空！！",
         .codeExists = "客户编码已经存在！！",
         .useIt =
             [](const std::string& code) {
                 return "insert into xsdd (djh, kh) values ('XS0001', " + lit(code) + ")";
             },
         .mentionIt = {}},
        {.name = "suppliers",
         .listClass = "TFgysEditlb",
         .editClass = "TFgysEdit",
         .pickerClass = "TFgysdasel",
         .listTitle = "FgysEditlb",
         .editTitle = "FgysEdit",
         .pickerTitle = "Fgysdasel",
         .table = "gysda",
         .textColumns = {"gysbm", "gysmc", "gysjm", "gysdz", "gyslxr", "gysdh"},
         .viewColumns = {"id", "供应商编码", "供应商名称", "供应商简码", "供应商地址",
                         "供应商联系人", "供应商电话", "是否停用"},
         .viewCode = "供应商编码",
         .selectToDelete = "请选择供应商！",
         .inUse = "该供应商已经使用，不可删除!!",
         .confirmDelete = "您是否确认删除这个供应商？",
         .codeRequired = "供应商编码不能为空！！",
         .nameRequired = "供应商名称不能为空！！",
         .codeExists = "供应商编码已经存在！！",
         .useIt =
             [](const std::string& code) {
                 return "insert into mfljh (ddh, clbm, gysbm) values ('XS0001', 'M1', " +
                        lit(code) + ")";
             },
         .mentionIt = {}},
    };
    return list;
}

// A stored row: every text column, then the flag as "0"/"1".
using Row = Strings;

// Texts that have tripped up hand-built statements: quotes, brackets, wildcards, blanks at the
// ends, and a long text in several-byte characters.
const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "长";
    return s + "尾";
}();

class PartiesTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        test::RegisterAllScreenModels();
        connect();
    }

    template <class Model>
    std::unique_ptr<Model> make(const std::string& screenClass) {
        std::unique_ptr<ScreenModel> s = framework::CreateScreen(screenClass, ctx);
        auto* m = dynamic_cast<Model*>(s.get());
        if (!m) {
            ADD_FAILURE() << screenClass << " is not registered as expected";
            return nullptr;
        }
        s.release();
        return std::unique_ptr<Model>(m);
    }

    std::unique_ptr<PartyList> shownList(const Archive& a) {
        auto list = make<PartyList>(a.listClass);
        list->FormShow();
        return list;
    }

    void insert(const Archive& a, const std::string& code, const std::string& name,
                bool stopped = false) {
        conn().exec("insert into " + a.table + " (" + a.code() + ", " + a.nameColumn() +
                    ", sfty) values (" + lit(code) + ", " + lit(name) + ", " +
                    (stopped ? "1" : "0") + ")");
    }

    std::vector<Row> stored(const Archive& a) {
        std::string cols;
        for (const std::string& c : a.textColumns) cols += c + ", ";
        db::ResultSet r = conn().exec("select " + cols + "sfty from " + a.table + " order by id");
        std::vector<Row> rows;
        for (std::size_t i = 0; i < r.rowCount(); ++i) {
            Row row;
            for (std::size_t c = 0; c < r.columns.size(); ++c) row.push_back(r.at(i, c).asString());
            rows.push_back(row);
        }
        return rows;
    }

    // Makes the row with that code the list's focused row.
    static void focus(db::Query& q, const std::string& codeField, const std::string& code) {
        for (q.first(); !q.eof(); q.next())
            if (q.field(codeField).asString() == code) return;
        ADD_FAILURE() << "no row " << code;
    }

    // A full row for the edit dialog: code, name, then the other boxes.
    static Row texts(const Archive& a, const std::string& code, const std::string& name,
                     const std::string& rest) {
        Row r{code, name};
        while (r.size() < a.textColumns.size()) r.push_back(rest + std::to_string(r.size()));
        return r;
    }
};

TEST_P(PartiesTest, NavigationOpensTheListUnderItsClassAndTitle) {
    test::FakeScreenHost host(ctx);
    ctx.host = &host;
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        insert(a, "A1", "甲");
        host.showScreen(a.listClass);
        auto* list = dynamic_cast<PartyList*>(host.screens.find(a.listClass));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->caption(), a.listTitle);
        EXPECT_EQ(list->QEdit().recordCount(), 1);

        for (const auto& [cls, title] :
             {std::pair{a.editClass, a.editTitle}, std::pair{a.pickerClass, a.pickerTitle}}) {
            std::unique_ptr<ScreenModel> s = framework::CreateScreen(cls, ctx);
            ASSERT_TRUE(s) << cls;
            EXPECT_EQ(s->screenClass(), cls);
            EXPECT_EQ(s->caption(), title);
        }
    }
    host.screens.closeAllScreens();
    ctx.host = nullptr;
}

TEST_P(PartiesTest, ListShowsEveryViewColumnWithIdHiddenStoppedRowsIncluded) {
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        insert(a, "A1", "甲");
        insert(a, "A2", "停用的", true);
        auto list = shownList(a);
        Strings captions;
        std::vector<bool> hidden;
        for (const framework::GridColumn& c : list->grid.columns) {
            captions.push_back(c.caption);
            hidden.push_back(c.hidden);
        }
        EXPECT_EQ(captions, a.viewColumns);
        std::vector<bool> expectHidden(a.viewColumns.size(), false);
        expectHidden[0] = true;
        EXPECT_EQ(hidden, expectHidden);
        EXPECT_EQ(list->QEdit().recordCount(), 2);
        // The flag shows as a check box nobody can tick in the list; the texts stay texts.
        for (const framework::GridColumn& c : list->grid.columns) {
            EXPECT_EQ(c.checkBox, c.caption == "是否停用") << c.caption;
            EXPECT_TRUE(c.readOnly) << c.caption;
        }
    }
}

TEST_P(PartiesTest, AddSavesOneAfterAnotherAsTypedAndRefreshesOnceClosed) {
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        dialogs.clear();
        auto list = shownList(a);
        const std::vector<Row> typed = {
            texts(a, "O'Brien [01]", "50% wool_blend \"x\"", "a'b[c]%_"),
            texts(a, "  K 02  ", "  blanks at both ends  ", " "),
            texts(a, "   ", kLong, kLong),  // blanks alone are a code
        };
        dialogs.onModal(a.editClass, [&](ScreenModel& m) {
            auto& e = dynamic_cast<PartyEdit&>(m);
            EXPECT_TRUE(e.codeEnabled);
            EXPECT_EQ(e.focusedControl, a.code());
            EXPECT_EQ(e.texts, Strings(a.textColumns.size()));
            EXPECT_FALSE(e.stopped);
            bool stop = true;
            for (const Row& r : typed) {
                e.texts = r;
                e.stopped = stop;
                stop = !stop;
                ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
                // Ready for the next one: empty boxes, code box enabled, flag clear.
                EXPECT_FALSE(e.closed());
                EXPECT_EQ(e.texts, Strings(a.textColumns.size()));
                EXPECT_FALSE(e.stopped);
                EXPECT_TRUE(e.codeEnabled);
                EXPECT_EQ(e.focusedControl, a.code());
                // The list waits until the dialog is closed.
                EXPECT_EQ(list->QEdit().recordCount(), 0);
            }
            e.BtnCancelClick();
        });
        ASSERT_TRUE(dialogs.call([&] { list->AddClick(); }));
        EXPECT_EQ(state.EditMode, "新增");
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.texts().front();

        std::vector<Row> expected;
        bool stop = true;
        for (Row r : typed) {
            r.push_back(stop ? "1" : "0");
            stop = !stop;
            expected.push_back(r);
        }
        EXPECT_EQ(stored(a), expected);
        EXPECT_EQ(list->QEdit().recordCount(), 3);
        EXPECT_EQ(list->grid.columns.size(), a.viewColumns.size());
    }
}

TEST_P(PartiesTest, SaveRefusesEmptyCodeEmptyNameAndATakenCodeWritingNothing) {
    struct Case {
        std::string what;
        std::string code, name;
        std::string Archive::*message;
        int focus;  // index of the box that gets the focus
    };
    const std::vector<Case> cases = {
        {"empty code", "", "名称", &Archive::codeRequired, 0},
        {"empty code and name", "", "", &Archive::codeRequired, 0},
        {"empty name", "NEW", "", &Archive::nameRequired, 1},
        {"taken code", "K'1", "别的名称", &Archive::codeExists, 0},
        {"taken code in other letters", "k'1", "别的名称", &Archive::codeExists, 0},
    };
    for (const Archive& a : archives()) {
        insert(a, "K'1", "已有");
        const std::vector<Row> before = stored(a);
        for (const Case& c : cases) {
            SCOPED_TRACE(a.name + ": " + c.what);
            dialogs.clear();
            state.EditMode = "新增";
            auto e = make<PartyEdit>(a.editClass);
            e->FormShow();
            e->texts = texts(a, c.code, c.name, "其他");
            e->stopped = true;
            const Row typed = e->texts;
            ASSERT_TRUE(dialogs.call([&] { e->BtnSaveClick(); }));
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, a.*c.message);
            EXPECT_EQ(dialogs.shown[0].caption, "注意");
            EXPECT_EQ(dialogs.shown[0].icon, Icon::Information);
            EXPECT_EQ(e->focusedControl, a.textColumns[c.focus]);
            // The dialog stays open with what was typed.
            EXPECT_FALSE(e->closed());
            EXPECT_EQ(e->texts, typed);
            EXPECT_TRUE(e->stopped);
            EXPECT_TRUE(e->codeEnabled);
            EXPECT_EQ(stored(a), before);
        }
        // Equal codes are found by the exact text: blanks at the ends make another code.
        SCOPED_TRACE(a.name + ": code with a trailing blank");
        dialogs.clear();
        state.EditMode = "新增";
        auto e = make<PartyEdit>(a.editClass);
        e->FormShow();
        e->texts = texts(a, "K'1 ", "另一家", "");
        ASSERT_TRUE(dialogs.call([&] { e->BtnSaveClick(); }));
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(stored(a).size(), 2u);
    }
}

TEST_P(PartiesTest, ModifyChangesOnlyTheFocusedPartnerAndKeepsItsCode) {
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        dialogs.clear();
        insert(a, "K1", "同名");
        insert(a, "K'2 ", "同名", true);
        insert(a, "K3", "丙");
        conn().exec("update " + a.table + " set " + a.textColumns[2] + "=" + lit("旧'值") +
                    " where " + a.code() + "=" + lit("K'2 "));
        auto list = shownList(a);
        focus(list->QEdit(), a.viewCode, "K'2 ");

        const Row changed = texts(a, "K'2 ", "新名 [改]%_'", "新'值 ");
        dialogs.onModal(a.editClass, [&](ScreenModel& m) {
            auto& e = dynamic_cast<PartyEdit&>(m);
            EXPECT_FALSE(e.codeEnabled);
            EXPECT_EQ(e.focusedControl, a.nameColumn());
            Row shown(a.textColumns.size());
            shown[0] = "K'2 ";
            shown[1] = "同名";
            shown[2] = "旧'值";
            EXPECT_EQ(e.texts, shown);
            EXPECT_TRUE(e.stopped);
            e.texts = changed;
            e.stopped = false;
            ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
            EXPECT_TRUE(e.closed());
        });
        ASSERT_TRUE(dialogs.call([&] { list->ModifyClick(); }));
        EXPECT_EQ(state.EditMode, "修改");
        EXPECT_EQ(state.PickResult, "K'2 ");
        EXPECT_TRUE(dialogs.shown.empty());

        std::vector<Row> rows = stored(a);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][0], "K1");
        EXPECT_EQ(rows[0][1], "同名");
        Row expected = changed;
        expected.push_back("0");
        EXPECT_EQ(rows[1], expected);
        EXPECT_EQ(rows[2][1], "丙");
        // Refreshed: the list shows the new name.
        focus(list->QEdit(), a.viewCode, "K'2 ");
        EXPECT_EQ(list->QEdit().field(a.viewColumns[2]).asString(), "新名 [改]%_'");
    }
}

TEST_P(PartiesTest, ModifyAndDeleteOnAnEmptyListAskForARow) {
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        dialogs.clear();
        state.EditMode = "新增";
        auto list = shownList(a);
        ASSERT_TRUE(dialogs.call([&] { list->ModifyClick(); }));
        EXPECT_EQ(state.EditMode, "修改");  // set before the check
        ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
        EXPECT_EQ(dialogs.messages(), (Strings{"请选择记录再修改！", a.selectToDelete}));
        EXPECT_TRUE(dialogs.modalRuns.empty());
    }
}

TEST_P(PartiesTest, DeleteRefusesAUsedPartnerAndOtherwiseAsksFirst) {
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        dialogs.clear();
        insert(a, "K'1", "被引用");
        insert(a, "K 2", "乙");
        insert(a, "K 2 ", "乙2");
        conn().exec(a.useIt("K'1"));
        if (a.mentionIt) conn().exec(a.mentionIt("K 2"));
        auto list = shownList(a);

        // Used: refused, no question, and the list is not even refreshed.
        insert(a, "LATER", "后来的");
        focus(list->QEdit(), a.viewCode, "K'1");
        ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Message);
        EXPECT_EQ(dialogs.shown[0].text, a.inUse);
        EXPECT_EQ(dialogs.shown[0].caption, "提示");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Information);
        EXPECT_EQ(stored(a).size(), 4u);
        EXPECT_EQ(list->QEdit().recordCount(), 3);

        // 取消 deletes nothing but refreshes.
        dialogs.clear();
        focus(list->QEdit(), a.viewCode, "K 2");
        dialogs.answer(Answer::Cancel);
        ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Question);
        EXPECT_EQ(dialogs.shown[0].text, a.confirmDelete);
        EXPECT_EQ(dialogs.shown[0].caption, "友情提示");
        EXPECT_EQ(dialogs.shown[0].buttons, Buttons::OkCancel);
        EXPECT_EQ(stored(a).size(), 4u);
        EXPECT_EQ(list->QEdit().recordCount(), 4);

        // OK deletes exactly that code (not the one with a trailing blank), then refreshes.
        dialogs.clear();
        focus(list->QEdit(), a.viewCode, "K 2");
        dialogs.answer(Answer::Ok);
        ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
        EXPECT_EQ(dialogs.texts(), (Strings{a.confirmDelete, "删除完成"}));
        Strings codes;
        for (const Row& r : stored(a)) codes.push_back(r[0]);
        EXPECT_EQ(codes, (Strings{"K'1", "K 2 ", "LATER"}));
        EXPECT_EQ(list->QEdit().recordCount(), 3);
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }
}

// Every row that names a partner keeps it, in whatever letter case it names the code: the
// orders a customer, the purchase plan entries and the outsourced process reports a supplier.
TEST_P(PartiesTest, DeleteIsRefusedWhileAnyRowNamesThePartnerInAnyCase) {
    struct Case {
        std::size_t archive;  // index into archives()
        std::string use;
        std::string referring;  // the table of `use`
    };
    const Case cases[] = {
        {0, "insert into xsdd (djh, kh) values ('XS0001', 'k1')", "xsdd"},
        {1, "insert into mfljh (ddh, clbm, gysbm) values ('XS0001', 'M1', 'k1')", "mfljh"},
        {1, "insert into wxlc (ddh, clbm, gysbm) values ('XS0001', 'M1', 'K1')", "wxlc"},
    };
    for (const Case& c : cases) {
        const Archive& a = archives()[c.archive];
        SCOPED_TRACE(c.use);
        dialogs.clear();
        insert(a, "K1", "甲");
        conn().exec(c.use);
        auto list = shownList(a);
        focus(list->QEdit(), a.viewCode, "K1");
        // Refused before the question (which would find no answer queued).
        ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
        EXPECT_EQ(dialogs.texts(), Strings{a.inUse});
        EXPECT_EQ(stored(a).size(), 1u);
        conn().exec("delete from " + a.table);
        conn().exec("delete from " + c.referring);
    }
}

// A refresh (also the one after a cancelled delete) keeps the focused row, so the next 删除
// hits the row the person chose, not the first one.
TEST_P(PartiesTest, RefreshKeepsTheFocusedRowSoTheNextDeleteHitsIt) {
    const Archive& a = archives()[0];
    for (const char* code : {"C1", "C2", "C3", "C4"}) insert(a, code, "客户");
    auto list = shownList(a);
    focus(list->QEdit(), a.viewCode, "C3");

    dialogs.answer(Answer::Cancel);
    ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
    EXPECT_EQ(list->QEdit().field(a.viewCode).asString(), "C3");

    // Another workstation removed a row above it meanwhile: still the same customer.
    conn().exec("delete from khda where khbm='C1'");
    ASSERT_TRUE(dialogs.call([&] { list->RefreshClick(); }));
    EXPECT_EQ(list->QEdit().field(a.viewCode).asString(), "C3");

    dialogs.clear();
    dialogs.answer(Answer::Ok);
    ASSERT_TRUE(dialogs.call([&] { list->DeleteClick(); }));
    EXPECT_EQ(dialogs.texts(), (Strings{a.confirmDelete, "删除完成"}));
    Strings codes;
    for (const Row& r : stored(a)) codes.push_back(r[0]);
    EXPECT_EQ(codes, (Strings{"C2", "C4"}));
    // The deleted row's place goes to the row after it.
    EXPECT_EQ(list->QEdit().field(a.viewCode).asString(), "C4");
}

TEST_P(PartiesTest, PickerFindsTheTextInCodeOrNameWithWildcardsAndQuotes) {
    struct Search {
        std::string typed;
        std::set<std::string> codes;
    };
    const std::set<std::string> all = {"K001", "K'02", "K[03]", "K_04", "K%05", "AB"};
    const std::vector<Search> searches = {
        {"", all},
        {"K0", {"K001"}},
        {"公司", {"K001"}},                                  // by name
        {"'", {"K'02"}},                                     // a quote is a quote
        {"'Nei", {"K'02"}},                                  // inside the name
        {"[03]", {"K[03]"}},                                 // brackets are no character class
        {"K_0", {"K001", "K'02", "K[03]", "K_04", "K%05"}},  // _ is any one character
        {"K%5", {"K%05"}},                                   // % is any run
        {"%", all},
        {"AB", {"AB"}},  // a stopped partner is listed too
        {"不存在", {}},
    };
    for (const Archive& a : archives()) {
        insert(a, "K001", "甲公司");
        insert(a, "K'02", "O'Neil");
        insert(a, "K[03]", "方括号");
        insert(a, "K_04", "下划线");
        insert(a, "K%05", "百分号");
        insert(a, "AB", "停用的", true);
        for (const Search& s : searches) {
            SCOPED_TRACE(a.name + ": '" + s.typed + "'");
            state.PickResult = s.typed;
            auto p = make<PartyPicker>(a.pickerClass);
            ASSERT_TRUE(dialogs.call([&] { p->FormShow(); }));
            std::set<std::string> found;
            db::Query& q = p->gridQuery();
            for (q.first(); !q.eof(); q.next()) found.insert(q.field(a.viewCode).asString());
            EXPECT_EQ(found, s.codes);
        }
        // Every column of the view, id shown.
        auto p = make<PartyPicker>(a.pickerClass);
        state.PickResult = "";
        p->FormShow();
        Strings captions;
        for (const framework::GridColumn& c : p->grid.columns) {
            captions.push_back(c.caption);
            EXPECT_FALSE(c.hidden) << c.caption;
        }
        EXPECT_EQ(captions, a.viewColumns);
    }
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_P(PartiesTest, PickerHandsBackTheDoubleClickedCodeOrLeavesTheTypedText) {
    for (const Archive& a : archives()) {
        SCOPED_TRACE(a.name);
        insert(a, "K'02", "O'Neil");
        insert(a, "K03", "其他");
        // A caller runs the picker as order entry does: typed text in, code out.
        state.PickResult = "K";
        std::unique_ptr<ScreenModel> picker = framework::CreateScreen(a.pickerClass, ctx);
        ASSERT_TRUE(picker);
        dialogs.onModal(a.pickerClass, [&](ScreenModel& m) {
            auto& p = dynamic_cast<PartyPicker&>(m);
            EXPECT_EQ(p.gridQuery().recordCount(), 2);
            focus(p.gridQuery(), a.viewCode, "K'02");
            p.cxGrid1DBTableView1DblClick();
        });
        EXPECT_TRUE(dialogs.runModal(*picker));
        EXPECT_EQ(state.PickResult, "K'02");

        // Closed without a double click: the typed text stays.
        state.PickResult = "K0";
        dialogs.onModal(a.pickerClass, [](ScreenModel& m) { m.Close(false); });
        EXPECT_FALSE(dialogs.runModal(*picker));
        EXPECT_EQ(state.PickResult, "K0");

        // A double click on an empty grid picks nothing.
        state.PickResult = "没有";
        dialogs.onModal(a.pickerClass, [](ScreenModel& m) {
            dynamic_cast<PartyPicker&>(m).cxGrid1DBTableView1DblClick();
            EXPECT_FALSE(m.closed());
            m.Close(false);
        });
        EXPECT_FALSE(dialogs.runModal(*picker));
        EXPECT_EQ(state.PickResult, "没有");
    }
}

KORVELL_ON_EACH_BACKEND(PartiesTest);

}  // namespace
}  // namespace korvell::masterdata
