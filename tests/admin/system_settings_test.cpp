#include "admin/system_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "db/quoting.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace korvell::admin {
namespace {

class SystemSettingsTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        connect();
        test::RegisterAllScreenModels();
    }

    // Every xtsz row as "xmm=xmz", in key order.
    std::vector<std::string> settings() {
        std::vector<std::string> out;
        db::ResultSet r = conn().exec("select xmm, xmz from xtsz order by id");
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            out.push_back(r.at(i, 0).asString() + "=" + r.at(i, 1).asString());
        return out;
    }
    void storeName(const std::string& name) {
        conn().exec("update xtsz set xmz=" + db::quoteLiteral(name) + " where xmm='单位名称'");
    }

    // Built together with the fixture, before SetUp connects, so each test calls FormShow itself
    // once the connection is there.
    TFxtsz screen{ctx};
};

TEST_P(SystemSettingsTest, ShowReadsTheStoredName) {
    storeName("针织'一厂 [1]");
    screen.FormShow();
    EXPECT_EQ(screen.Edit1, "针织'一厂 [1]");
    EXPECT_EQ(screen.caption(), "Fxtsz");
}

TEST_P(SystemSettingsTest, OkStoresTheNameAsTypedAndClosesWithOk) {
    // An empty name, one with outer blanks, an apostrophe and wildcards, one of 4001 characters
    // ending in a multi-byte one, and a plain one that must fully replace the long one.
    const std::string names[] = {"", "  甲'厂 [1]%_  ", std::string(4000, 'x') + "尾", "乙厂"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 20));
        // One screen object serves all four names, and the previous round left it closed.
        screen.reopen();
        screen.FormShow();
        screen.Edit1 = name;
        ASSERT_TRUE(dialogs.call([&] { screen.BtnOkClick(); }));
        EXPECT_TRUE(screen.closed());
        EXPECT_TRUE(screen.modalOk());
        EXPECT_EQ(settings(), (std::vector<std::string>{"单位名称=" + name, "版本=0.95"}));
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(SystemSettingsTest, CancelWritesNothing) {
    storeName("原名");
    screen.FormShow();
    screen.Edit1 = "新名";
    screen.BtnCancelClick();
    EXPECT_TRUE(screen.closed());
    EXPECT_FALSE(screen.modalOk());
    EXPECT_EQ(settings(), (std::vector<std::string>{"单位名称=原名", "版本=0.95"}));
}

TEST_P(SystemSettingsTest, MissingRowShowsEmptyAndOkAddsIt) {
    conn().exec("delete from xtsz where xmm='单位名称'");
    screen.FormShow();
    EXPECT_EQ(screen.Edit1, "");
    screen.Edit1 = "新厂'名";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnOkClick(); }));
    EXPECT_TRUE(screen.modalOk());
    // The added row now sorts after 版本, where the original came first, because settings() orders
    // by id.
    EXPECT_EQ(settings(), (std::vector<std::string>{"版本=0.95", "单位名称=新厂'名"}));
    // Pressed again, it changes that row instead of adding another.
    screen.reopen();
    screen.FormShow();
    EXPECT_EQ(screen.Edit1, "新厂'名");
    screen.Edit1 = "再改";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnOkClick(); }));
    EXPECT_EQ(settings(), (std::vector<std::string>{"版本=0.95", "单位名称=再改"}));
}

TEST_P(SystemSettingsTest, OkClosesWithOkEvenWhenTheWriteFails) {
    screen.FormShow();
    // Dropped after FormShow, so the read has already succeeded and just the write fails.
    conn().exec("drop table xtsz");
    screen.Edit1 = "新名";
    EXPECT_FALSE(dialogs.call([&] { screen.BtnOkClick(); }));
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(screen.closed());
    EXPECT_TRUE(screen.modalOk());
}

TEST_P(SystemSettingsTest, OpensModallyFromTheNavigation) {
    test::FakeScreenHost host{ctx};
    ctx.host = &host;
    storeName("旧厂");
    std::string shownName;
    // Plays the person at the modal window. It runs while OpenNavigationItem is still in progress,
    // so what it saw is kept in shownName for the checks afterwards.
    dialogs.onModal("TFxtsz", [&](framework::ScreenModel& m) {
        auto& s = dynamic_cast<TFxtsz&>(m);
        shownName = s.Edit1;
        s.Edit1 = "新厂";
        dialogs.call([&] { s.BtnOkClick(); });
    });
    shell::TFMain main(ctx);
    main.OpenNavigationItem("系统设置");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"modal TFxtsz"}));
    EXPECT_EQ(dialogs.modalRuns, (std::vector<std::string>{"TFxtsz"}));
    EXPECT_EQ(shownName, "旧厂");
    EXPECT_EQ(settings(), (std::vector<std::string>{"单位名称=新厂", "版本=0.95"}));
    // The main window shows the change only at the next start.
    EXPECT_EQ(state.CompanyName, "");
    // host is local to this test while ctx belongs to the fixture, so the pointer is cleared
    // before host is destroyed.
    ctx.host = nullptr;
}

TEST_P(SystemSettingsTest, TheProfileIsShownAndOnlyWhatWasChangedIsWritten) {
    conn().exec(
        "insert into xtsz (xmm, xmz) values ('联系电话', '0571-1'), ('采购条款', '旧条款')");
    screen.FormShow();
    EXPECT_EQ(screen.Profile.phone, "0571-1");
    EXPECT_EQ(screen.Profile.purchaseTerms, "旧条款");
    screen.Profile.address = "萧山'区 88号";
    screen.Profile.purchaseTerms = "1. 按期交货；\n2. 验收后付款。";
    // Meanwhile another workstation changes the telephone, which this one did not touch.
    conn().exec("update xtsz set xmz='0571-2' where xmm='联系电话'");
    ASSERT_TRUE(dialogs.call([&] { screen.BtnOkClick(); }));
    EXPECT_EQ(settings(), (std::vector<std::string>{"单位名称=", "版本=0.95", "联系电话=0571-2",
                                                    "采购条款=1. 按期交货；\n2. 验收后付款。",
                                                    "单位地址=萧山'区 88号"}));
    // What every document prints in its head.
    const framework::CompanyProfile p = framework::ReadCompanyProfile(conn());
    EXPECT_EQ(framework::CompanyLines(p),
              (std::vector<std::string>{"地址：萧山'区 88号", "电话：0571-2"}));
}

TEST_P(SystemSettingsTest, ALogoIsAPictureFileOfModestSize) {
    const std::string dir = ::testing::TempDir();
    auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0');
    struct Case {
        std::optional<std::string> file;
        std::string message;  // empty: taken
    };
    const std::vector<Case> cases = {
        {write("logo.png", png), ""},
        {std::nullopt, ""},  // cancelled: the picture stays
        {write("notes.txt", "just text"), TFxtsz::kNotAPicture},
        {write("huge.bmp", "BM" + std::string(TFxtsz::kLogoLimit, 'x')), TFxtsz::kPictureTooLarge},
        {dir + "/missing.png", TFxtsz::kPictureUnreadable},
    };
    screen.FormShow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("cancelled"));
        dialogs.clear();
        dialogs.openFile(c.file);
        ASSERT_TRUE(dialogs.call([&] { screen.BtnLogoClick(); }));
        EXPECT_EQ(dialogs.messages(), c.message.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
        EXPECT_EQ(framework::Base64Decode(screen.Profile.logo), png);
    }
    ASSERT_TRUE(dialogs.call([&] { screen.BtnOkClick(); }));
    EXPECT_EQ(framework::Base64Decode(framework::ReadCompanyProfile(conn()).logo), png);
    // 清除图片 removes it once 确定 is pressed.
    screen.reopen();
    screen.FormShow();
    screen.BtnLogoClearClick();
    ASSERT_TRUE(dialogs.call([&] { screen.BtnOkClick(); }));
    EXPECT_EQ(framework::ReadCompanyProfile(conn()).logo, "");
}

KORVELL_ON_EACH_BACKEND(SystemSettingsTest);

}  // namespace
}  // namespace korvell::admin
