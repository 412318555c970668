// The order screens through an operator's own session on a server that keeps rights as roles:
// an order clerk enters, saves and reviews as before and the server refuses what his right does
// not cover; the administrator works as before.

#include <gtest/gtest.h>

#include "orders/orders_test_support.h"
#include "shell/main_window.h"
#include "support/role_server.h"

namespace korvell::orders {
namespace {

class OrderClerkRoleTest : public test::OrdersTest {
  protected:
    void SetUp() override {
        if (!test::testServerConfigured() || GetParam() != db::Backend::PostgreSQL)
            GTEST_SKIP() << "rights are roles on a server only";
        OrdersTest::SetUp();
        server = std::make_unique<test::RoleServer>(conn());
    }
    void TearDown() override {
        dm.close();
        const bool converted = server != nullptr;
        server.reset();
        if (!IsSkipped()) OrdersTest::TearDown();
        if (converted) {
            auto c = db::Connection::openPostgres(std::getenv("KORVELL_TEST_PG"));
            test::RoleServer::dropRolesOf(*c);
        }
    }

    // The data module on the operator's own session, as his login leaves it.
    void loginAs(const std::string& code, const std::string& name, const std::string& password) {
        dm.open(server->login(code, password));
        state.CurrentUserCode = code;
        state.CurrentUserName = name;
    }

    std::unique_ptr<test::RoleServer> server;
};

TEST_P(OrderClerkRoleTest, OrderEntryAloneEntersSavesAndReviewsNothingMore) {
    // zhang was an operator before the conversion: the administrator gives him a password and
    // 订单录入 only.
    {
        auto admin = server->admin();
        test::RoleServer::tick(*admin, "zhang", "20", true);  // the group heading 订单管理
        test::RoleServer::tick(*admin, "zhang", "2001", true);
        schema::setOperatorPassword(
            *admin, "zhang", admin->passwordVerifier("zpw", server->roles.operatorRole("zhang")));
    }
    struct Case {
        const char* code;
        const char* name;
        const char* password;
    };
    for (const Case& c :
         {Case{"zhang", "张三", "zpw"}, Case{"admin", "系统管理员", test::kAdminPassword}}) {
        SCOPED_TRACE(c.code);
        loginAs(c.code, c.name, c.password);
        // The main window after his login: his name, his navigation, the side panels.
        shell::TFMain main(ctx);
        state.CurrentUserName.clear();
        ASSERT_TRUE(dialogs.call([&] { main.FormShow(); }));
        EXPECT_EQ(state.CurrentUserName, c.name);
        bool offered = false;
        for (const shell::NavigationGroup& g : main.navigation)
            for (const std::string& item : g.items) offered = offered || item == "订单录入";
        EXPECT_TRUE(offered);
        const shell::TFMain::PanelData panels = main.ReadPanels(dm.conn());
        EXPECT_TRUE(panels.statistics.has_value());
        EXPECT_TRUE(panels.warnings.has_value());
        TFddlr entry{ctx};
        entry.FormShow();
        // Pending reviewer zhang: the clerk reviews his own order as before.
        const std::string number = saveOrder(entry, axes({"S", "M"}, {"红"}));
        ASSERT_FALSE(number.empty());
        EXPECT_EQ(dm.conn()
                      .exec("select zdr from xsdd where djh=" + db::quoteLiteral(number))
                      .at(0, 0)
                      .asString(),
                  c.name);
        // Reviewed (the review marks the order for the side panels through the server's
        // trigger, which writes what the clerk's right alone could not) and withdrawn.
        dialogs.onModal("TFrysel", [](framework::ScreenModel& s) {
            auto& p = dynamic_cast<TFrysel&>(s);
            p.ComboBox1DropDown();
            p.Selected = "li/李四";
            p.BtnOkClick();
        });
        ASSERT_TRUE(dialogs.call([&] { entry.BtnSecurityClick(); }));
        EXPECT_EQ(entry.StatusLabel, std::string(c.name) + "已审核");
        ASSERT_TRUE(dialogs.call([&] { entry.BtnErrorClick(); }));
        EXPECT_EQ(entry.StatusLabel, "未审核");
        // A customer is 客户档案's to add: refused for the clerk, the administrator's to write.
        const std::string addCustomer = "insert into khda (khbm, khmc) values (" +
                                        db::quoteLiteral(std::string("K-") + c.code) + ", 'x')";
        if (std::string(c.code) == "zhang") {
            try {
                dm.conn().exec(addCustomer);
                ADD_FAILURE() << "the server let the clerk add a customer";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.sqlState(), "42501");
            }
            // Nor may he delete the order's bill of materials (新单记要).
            EXPECT_EQ(test::stateOf(dm.conn(), "DELETE FROM bom"), "42501");
        } else {
            EXPECT_NO_THROW(dm.conn().exec(addCustomer));
        }
        dm.close();
    }
}

KORVELL_ON_EACH_BACKEND(OrderClerkRoleTest);

}  // namespace
}  // namespace korvell::orders
