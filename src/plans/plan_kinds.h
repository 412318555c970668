#pragma once

// The five plan kinds. Each kind takes its own class of bill-of-materials lines, names its plan
// lines from its own column, takes the unit consumption from its own column and applies its own
// loss allowances; this table is the one place that says so.

#include <string>
#include <string_view>
#include <vector>

namespace korvell::plans {

// The order's allowance percentages, in the order the quantity statement applies them.
enum class Allowance {
    Defect,   // fc, "负次"
    Dyeing,   // rs, "染损"
    Weaving,  // zs, "织损"
};

struct PlanKindRow {
    std::string kind;               // PlanKind: "面料", "染色", "织造", "棉纱", "辅料"
    std::string lineClass;          // boms.dylx of the lines taken
    std::string nameColumn;         // column of the line source the plan line's mc comes from
    std::string consumptionColumn;  // column of the line source the unit consumption comes from
    std::vector<Allowance> allowances;
};

// The five kinds, in navigation order.
const std::vector<PlanKindRow>& PlanKinds();
// The kind of that name, or null for any other text.
const PlanKindRow* FindPlanKind(std::string_view kind);

// The order's three percentages as the statement takes them: number texts, "0" when empty.
struct AllowancePercentages {
    std::string fc = "0";
    std::string rs = "0";
    std::string zs = "0";
};

// The kind's quantity statement over the plan table (a delimited name):
//   "update <table> set sl=dh*ddsl*(fc+100)/100*(rs+100)/100*(zs+100)/100 " and the shorter
// forms for the kinds with fewer allowances. The percentages go in unquoted as numbers; a text
// that is not a number counts as 0, so nothing but a number ever reaches the statement.
std::string QuantityStatement(const PlanKindRow& kind, const std::string& table,
                              const AllowancePercentages& percentages);

// A percentage as read from the order, made fit for the statement: the number in its shortest
// form, "0" for an empty text or one that is not a number.
std::string PercentageNumber(std::string_view text);

}  // namespace korvell::plans
