// The model of the main window (TFMain). Not main_window.cpp: files ending in _window.cpp
// are window code and stay out of the core library.
#include "shell/main_window.h"

#include "db/another_connection.h"
#include "db/quoting.h"
#include "framework/base_screens.h"
#include "shell/login.h"

namespace korvell::shell {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

using framework::OpenWith;

// The rows of a panel statement, both columns as text; throws when the statement fails.
std::vector<PanelRow> readPanel(db::Connection& conn, const std::string& sql, const char* nameField,
                                const char* valueField) {
    db::Query q(conn);
    OpenWith(q, sql);
    std::vector<PanelRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        // A quantity ("本月入库数量") in the quantities' format, a count as a whole number.
        const std::string name = q.field(nameField).asString();
        const db::Field value = q.field(valueField);
        const bool quantity = name.ends_with("数量");
        rows.push_back({name, value.isNull()
                                  ? std::string()
                                  : framework::FormatNumber(value.asDouble(),
                                                            quantity ? "#,##0.00" : "#,##0")});
    }
    return rows;
}

}  // namespace

const std::vector<NavigationTarget>& NavigationTargets() {
    static const std::vector<NavigationTarget> table = {
        {"系统设置", "TFxtsz", OpenKind::Modal, ""},
        {"权限设置", "TFqxsz", OpenKind::Child, ""},
        {"供应商档案", "TFgysEditlb", OpenKind::Child, ""},
        {"客户档案", "TFkhEditlb", OpenKind::Child, ""},
        {"材料分类", "TFchfledit", OpenKind::Modal, ""},
        {"材料档案", "TFcldaEditlb", OpenKind::Child, ""},
        {"外协对照表", "TFwxdzbEditlb", OpenKind::Child, ""},
        {"二维表档案", "TFewbEditlb", OpenKind::Child, ""},
        {"订单录入", "TFddlr", OpenKind::Child, ""},
        {"新单记要", "TFbomlr", OpenKind::Child, ""},
        {"订单一览", "TFddyl", OpenKind::Child, ""},
        {"面辅料计划", "TFmfljh", OpenKind::Child, ""},
        {"面辅料入库", "TFmflrk", OpenKind::Child, ""},
        {"面辅料领用", "TFmflly", OpenKind::Child, ""},
        {"库存查询", "TFkccx", OpenKind::Child, ""},
        {"成衣流程汇报", "TFcylchb", OpenKind::Child, ""},
        {"外协面料流程汇报", "TFwxlchb", OpenKind::Child, ""},
        {"面料计划", "TFjhsclb", OpenKind::PlanChild, "面料"},
        {"染色计划", "TFjhsclb", OpenKind::PlanChild, "染色"},
        {"织造计划", "TFjhsclb", OpenKind::PlanChild, "织造"},
        {"棉纱计划", "TFjhsclb", OpenKind::PlanChild, "棉纱"},
        {"辅料计划", "TFjhsclb", OpenKind::PlanChild, "辅料"},
        {"面料计划汇报", "TFjhhblb", OpenKind::PlanChild, "面料"},
        {"染色计划汇报", "TFjhhblb", OpenKind::PlanChild, "染色"},
        {"织造计划汇报", "TFjhhblb", OpenKind::PlanChild, "织造"},
        {"棉纱计划汇报", "TFjhhblb", OpenKind::PlanChild, "棉纱"},
        {"辅料计划汇报", "TFjhhblb", OpenKind::PlanChild, "辅料"},
        {"流程档案", "TFlcdaEditlb", OpenKind::Child, ""},
    };
    return table;
}

const NavigationTarget* FindNavigationTarget(const std::string& caption) {
    for (const NavigationTarget& t : NavigationTargets())
        if (caption == t.caption) return &t;
    return nullptr;
}

void TFMain::FormShow() {
    ApplyShowData(ReadShowData());
}

TFMain::ShowData TFMain::ReadShowData() {
    const std::string& user = state().CurrentUserCode;
    ShowData data;
    db::Query& q = DM().QRead();
    // The name only: on a server the operators read yhb without its password column.
    OpenWith(q, "select yhbm, yhxm from yhb where yhbm=" + db::quoteLiteral(user));
    data.userName = q.field("yhxm").asString();

    OpenWith(q, "select * from xtsz where xmm='单位名称'");
    data.companyName = q.field("xmz").asString();

    OpenWith(q, "select * from xtsz where xmm='版本'");
    data.currentVersion = !q.isEmpty() && q.field("xmz").asString() == kRequiredVersion;
    if (data.currentVersion) data.navigation = ReadNavigation();
    return data;
}

void TFMain::ApplyShowData(ShowData data) {
    state::SharedState& s = state();
    s.CurrentUserName = std::move(data.userName);
    operatorPane = s.CurrentUserCode + "/" + s.CurrentUserName;
    s.CompanyName = std::move(data.companyName);
    companyPane = s.CompanyName;
    if (!data.currentVersion) {
        dialogs().message("服务器版本已经更新，请及时更新！！");
        ctx().terminate();
        return;
    }
    navigation = std::move(data.navigation);
}

void TFMain::BuildNavigation() {
    navigation.clear();
    navigation = ReadNavigation();
}

std::vector<NavigationGroup> TFMain::ReadNavigation() {
    const std::string user = db::quoteLiteral(state().CurrentUserCode);
    std::vector<NavigationGroup> navigation;
    db::Query& groups = DM().QRead();
    OpenWith(groups,
             "SELECT *  FROM [dbo].[V_yhqx]  where yhid=" + user + " and sfqx=1 and zid='-1'");
    for (groups.first(); !groups.eof(); groups.next()) {
        NavigationGroup group{groups.field("qxm").asString(), {}};
        // The items run on the second query: the groups are still being walked on the first.
        // A group without a number has no items (and no number to compare with).
        if (!groups.field("fid").isNull()) {
            db::Query& items = DM().QRead1();
            OpenWith(items, "select * from v_yhqx where yhid=" + user + " and sfqx=1 and fid=" +
                                db::quoteLiteral(groups.field("fid").asString()) +
                                " and zid<>'-1'");
            for (items.first(); !items.eof(); items.next())
                group.items.push_back(items.field("qxm").asString());
        }
        navigation.push_back(std::move(group));
    }
    return navigation;
}

void TFMain::OpenNavigationItem(const std::string& caption) {
    const NavigationTarget* target = FindNavigationTarget(caption);
    // Screens of functions not built into this program yet open nothing, like captions the
    // table does not know.
    if (!target || !framework::IsScreenRegistered(target->screenClass)) return;
    framework::ScreenHost* host = ctx().host;
    if (!host) return;
    switch (target->kind) {
        case OpenKind::Modal:
            host->showModal(target->screenClass);
            break;
        case OpenKind::Child:
            host->showScreen(target->screenClass);
            break;
        case OpenKind::PlanChild:
            // A fresh instance, so that it reads the new plan kind when it shows.
            host->closeScreen(target->screenClass);
            state().PlanKind = target->planKind;
            host->showScreen(target->screenClass);
            break;
    }
}

bool TFMain::CloseQuery() {
    return dialogs().ask("您是否真的要退出本系统？", "友情提示", Icon::Question,
                         Buttons::OkCancel) == Answer::Ok;
}

void TFMain::ReLoginClick() {
    // Child screens hold queries on the connection the login is about to replace.
    if (ctx().host) ctx().host->closeAllScreens();
    TFLogin login(ctx());
    if (!dialogs().runModal(login) || ctx().terminateRequested) {
        ctx().terminate();
        return;
    }
    try {
        FormShow();
    } catch (const std::exception& e) {
        // As at start-up: a show step that fails is reported and ends the program.
        dialogs().error(e.what());
        ctx().terminate();
        return;
    }
    RefreshPanels();
}

void TFMain::RefreshPanels() {
    // On a query of its own, so that the general queries keep what screens left in them.
    // Without a connection both panels keep their rows.
    if (DM().isOpen()) ApplyPanels(ReadPanels(DM().conn()));
}

TFMain::PanelData TFMain::ReadPanels(db::Connection& conn) {
    PanelData data;
    try {
        data.statistics = readPanel(conn, "select * from zjmtj", "项目", "金额");
    } catch (const std::exception&) {
    }
    try {
        data.warnings = readPanel(conn, "select * from zjmyjxx", "预警项", "预警数");
    } catch (const std::exception&) {
    }
    return data;
}

void TFMain::ApplyPanels(PanelData data) {
    if (data.statistics) statistics = std::move(*data.statistics);
    if (data.warnings) warnings = std::move(*data.warnings);
}

std::function<TFMain::PanelData()> TFMain::PanelTask() {
    if (!DM().isOpen()) return {};
    db::ConnectionOpener open = db::AnotherConnection(DM().conn());
    if (!open) return {};
    return [open = std::move(open)]() -> PanelData {
        std::unique_ptr<db::Connection> conn;
        try {
            conn = open();
        } catch (const std::exception&) {
            return {};
        }
        return ReadPanels(*conn);
    };
}

}  // namespace korvell::shell
