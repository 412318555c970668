#include "orders/size_ratio.h"

#include <algorithm>
#include <numeric>

namespace korvell::orders {

std::optional<std::vector<std::int64_t>> ParseRatio(const std::string& typed) {
    // "：" and "," are read as ":"; without any ":" the parts are separated by blanks.
    std::string text;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed.compare(i, 3, "：") == 0) {
            text += ':';
            i += 2;
        } else {
            text += typed[i] == ',' ? ':' : typed[i];
        }
    }
    const bool colons = text.find(':') != std::string::npos;
    std::vector<std::string> pieces;
    std::string piece;
    for (char ch : text + (colons ? ":" : " ")) {
        const bool separator = colons ? ch == ':' : (ch == ' ' || ch == '\t');
        if (!separator) {
            piece += ch;
            continue;
        }
        const auto first = piece.find_first_not_of(" \t");
        const std::string trimmed =
            first == std::string::npos
                ? std::string()
                : piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
        if (!trimmed.empty() || colons) pieces.push_back(trimmed);
        piece.clear();
    }
    std::vector<std::int64_t> parts;
    bool positive = false;
    for (const std::string& p : pieces) {
        if (p.empty() || p.size() > 6 ||
            !std::all_of(p.begin(), p.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return std::nullopt;
        parts.push_back(std::stoll(p));
        positive = positive || parts.back() > 0;
    }
    if (!positive) return std::nullopt;
    return parts;
}

std::vector<std::int64_t> SplitByRatio(std::int64_t total, const std::vector<std::int64_t>& ratio) {
    const std::int64_t sum = std::accumulate(ratio.begin(), ratio.end(), std::int64_t{0});
    std::vector<std::int64_t> parts(ratio.size(), 0);
    if (sum <= 0) return parts;
    // Whole numbers throughout: the share is total × ratio / sum, its remainder the modulo.
    std::vector<std::int64_t> remainder(ratio.size(), 0);
    std::int64_t given = 0;
    for (std::size_t i = 0; i < ratio.size(); ++i) {
        // Totals stay within 10^12 and ratio parts below 10^6: the product fits.
        const std::int64_t share = total * ratio[i];
        parts[i] = static_cast<std::int64_t>(share / sum);
        remainder[i] = static_cast<std::int64_t>(share % sum);
        given += parts[i];
    }
    std::vector<std::size_t> order(ratio.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
    for (std::size_t k = 0; given < total && k < order.size(); ++k, ++given) ++parts[order[k]];
    return parts;
}

TFpm::TFpm(framework::AppContext& ctx, std::vector<std::string> rows,
           std::vector<std::string> columns, std::vector<std::int64_t> totals)
    : TFBaseEdit(ctx),
      Rows(std::move(rows)),
      Columns(std::move(columns)),
      Totals(std::move(totals)) {
    Totals.resize(Columns.size(), 0);
}

void TFpm::FormShow() {
    Result.clear();
}

void TFpm::BtnSaveClick() {
    const std::optional<std::vector<std::int64_t>> ratio = ParseRatio(RatioText);
    if (!ratio) {
        dialogs().message("配比有误，请按尺码的顺序输入整数，如“1:2:2:1”！");
        return;
    }
    if (ratio->size() != Rows.size()) {
        dialogs().message("配比有" + std::to_string(ratio->size()) + "项，二维表有" +
                          std::to_string(Rows.size()) + "个尺码，请重新输入配比！");
        return;
    }
    std::vector<std::int64_t> totals = Totals;
    if (SameForAll) std::fill(totals.begin(), totals.end(), AllTotal);
    for (std::size_t c = 0; c < totals.size(); ++c)
        if (totals[c] < 0 || totals[c] > 1'000'000'000'000) {
            dialogs().message("“" + Columns[c] + "”的总数有误，请输入0或正整数！");
            return;
        }
    Result.assign(Rows.size(), std::vector<std::int64_t>(Columns.size(), 0));
    for (std::size_t c = 0; c < Columns.size(); ++c) {
        const std::vector<std::int64_t> parts = SplitByRatio(totals[c], *ratio);
        for (std::size_t r = 0; r < Rows.size(); ++r) Result[r][c] = parts[r];
    }
    Close(true);
}

}  // namespace korvell::orders
