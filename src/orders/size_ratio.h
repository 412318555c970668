#pragma once

// 配码: the quantities of an order's matrix from a total per colour and a ratio over the sizes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/base_screens.h"

namespace korvell::orders {

// A ratio as typed: whole numbers of 0 to 999,999 separated by ":" (or "：", ",", blanks), at least
// one above 0 ("1:2:2:1"). Nullopt when it is not one.
std::optional<std::vector<std::int64_t>> ParseRatio(const std::string& text);

// `total` split by `ratio` into whole numbers that add up to `total` exactly: each part gets the
// whole part of its share, and what is left goes one by one to the largest remainders (the
// earlier part first when two are equal). The ratio has a part above 0.
std::vector<std::int64_t> SplitByRatio(std::int64_t total, const std::vector<std::int64_t>& ratio);

// TFpm, 配码: a total per colour (column) or one total every colour takes, and a ratio over the
// sizes (rows); 确定 works out the cells and closes.
class TFpm : public framework::TFBaseEdit {
  public:
    explicit TFpm(framework::AppContext& ctx, std::vector<std::string> rows = {},
                  std::vector<std::string> columns = {}, std::vector<std::int64_t> totals = {});

    std::string screenClass() const override { return "TFpm"; }
    std::string caption() const override { return "配码"; }

    std::vector<std::string> Rows, Columns;
    std::vector<std::int64_t> Totals;  // per colour
    bool SameForAll = false;           // every colour takes AllTotal
    std::int64_t AllTotal = 0;
    std::string RatioText;
    // After 确定: Result[row][column].
    std::vector<std::vector<std::int64_t>> Result;

    void FormShow() override;
    // 确定: the ratio as one whole number per size, totals of 0 or more; else a message.
    void BtnSaveClick() override;
};

}  // namespace korvell::orders
