#include "orders/order_sheet.h"

#include <algorithm>
#include <vector>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "orders/matrix.h"
#include "state/comma_list.h"

namespace korvell::orders {

namespace {

constexpr const char* kQuantityFormat = "#,##0.00";
constexpr const char* kPriceFormat = "#,##0.00";

// Without a name there is no slash: K1 and an empty name give K1, K1 and N give K1/N.
std::string codeName(const std::string& code, const std::string& name) {
    return name.empty() ? code : code + "/" + name;
}

}  // namespace

double OrderAmount(double quantity, double price) {
    return framework::ShownValue(quantity * price, "0.00");
}

std::vector<framework::PrintField> OrderHeaderFields(db::Connection& conn,
                                                     const std::string& number) {
    db::Query q(conn);
    // The left join keeps an order whose customer is not in khda; an inner join would make it look
    // as if the order did not exist.
    framework::OpenWith(q,
                        "select x.dhkh, x.pm, x.kh, k.khmc from xsdd x left join khda k on "
                        "k.khbm=x.kh where x.djh=" +
                            db::quoteLiteral(number));
    if (q.isEmpty()) return {};
    return {{"订单号", number},
            {"大货款号", q.field("dhkh").asString()},
            {"品名", q.field("pm").asString()},
            {"客户", codeName(q.field("kh").asString(), q.field("khmc").asString())}};
}

namespace {

// The colours of the archive that are titles of the matrix, with their English and Japanese
// names. A colour's title is its number, Chinese, English and Japanese names run together, as
// the axis picker offers it; a title typed by hand may be the Chinese name alone.
struct ColourNames {
    std::vector<std::string> title, number, english, japanese;
    // The title as printed in `language`: the colour's number and its name in that language,
    // or the title as it stands where the archive has no such name.
    std::string in(const std::string& t, ColourLanguage language) const {
        if (language == ColourLanguage::Chinese) return t;
        for (std::size_t i = 0; i < title.size(); ++i)
            if (title[i] == t) {
                const std::string& name =
                    language == ColourLanguage::English ? english[i] : japanese[i];
                if (name.empty()) return t;
                return number[i].empty() ? name : number[i] + " " + name;
            }
        return t;
    }
};

ColourNames readColourNames(db::Connection& conn, const std::vector<std::string>& titles) {
    ColourNames names;
    if (titles.empty()) return names;
    db::Query q(conn);
    framework::OpenWith(q, "select sh, ewbda, yin, ri from ewbda where sfys=1 order by id");
    for (q.first(); !q.eof(); q.next()) {
        const std::string sh = q.field("sh").asString(), name = q.field("ewbda").asString(),
                          en = q.field("yin").asString(), ja = q.field("ri").asString();
        for (const std::string& t : {sh + name + en + ja, name}) {
            if (std::find(titles.begin(), titles.end(), t) == titles.end()) continue;
            names.title.push_back(t);
            names.number.push_back(sh);
            names.english.push_back(en);
            names.japanese.push_back(ja);
        }
    }
    return names;
}

std::vector<std::string> matrixTitles(db::Connection& conn, const std::string& number) {
    db::Query q(conn);
    framework::OpenWith(q, "select hbt, lbt from xsdd where djh=" + db::quoteLiteral(number));
    std::vector<std::string> titles = state::readCommaList(q.field("lbt").asString());
    for (std::string& r : state::readCommaList(q.field("hbt").asString()))
        titles.push_back(std::move(r));
    return titles;
}

}  // namespace

bool OrderHasForeignColourNames(db::Connection& conn, const std::string& number) {
    const ColourNames names = readColourNames(conn, matrixTitles(conn, number));
    for (std::size_t i = 0; i < names.title.size(); ++i)
        if (!names.english[i].empty() || !names.japanese[i].empty()) return true;
    return false;
}

framework::PrintDocument OrderSheet(db::Connection& conn, const std::string& number,
                                    ColourLanguage language) {
    using framework::FormatNumber;
    framework::PrintDocument doc;
    framework::CompanyHeader(doc, conn);
    doc.title = "销售订单";
    const std::string quoted = db::quoteLiteral(number);

    db::Query q(conn);
    framework::OpenWith(q,
                        "select x.*, k.khmc from xsdd x left join khda k on k.khbm=x.kh "
                        "where x.djh=" +
                            quoted);
    if (q.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    doc.number = number;
    const MatrixAxes axes{q.field("hbtbt").asString(), q.field("lbt").asString(),
                          q.field("hbt").asString()};
    doc.fields = {
        {"单据号", number},
        {"日期", q.field("rq").asDate().dateString()},
        {"客户", codeName(q.field("kh").asString(), q.field("khmc").asString())},
        {"样品款号", q.field("ypkh").asString()},
        {"大货款号", q.field("dhkh").asString()},
        {"品名", q.field("pm").asString()},
        {"是否检品", q.field("jp").asBool() ? "是" : "否"},
        {"制单人", q.field("zdr").asString()},
    };
    // 单价 and 金额 only where the order carries a price; 金额 is 数量 × 单价 as the order
    // screen shows it, 数量 the matrix total below.
    const bool priced = !q.field("dj").isNull();
    const double price = q.field("dj").asDouble();

    framework::OpenWith(q, "select * from spxx where djlx='订单审核' and djh=" + quoted);
    const std::string reviewer = q.field("shr").asString();
    const std::string pending = codeName(q.field("dsrbm").asString(), q.field("dsr").asString());
    if (reviewer.empty()) {
        doc.fields.push_back({"审核", "未审核"});
        doc.fields.push_back({"待审人", pending});
    } else {
        doc.fields.push_back({"审核", reviewer + "已审核"});
        doc.fields.push_back({"审核时间", q.field("shsj").asDate().toString()});
    }
    framework::OpenWith(q, "select * from spxx where djlx='订单工艺' and djh=" + quoted);
    doc.fields.push_back(
        {"工艺员", q.isEmpty() ? std::string()
                               : codeName(q.field("dsrbm").asString(), q.field("dsr").asString())});
    framework::OpenWith(q, "select lc from ddlc where ddh=" + quoted + " order by px");
    std::vector<std::string> route;
    for (q.first(); !q.eof(); q.next()) route.push_back(q.field("lc").asString());
    std::string routeText;
    for (const std::string& step : route) routeText += (routeText.empty() ? "" : "→") + step;
    doc.fields.push_back({"流程", routeText});

    // The matrix: row titles down, column titles across, a total per row and per column.
    const std::vector<std::string> rows = state::readCommaList(axes.rows);
    const std::vector<std::string> columns = state::readCommaList(axes.columns);
    std::vector<std::string> titles = columns;
    titles.insert(titles.end(), rows.begin(), rows.end());
    const ColourNames colourNames =
        language == ColourLanguage::Chinese ? ColourNames{} : readColourNames(conn, titles);
    const MatrixCells cells = ReadStoredCells(q, number);
    framework::PrintTable t;
    t.heading = "数量明细";
    t.rowTitleColumns = 1;
    t.columns.push_back({axes.category.empty() ? "行标题" : axes.category});
    for (const std::string& c : columns)
        t.columns.push_back({colourNames.in(c, language), framework::PrintAlign::Right});
    t.columns.push_back({kTotalColumn, framework::PrintAlign::Right});
    // Every total is the sum of the figures printed beside or above it.
    std::vector<framework::ShownSum> columnTotals(columns.size(),
                                                  framework::ShownSum(kQuantityFormat));
    framework::ShownSum grand(kQuantityFormat);
    for (const std::string& r : rows) {
        std::vector<std::string> line{colourNames.in(r, language)};
        framework::ShownSum rowTotal(kQuantityFormat);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto it = cells.find({r, columns[c]});
            const double v = it == cells.end() ? 0 : it->second;
            rowTotal.add(v);
            columnTotals[c].add(v);
            line.push_back(FormatNumber(v, kQuantityFormat));
        }
        grand.add(rowTotal.value());
        line.push_back(FormatNumber(rowTotal.value(), kQuantityFormat));
        t.rows.push_back(std::move(line));
    }
    if (!t.rows.empty()) {
        t.totals.push_back(kTotalColumn);
        for (const framework::ShownSum& v : columnTotals)
            t.totals.push_back(FormatNumber(v.value(), kQuantityFormat));
        t.totals.push_back(FormatNumber(grand.value(), kQuantityFormat));
    }
    if (priced) {
        doc.fields.push_back({"单价", FormatNumber(price, kPriceFormat)});
        doc.fields.push_back(
            {"金额", FormatNumber(OrderAmount(grand.value(), price), kPriceFormat)});
    }
    doc.tables.push_back(std::move(t));
    const framework::CompanyProfile profile = framework::ReadCompanyProfile(conn);
    if (!profile.deliveryTerms.empty()) doc.notes.push_back({"交货条款", profile.deliveryTerms});
    doc.signatures = {"制单", "审核", "客户确认"};
    return doc;
}

}  // namespace korvell::orders
