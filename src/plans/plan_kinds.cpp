#include "plans/plan_kinds.h"

#include <charconv>
#include <cmath>

#include "framework/grid_spec.h"

namespace korvell::plans {

const std::vector<PlanKindRow>& PlanKinds() {
    using A = Allowance;
    static const std::vector<PlanKindRow> kinds = {
        {"面料", "经销面料", "mc", "sl", {A::Defect, A::Dyeing, A::Weaving}},
        // Dyeing comes before weaving loss is incurred: the weaving allowance stays out.
        {"染色", "外协面料", "clmc", "sl", {A::Defect, A::Dyeing}},
        {"织造", "外协面料", "clmc", "sl", {A::Defect, A::Dyeing, A::Weaving}},
        // Yarn is planned from the outsourced fabric lines, by their yarn quantity.
        {"棉纱", "外协面料", "mc", "mssl", {A::Defect, A::Dyeing, A::Weaving}},
        {"辅料", "辅料", "clmc", "sl", {}},
    };
    return kinds;
}

// The pointer leads into the static table, so it stays valid and the caller must not free it.
const PlanKindRow* FindPlanKind(std::string_view kind) {
    for (const PlanKindRow& k : PlanKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

std::string PercentageNumber(std::string_view text) {
    // Blanks around the number are ignored, as the number box would.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !framework::AdmissibleNumber(v))
        return "0";
    char buf[64];
    auto [out, ec2] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec2 != std::errc()) return "0";
    return std::string(buf, out);
}

std::string QuantityStatement(const PlanKindRow& kind, const std::string& table,
                              const AllowancePercentages& percentages) {
    std::string sql = "update " + table + " set sl=dh*ddsl";
    for (Allowance a : kind.allowances) {
        const std::string& p = a == Allowance::Defect   ? percentages.fc
                               : a == Allowance::Dyeing ? percentages.rs
                                                        : percentages.zs;
        // For the kind "染色" with fc "3" and rs "2.50" this adds "*(3+100)/100*(2.5+100)/100"; zs
        // is not read.
        sql += "*(" + PercentageNumber(p) + "+100)/100";
    }
    if (!kind.allowances.empty()) sql += " ";
    return sql;
}

}  // namespace korvell::plans
