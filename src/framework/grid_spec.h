#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"

namespace korvell::framework {

enum class Align { Left, Center, Right };

// One column of a grid: which dataset field it shows and how.
struct GridColumn {
    std::string field;          // the dataset's column name
    std::string caption;        // header text
    std::string displayFormat;  // e.g. "#,##0.00" or "0.00;(0.00)"; empty: as the value reads
    int width = 80;             // pixels; 0: fit to contents
    bool footerSum = false;     // a sum of the column under the grid
    bool checkBox = false;      // a flag shown (and edited) as a check box
    bool hidden = false;
    bool readOnly = true;
    Align headerAlign = Align::Left;
};

// A grid is a dataset plus its column description. The grid's focused row is the dataset's
// current row.
struct GridSpec {
    std::vector<GridColumn> columns;
    bool multiSelect = false;
    bool fitToContents = false;  // size every column to its contents after a rebuild
    // Optional cell colour as 0xRRGGBB, by dataset row and column.
    std::function<std::optional<unsigned>(int row, int column)> cellColour;
};

// The detail grid rule: one column per field of the reopened dataset, in field order; a
// numeric field gets "#,##0.00", width 80 and a footer sum, a text field width 100, any other
// width 80; every header centred. Key columns ("id", jhbsid and the like, which hold a row's
// key) are hidden and never summed.
GridSpec DetailGridColumns(const db::Query& query);

// The list rule: one column per field titled with its name, fitted to contents, the column
// titled exactly "id" hidden (another letter case stays visible).
// Flag columns (shown as read-only check boxes) are the "是否" ones: 是否停用, 是否彩条, 是否颜色.
GridSpec ListGridColumns(const db::Query& query);
bool IsFlagCaption(std::string_view caption);

// A number in one of the grids' display formats: "#,##0.00", "0.00", "0.00;(0.00)",
// "#,##0", "0". An empty format gives the value's plain text.
std::string FormatNumber(double value, const std::string& format);

// A number a person types or pastes is finite and within ±kMaxEnteredNumber: beyond that the
// sums of a column overflow, and no quantity, price or rate of this program comes near it.
inline constexpr double kMaxEnteredNumber = 1e12;
inline bool AdmissibleNumber(double v) {
    return v >= -kMaxEnteredNumber && v <= kMaxEnteredNumber;  // false for NaN too
}

// The number of decimals a display format shows (the '0' and '#' places after its point);
// two for an empty format.
int FormatDecimals(const std::string& format);

// A number rounded as `format` shows it ("#,##0.00": 0.1 + 0.2 gives 0.3), so that figures
// added, multiplied or exported agree with what a person reads.
double ShownValue(double value, const std::string& format);

// Adds figures as they are shown: each part rounded to the format's decimals and added in whole
// units of its last place, so a total equals the sum of the parts printed above it.
class ShownSum {
  public:
    explicit ShownSum(const std::string& format = "#,##0.00");
    void add(double value);
    double value() const;

  private:
    std::string format_;
    double scale_ = 100;
    double units_ = 0;  // whole units of the last decimal place: exact up to 2^53
};

// The display format of a number in a column that names none: "#,##0.00" for a quantity, a
// consumption per garment (单耗) "#,##0.####", a count (行数, 预警数) "#,##0", and none for a
// key (a name ending in "id"), which shows as it stands.
std::string DefaultNumberFormat(std::string_view field);

// The format a column shows its numbers in: its own, else DefaultNumberFormat of its field.
std::string ShownFormat(const GridColumn& column);

// The format a column's sum shows in: ShownFormat, "#,##0.00" where that names none.
std::string SumFormat(const GridColumn& column);

// The footer sum of a column over every row of the dataset, each row as `format` shows it.
double ColumnSum(const db::Query& query, const std::string& field,
                 const std::string& format = "#,##0.00");

}  // namespace korvell::framework
