#include "orders/order_lock.h"

#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/base_screens.h"

namespace korvell::orders {

using framework::OpenWith;

void LockOrder(db::Connection& conn, std::string_view order) {
    db::lockKey(conn, "xsdd", order);
}

bool OrderExists(db::Query& q, std::string_view order) {
    OpenWith(q, "select djh from xsdd where djh=" + db::quoteLiteral(order));
    return !q.isEmpty();
}

StoredOrder LockStoredOrder(db::Connection& conn, db::Query& query, const std::string& number) {
    LockOrder(conn, number);
    const std::string quoted = db::quoteLiteral(number);
    StoredOrder stored;
    OpenWith(query, "select isnull(bb,0) as bb from xsdd where djh=" + quoted);
    stored.exists = !query.isEmpty();
    stored.version = query.field("bb").asInt();
    OpenWith(query, "select shr from spxx where djlx='订单审核' and djh=" + quoted);
    stored.reviewed = !query.field("shr").asString().empty();
    query.close();
    return stored;
}

}  // namespace korvell::orders
