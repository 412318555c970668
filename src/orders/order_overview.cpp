#include "orders/order_overview.h"

#include <cstdio>

#include "db/quoting.h"

namespace korvell::orders {

using framework::OpenWith;

namespace {

// Reviewed: the order's review row carries a reviewer name (as the order picker says). Counted
// rather than EXISTS: PostgreSQL would read the whole table for an EXISTS before the first row.
constexpr const char* kReviewedSql =
    "((select count(*) from spxx s where s.djh=x.djh and s.djlx='订单审核' "
    "and isnull(s.shr,'')<>'')>0)";

// The plan kinds in the order the plan screens list them.
constexpr const char* kPlanKinds[] = {"面料", "染色", "织造", "棉纱", "辅料"};

bool isAll(const std::string& value) {
    return value.empty() || value == TFddyl::kAll;
}

// The words of the search text (split at spaces, the ideographic one included).
std::vector<std::string> searchWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            flush();
            ++i;
        } else if (text.compare(i, 3, "\xE3\x80\x80") == 0) {  // U+3000
            flush();
            i += 3;
        } else {
            word += text[i++];
        }
    }
    flush();
    return words;
}

// A LIKE pattern that finds `word` anywhere, its % and _ taken as themselves.
std::string containsPattern(const std::string& word) {
    std::string escaped = "%";
    for (char c : word) {
        if (c == '\\' || c == '%' || c == '_') escaped += '\\';
        escaped += c;
    }
    escaped += '%';
    return db::quoteLiteral(escaped) + " escape '\\'";
}

// "2026-03" → the first day of that month and of the next, as ISO dates; false when the text
// is no month.
bool monthRange(const std::string& month, std::string& from, std::string& to) {
    int y = 0, m = 0;
    char tail = 0;
    if (month.size() != 7 || std::sscanf(month.c_str(), "%4d-%2d%c", &y, &m, &tail) != 2 || m < 1 ||
        m > 12)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-01", y, m);
    from = buf;
    if (++m > 12) {
        m = 1;
        ++y;
    }
    std::snprintf(buf, sizeof buf, "%04d-%02d-01", y, m);
    to = buf;
    return true;
}

}  // namespace

std::string OverviewStatement(const OverviewFilter& filter) {
    // The kinds saved, from one look at the order's plans: ",面料" + "" + ",辅料" ...
    std::string kinds;
    for (const char* kind : kPlanKinds) {
        if (!kinds.empty()) kinds += "+";
        kinds +=
            std::string("max(case when j.jhlx='") + kind + "' then '," + kind + "' else '' end)";
    }
    // A stored quantity counts at most as the largest one a box admits: one beyond it (or
    // not a number at all) would overflow the sums, which PostgreSQL refuses outright.
    auto bounded = [](const std::string& c) {
        return "case when " + c + ">=-1e12 and " + c + "<=1e12 then " + c + " when " + c +
               "<-1e12 then -1e12 else 1e12 end";
    };
    std::string sql =
        "select x.djh as 订单号, x.rq as 日期, isnull(k.khmc, x.kh) as 客户, "
        "x.dhkh as 大货款号, x.pm as 品名, "
        "isnull((select sum(" +
        bounded("d.sl") +
        ") from xsdds d where d.djh=x.djh), 0) as 订单数量, "
        "case when " +
        std::string(kReviewedSql) +
        " then '已审核' else '未审核' end as 审核状态, "
        "case when (select count(*) from bom b where b.ddh=x.djh)>0 then '有' else '无' end "
        "as 记要, "
        "substring((select " +
        kinds +
        " from jhb j where j.ddh=x.djh), 2, 40) as 已做计划, "
        // Received against planned over the order's purchase entries.
        "(select case when sum(" +
        bounded("m.sl") + ")>0 then 100.0*isnull((select sum(" + bounded("r.sl") +
        ") from mflrk r where r.ddh=x.djh), 0)/sum(" + bounded("m.sl") +
        ") end from mfljh m where m.ddh=x.djh) as [入库%], "
        // Shipped against ordered: what the cell list shows as 已发货, summed over the cells
        // (reports matched to a cell by row and column title).
        "(select case when sum(" +
        bounded("d.sl") + ")>0 then 100.0*isnull((select sum(" + bounded("c.sl") +
        ") from xsdds e "
        "join cylc c on c.ddh=e.djh and c.hbt=e.hbt and c.lbt=e.lbt "
        "where e.djh=x.djh and c.dyjd='发货'), 0)/sum(" +
        bounded("d.sl") +
        ") end "
        "from xsdds d where d.djh=x.djh) as [发货%], "
        "(select top 1 c.dyjd from cylc c where c.ddh=x.djh order by c.hbrq desc, c.id desc) "
        "as 最近阶段 "
        "from xsdd x left join khda k on k.khbm=x.kh where 1=1";
    std::string from, to;
    if (!isAll(filter.month) && monthRange(filter.month, from, to))
        sql += " and x.rq>=" + db::quoteLiteral(from) + " and x.rq<" + db::quoteLiteral(to);
    if (filter.state == "已审核")
        sql += std::string(" and ") + kReviewedSql;
    else if (filter.state == "未审核")
        sql += std::string(" and not ") + kReviewedSql;
    // Every word is found in one of the fields a person knows an order by. LIKE ignores letter
    // case on both backends (beyond ASCII too), so the fields are compared as stored.
    for (const std::string& word : searchWords(filter.search)) {
        const std::string p = containsPattern(word);
        sql += " and (x.djh like " + p + " or x.kh like " + p + " or k.khmc like " + p +
               " or x.dhkh like " + p + " or x.ypkh like " + p + " or x.pm like " + p + ")";
    }
    sql += " order by x.djh desc";
    return sql;
}

TFddyl::TFddyl(framework::AppContext& ctx) : TFBase(ctx) {
    toolButtons = {
        {kOpen, "打开", 1},
        {kRefresh, "刷新", 4},
        {},
        {kExit, "退出", 5},
    };
    // 进度 after 打开: where the focused order stands.
    toolButtons.insert(toolButtons.begin() + 1, {kProgress, "进度", 9});
    StateItems = {kAll, "未审核", "已审核"};
    MonthItems = {kAll};
}

db::Query& TFddyl::GridQuery() {
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    return *query_;
}

void TFddyl::FormShow() {
    // Every month from the newest order's back to the oldest's.
    MonthItems = {kAll};
    db::Query& q = DM().QRead();
    OpenWith(q, "select min(rq) as a, max(rq) as b from xsdd");
    if (!q.field("a").isNull() && !q.field("b").isNull()) {
        const db::DateTime first = q.field("a").asDate();
        db::DateTime m = q.field("b").asDate();
        for (int y = m.year, mo = m.month;
             y > first.year || (y == first.year && mo >= first.month);) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d", y, mo);
            MonthItems.push_back(buf);
            if (--mo == 0) {
                mo = 12;
                --y;
            }
        }
    }
    q.close();
    bool listed = false;
    for (const std::string& item : MonthItems) listed = listed || item == Month;
    if (!listed) Month = kAll;
    openRows();
}

void TFddyl::openRows() {
    db::Query& q = GridQuery();
    OpenWith(q, OverviewStatement({SearchText, Month, State}));
    grid = framework::ListGridColumns(q);
    grid.multiSelect = false;
    for (framework::GridColumn& c : grid.columns) {
        if (c.field == "订单数量") c.displayFormat = "#,##0";
        if (c.field == "入库%" || c.field == "发货%") c.displayFormat = "0.0";
    }
    ++opened;
}

void TFddyl::FilterChanged() {
    openRows();
}

std::string TFddyl::focusedOrder() {
    db::Query& q = GridQuery();
    return q.active() && !q.isEmpty() ? q.field("订单号").asString() : std::string();
}

void TFddyl::RefreshClick() {
    const std::string focused = focusedOrder();
    FormShow();
    if (!focused.empty()) framework::MoveToValue(GridQuery(), "订单号", focused);
}

void TFddyl::OpenClick() {
    const std::string number = focusedOrder();
    if (number.empty()) {
        dialogs().message("请选择记录再操作！");
        return;
    }
    // Order entry has a right of its own: the overview opens it only for those who may.
    db::Query& r = DM().QRead();
    OpenWith(r, "select * from v_yhqx where yhid=" + db::quoteLiteral(state().CurrentUserCode) +
                    " and qxm='订单录入' and sfqx=1");
    const bool allowed = !r.isEmpty();
    r.close();
    if (!allowed) {
        dialogs().message("您没有订单录入的权限！");
        return;
    }
    if (framework::ScreenHost* host = ctx().host) host->showScreenOnOrder("TFddlr", number);
}

void TFddyl::ProgressClick() {
    const std::string number = focusedOrder();
    if (number.empty()) {
        dialogs().message("请选择记录再操作！");
        return;
    }
    std::unique_ptr<framework::ScreenModel> progress = framework::CreateScreen("TFddjd", ctx());
    if (!progress) return;
    state().PickResult = number;
    dialogs().runModal(*progress);
}

bool TFddyl::ToolButtonClick(const std::string& name) {
    if (name == kProgress) {
        ProgressClick();
    } else if (name == kOpen) {
        OpenClick();
    } else if (name == kRefresh) {
        RefreshClick();
    } else if (name == kExit) {
        Close();
    } else {
        return TFBase::ToolButtonClick(name);
    }
    return true;
}

}  // namespace korvell::orders
