// What each right of the catalogue may write on a shared server: the tables its screens insert
// into, change or delete from. Reading is the base role's (every screen looks orders, materials
// and parties up, and the side panels count across the chain); the password column of yhb is
// the one thing the base role cannot read. A right missing here (a group heading, 订单一览)
// writes nothing.

#include "schema/roles.h"

namespace korvell::schema {

const std::vector<RightPrivileges>& rightPrivileges() {
    static const std::vector<RightPrivileges> list = {
        {"0101", {"xtsz"}},                                      // 系统设置
        {"0102", {"yhb", "yhqx"}},                               // 权限设置
        {"1001", {"khda"}},                                      // 客户档案
        {"1002", {"gysda"}},                                     // 供应商档案
        {"1003", {"chfl", "inventory"}},                         // 材料分类
        {"1004", {"clda"}},                                      // 材料档案
        {"1005", {"wxdzb"}},                                     // 外协对照表
        {"1006", {"ewbda"}},                                     // 二维表档案
        {"1007", {"lcda"}},                                      // 流程档案
        {"2001", {"xsdd", "xsdds", "spxx", "ddlc", "bom(lc)"}},  // 订单录入, its review and route
        {"2002", {"bom", "boms", "xsdd(fc,rs,zs)"}},  // 新单记要: the bill of materials
        {"3001", {"jhb", "jhbs"}},                    // the five plans
        {"3002", {"jhb", "jhbs"}},
        {"3003", {"jhb", "jhbs"}},
        {"3004", {"jhb", "jhbs"}},
        {"3005", {"jhb", "jhbs"}},
        {"4001", {"jhbhb"}},  // their reports
        {"4002", {"jhbhb"}},
        {"4003", {"jhbhb"}},
        {"4004", {"jhbhb"}},
        {"4005", {"jhbhb"}},
        {"5001", {"mfljh", "cgd"}},  // 面辅料计划, its purchase orders' numbers
        {"5002", {"mflrk"}},         // 面辅料入库
        {"5003", {"mflly"}},         // 面辅料领用
        {"6001", {"cylc"}},          // 成衣流程汇报
        {"6002", {"wxlc"}},          // 外协面料流程汇报
    };
    return list;
}

}  // namespace korvell::schema
