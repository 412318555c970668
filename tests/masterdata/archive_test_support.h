#pragma once

// Shared by the tests of the archives (matrix titles, outsourced fabric reference, processes):
// a connected shell context and a few readers of the database and of what was shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dialect.h"
#include "db/query.h"
#include "db/quoting.h"
#include "shell/shell_fixture.h"

namespace korvell::test {

class ArchiveTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        connect();
    }

    // A workstation's scratch table is on a server the screen's session's own: a statement
    // naming one reads there.
    db::Connection& sessionOf(const std::string& sql) {
        return dm.isOpen() && db::translateSql(sql, backend()).namesScratchTable ? dm.conn()
                                                                                 : conn();
    }

    // Every row of a statement, its columns as text joined by "|".
    std::vector<std::string> rows(const std::string& sql) {
        db::ResultSet r = sessionOf(sql).exec(sql);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.rowCount(); ++i) {
            std::string line;
            for (std::size_t c = 0; c < r.columns.size(); ++c) {
                if (c) line += "|";
                line += r.at(i, c).asString();
            }
            out.push_back(line);
        }
        return out;
    }

    int count(const std::string& table) {
        return static_cast<int>(
            sessionOf(table).exec("select count(*) from " + table).at(0, 0).asInt());
    }

    std::string idOf(const std::string& sql) {
        db::ResultSet r = conn().exec(sql);
        return r.rowCount() ? r.at(0, 0).asString() : std::string();
    }

    // Moves a list's cursor (the grid's focused row) to the first row whose field reads value.
    static void focusRow(db::Query& list, const std::string& field, const std::string& value) {
        for (list.first(); !list.eof(); list.next())
            if (list.field(field).asString() == value) return;
        ADD_FAILURE() << "no row with " << field << " = " << value;
    }

    // A refusal of an editor: one information box with the caption "注意".
    void expectRefusal(const std::string& text) {
        ASSERT_EQ(dialogs.shown.size(), 1u) << text;
        EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Message);
        EXPECT_EQ(dialogs.shown[0].text, text);
        EXPECT_EQ(dialogs.shown[0].caption, "注意");
        EXPECT_EQ(dialogs.shown[0].icon, framework::Icon::Information);
    }

    // The delete question of the archives: OK/Cancel, caption "友情提示".
    void expectQuestion(const Shown& shown, const std::string& text) {
        EXPECT_EQ(shown.kind, Shown::Kind::Question);
        EXPECT_EQ(shown.text, text);
        EXPECT_EQ(shown.caption, "友情提示");
        EXPECT_EQ(shown.buttons, framework::Buttons::OkCancel);
    }
};

}  // namespace korvell::test
