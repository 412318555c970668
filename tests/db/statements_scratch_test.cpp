// The per-workstation scratch tables, driven through their whole life as the screens drive
// them: the drop and create batches, the statements that alter, fill, update and read them,
// the grids that edit them through a dataset, and the statements that copy them into the
// permanent tables. The workstation name carries a hyphen; titles become column names.

#include <string>
#include <vector>

#include "statements_support.h"

namespace korvell::test::statements {
namespace {

// Both helpers reach the table through scratch("ewb", ws), so the workstation name alone decides
// which table they touch. totalRows needs the columns that layOutMatrix added, and so has to get
// the same column titles.
class ScratchStatementTest : public StatementFixture {
  protected:
    // The order entry's matrix table for the given axes, all quantities 0, as the layout and
    // the rebuild make it.
    void layOutMatrix(const std::string& ws, const std::string& category,
                      const std::vector<std::string>& rowTitles,
                      const std::vector<std::string>& columnTitles) {
        const std::string table = scratch("ewb", ws);
        // Dropping before creating lets a test lay out the same workstation's matrix again; the
        // second layout then starts with no rows and none of the former title columns.
        exec(dropBatch("ewb", ws));
        exec(ewbCreateBatch(ws));
        // The category column has to exist before the query opens, because the appended rows are
        // filled through the field of that name.
        exec("alter table " + table + " add " + ident(category) + " varchar(50)");
        db::Query q(conn());
        setLines(q, "select * from " + table);
        q.open();
        for (const std::string& t : rowTitles) {
            // Only the category is set. The id comes from the table itself, so the order of the
            // titles here decides the numbers 1, 2, 3 that the tests expect.
            q.append();
            q.setField(category, t);
            q.post();
        }
        for (const std::string& t : columnTitles) {
            // Each title becomes a column after the rows exist, so its cells start out null and
            // the update without a where clause sets them all to 0. A cell left null would make
            // the whole sum in totalRows null.
            exec("alter table " + table + " add " + ident(t) + " float");
            exec("update " + table + " set " + ident(t) + "=0");
        }
        // The total is added last, which puts it behind the quantity columns in "select *"; the
        // expected headers depend on that order.
        exec("alter table " + table + " add 合计 float");
        exec("update " + table + " set 合计 =0");
    }

    // 合计 of every row: the sum of the quantity columns.
    void totalRows(const std::string& ws, const std::vector<std::string>& columnTitles) {
        std::string sum;
        // Joins the quoted column names with plus signs, and the empty test keeps a plus from
        // leading. At least one title is needed, since an empty list would leave nothing to the
        // right of the equals sign.
        for (const std::string& t : columnTitles) sum += (sum.empty() ? "" : "+") + ident(t);
        exec("update " + scratch("ewb", ws) + " set 合计=" + sum);
    }
};

// Items of a comma list, as the plan screen splits a line's colours and sizes (the lists of
// the data set use quotes only around items with blanks).
std::vector<std::string> splitList(const std::string& s) {
    // Reads the text from left to right, one item per pass of the outer loop. The list "Navy
    // Blue",O'Neil with its quotes gives the two items Navy Blue and O'Neil; an apostrophe has no
    // special meaning here.
    std::vector<std::string> items;
    // An empty text gives no items at all. Without this exit the loop would push one empty item,
    // and the plan loops would make a line for it.
    if (s.empty()) return items;
    std::size_t i = 0;
    while (true) {
        std::string item;
        // An item counts as quoted only when the quote is its first character. Inside quotes a
        // comma belongs to the item instead of ending it.
        if (i < s.size() && s[i] == '"') {
            ++i;
            while (i < s.size()) {
                // A doubled quote stands for one quote character and is tested before the single
                // one, which would otherwise close the item too early.
                if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                    item += '"';
                    i += 2;
                } else if (s[i] == '"') {
                    // Steps over the closing quote; whatever follows it up to the next comma is
                    // then skipped and does not join the item.
                    ++i;
                    break;
                } else {
                    item += s[i++];
                }
            }
            while (i < s.size() && s[i] != ',') ++i;
        } else {
            while (i < s.size() && s[i] != ',') item += s[i++];
        }
        items.push_back(item);
        // At this point the index is either at the end or on a comma. Stepping over the comma
        // starts another pass even when nothing follows, so "S," gives S and an empty item.
        if (i >= s.size()) break;
        ++i;
    }
    return items;
}

// Follows one order's matrix from layout through typing and saving to reloading. The rebuilt table
// must equal the typed one, which shows that the stored cells are enough to restore it.
TEST_P(ScratchStatementTest, MatrixLaidOutEditedStoredAndRebuilt) {
    const std::string order = "KZD202403003";
    // The sizes become row values and the colours become column names. Brackets, a blank and an
    // apostrophe appear among them so that quoting is exercised both in identifiers and in
    // literals.
    const std::vector<std::string> sizes = {"S", "M", "XL[2]"};
    const std::vector<std::string> colours = {"Navy Blue", "O'Neil", "Rose[2]"};
    const std::string table = scratch("ewb");
    const std::string grid = "select * from " + table;
    const std::string header = "id\t尺码\tNavy Blue\tO'Neil\tRose[2]\t合计";
    try {
        // order entry: "二维表展开" lays out an empty matrix
        layOutMatrix(kWorkstation, "尺码", sizes, colours);
        expectRead(
            "laid-out matrix", grid,
            {.rows = {row({"1", "S", "0", "0", "0", "0"}), row({"2", "M", "0", "0", "0", "0"}),
                      row({"3", "XL[2]", "0", "0", "0", "0"})},
             .ordered = true,
             .header = header});

        // order entry: cells typed into the grid; the row total follows the focus change
        db::Query q(conn());
        setLines(q, grid);
        q.open();
        // Finds the row by its size from the top each time, so the calls do not depend on where
        // the last one left the cursor. A size that is not found fails the check and leaves only
        // this lambda.
        auto typeCell = [&](const std::string& size, const std::string& colour, double qty) {
            q.first();
            while (!q.eof() && q.field("尺码").asString() != size) q.next();
            ASSERT_FALSE(q.eof()) << size;
            q.edit();
            q.setField(colour, qty);
            q.post();
            // The cell is posted first, and a second edit then stores the total, so the sum is
            // built from values that include the new quantity.
            q.edit();
            // The total is summed afresh over all colours instead of adding the typed amount. Row
            // S holds 100 after its first cell and 100 + 0 + 3 = 103 after its second.
            double total = 0;
            for (const std::string& c : colours) total += q.field(c).asDouble();
            q.setField("合计", total);
            q.post();
        };
        typeCell("S", "Navy Blue", 100);
        typeCell("M", "O'Neil", 25);
        typeCell("XL[2]", "Rose[2]", 7.5);
        typeCell("S", "Rose[2]", 3);
        expectRead("matrix after typing", grid,
                   {.rows = {row({"1", "S", "100", "0", "3", "103"}),
                             row({"2", "M", "0", "25", "0", "25"}),
                             row({"3", "XL[2]", "0", "0", "7.5", "7.5"})},
                    .ordered = true});

        // order entry: save stores one cell per row and column, row by row
        totalRows(kWorkstation, colours);
        db::Query cells(conn());
        // This dataset serves for appending. Its filter names another order number, so each new
        // row has to carry its own djh.
        setLines(cells, "select * from xsdds where djh='1'");
        cells.open();
        // The totals were just written by a statement that bypasses this query, so it is opened
        // again before its rows are read.
        setLines(q, grid);
        q.open();
        // Three sizes by three colours give nine stored cells. Zero quantities are stored as well,
        // as the expected rows show.
        for (q.first(); !q.eof(); q.next()) {
            for (const std::string& c : colours) {
                cells.append();
                cells.setField("djh", order);
                cells.setField("hbt", q.field("尺码").asString());
                cells.setField("lbt", c);
                cells.setField("sl", q.field(c).asDouble());
                cells.post();
            }
        }
        expectRead("stored cells", "select * from xsdds where djh=" + lit(order),
                   {.rows = {row({"S", "Navy Blue", "100"}), row({"S", "O'Neil", "0"}),
                             row({"S", "Rose[2]", "3"}), row({"M", "Navy Blue", "0"}),
                             row({"M", "O'Neil", "25"}), row({"M", "Rose[2]", "0"}),
                             row({"XL[2]", "Navy Blue", "0"}), row({"XL[2]", "O'Neil", "0"}),
                             row({"XL[2]", "Rose[2]", "7.5"})},
                    .pick = {"hbt", "lbt", "sl"}});

        // order entry: loading the order rebuilds the matrix from its cells; rows keep the
        // stored order of the titles whatever order the updates came in
        layOutMatrix(kWorkstation, "尺码", sizes, colours);
        // Each row comes back as one text with tabs between the picked fields, in the order hbt,
        // lbt, sl; the splitting below relies on that order.
        Rows stored = read("select * from xsdds where djh=" + lit(order), {"hbt", "lbt", "sl"});
        // Reversing the cells makes the updates start from the other end, so a rebuilt matrix in
        // the right order cannot owe it to the order of the updates.
        std::reverse(stored.begin(), stored.end());
        // For XL[2], Rose[2] and 7.5 the first part goes into the where clause as a literal, the
        // second names the column to set and the third is written as a bare number.
        for (const std::string& cell : stored) {
            const std::string hbt = cell.substr(0, cell.find('\t'));
            const std::string rest = cell.substr(cell.find('\t') + 1);
            const std::string lbt = rest.substr(0, rest.find('\t'));
            const std::string sl = rest.substr(rest.find('\t') + 1);
            exec("update " + table + " set " + ident(lbt) + "=" + sl + " where " + ident("尺码") +
                 "=" + lit(hbt));
        }
        // The updates above touch only quantity columns, so the total is still the 0 from the
        // layout until it is computed here.
        totalRows(kWorkstation, colours);
        expectRead("rebuilt matrix", grid,
                   {.rows = {row({"1", "S", "100", "0", "3", "103"}),
                             row({"2", "M", "0", "25", "0", "25"}),
                             row({"3", "XL[2]", "0", "0", "7.5", "7.5"})},
                    .ordered = true,
                    .header = header});
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Two workstations hold matrices with different axes at the same time, and one of them is laid out
// twice. Both tables are read only at the end, so a drop that reached too far would show in the
// second read.
TEST_P(ScratchStatementTest, EachWorkstationKeepsItsOwnMatrix) {
    const std::string other = "财务-02";
    try {
        layOutMatrix(kWorkstation, "尺码", {"S", "M"}, {"Navy Blue"});
        layOutMatrix(other, "部位", {"大身"}, {"红色", "O'Neil"});
        // rebuilding one workstation's table drops only that one
        layOutMatrix(kWorkstation, "尺码", {"XL[2]"}, {"O'Neil"});
        // The single row has id 1 although two rows stood here before: the table was created anew,
        // so its numbering starts again and the former column is gone.
        expectRead("this workstation", "select * from " + scratch("ewb"),
                   {.rows = {row({"1", "XL[2]", "0", "0"})},
                    .ordered = true,
                    .header = "id\t尺码\tO'Neil\t合计"});
        // This table was laid out before the other one was rebuilt, so its row and both colour
        // columns must have outlived that drop.
        expectRead("the other workstation", "select * from " + scratch("ewb", other),
                   {.rows = {row({"1", "大身", "0", "0", "0"})},
                    .ordered = true,
                    .header = "id\t部位\t红色\tO'Neil\t合计"});
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Takes an order's material lines into the scratch table, changes them through the grid and writes
// them back. The id tells the two sorts of line apart: copied lines bring theirs along, new ones
// stay null until saving.
TEST_P(ScratchStatementTest, BillOfMaterialsEditedAndSaved) {
    const std::string table = scratch("boms");
    // The columns are renamed in the select, and all later edits use those names. The dataset
    // therefore has to carry each change back to the real column behind the alias.
    const std::string grid =
        "SELECT  [dylx] as 对应类型,[clbm] as 材料编码,[clmc] as 材料名称,[clgg] as 材料规格,mltz "
        "as "
        "面料特征 ,sfyt as 是否圆筒,[mf] as 门幅,[kz] as 克重,[sl] as 数量,[dyms] as 对应棉纱,msmc "
        "as "
        "棉纱名称,[mssl] as 棉纱数量,[mc] as 名称,bw as 部位,ys as 颜色,cm as 尺寸,ddh,id  FROM " +
        table;
    // The inner join supplies name and specification from clda and drops lines whose clbm has no
    // match there. The value for dyms is taken from clda too, not from boms.
    const std::string fill = lines(
        {" insert into " + table +
             "(id,[ddh],[dylx],[clbm],[clmc],[clgg],mltz,sfyt,[mf],[kz],[sl],[dyms],[mssl],mc,bw,"
             "ys,cm,msmc)  SELECT dbo.boms.id,dbo.boms.ddh, dbo.boms.dylx, dbo.boms.clbm, "
             "dbo.clda.clmc, dbo.clda.clgg,dbo.boms.mltz,dbo.boms.sfyt, dbo.boms.mf, dbo.boms.kz, "
             "dbo.boms.sl, dbo.clda.dyms, dbo.boms.mssl,dbo.boms.mc,dbo.boms.bw,dbo.boms.ys,"
             "dbo.boms.cm,dbo.boms.msmc ",
         " FROM dbo.clda INNER JOIN ", " dbo.boms ON dbo.clda.clbm = dbo.boms.clbm ",
         " WHERE boms.ddh= " + lit(kOrder1)});
    // The two blanks in a row are intended: the name is joined from four parts with a blank
    // between each, and the yarn part of this line is empty.
    const std::string mc1 = "平纹  有效门幅180 克重200G/M2";
    const std::string mc2 = "罗纹 精梳棉纱 有效门幅160 克重220G/M2";
    const std::string mc3 = "罗纹 氨纶丝 有效门幅160 克重220G/M2";
    try {
        // BOM editor: show, twice, so that the second drop finds the first table
        exec(bomsDropBatch());
        exec(bomsCreateBatch());
        exec(bomsDropBatch());
        exec(bomsCreateBatch());
        exec(fill);
        expectRead(
            "stored lines copied", grid,
            {.rows =
                 {row({"经销面料", "M001", "汗布", "180cm", "平纹", "否", "180", "200", "1.2", "",
                       "", "", mc1, "大身", "S,M,XL[2]", "\"Navy Blue\",O'Neil", kOrder1, "1"}),
                  row({"外协面料", "F001", "罗纹布", "1x1", "罗纹", "是", "160", "220", "0.8", "",
                       "精梳棉纱", "0.576", mc2, "领口", "S,M", "\"Navy Blue\"", kOrder1, "2"}),
                  row({"外协面料", "F001", "罗纹布", "1x1", "罗纹", "是", "160", "220", "0.8", "",
                       "氨纶丝", "0.352", mc3, "领口", "S,M", "\"Navy Blue\"", kOrder1, "3"}),
                  row({"辅料", "A001", "纽扣", "18L", "", "", "", "", "6", "", "", "", "   ",
                       "门襟", "O'Neil", "M,XL[2]", kOrder1, "4"})},
             .header =
                 "对应类型\t材料编码\t材料名称\t材料规格\t面料特征\t是否圆筒\t门幅\t克重\t数量\t"
                 "对应棉纱\t棉纱名称\t棉纱数量\t名称\t部位\t颜色\t尺寸\tddh\tid"});

        // BOM editor: "增行" of an outsourced fabric, one line per yarn, and of an accessory
        db::Query q(conn());
        setLines(q, grid);
        q.open();
        // One row per yarn of the fabric, again as text with tabs; the two numbers have to be
        // picked in this order for the parsing below.
        Rows yarns =
            read("select * from wxdzb where mlbm=" + lit("F001"), {"msbm", "msgs", "msbl"});
        for (const std::string& y : yarns) {
            const std::string msbm = y.substr(0, y.find('\t'));
            const std::string rest = y.substr(y.find('\t') + 1);
            const double msgs = std::stod(rest.substr(0, rest.find('\t')));
            const double msbl = std::stod(rest.substr(rest.find('\t') + 1));
            // No id is set on the appended lines. That null is what later separates them from the
            // copied ones.
            q.append();
            q.setField("ddh", kOrder1);
            q.setField("对应类型", "外协面料");
            q.setField("材料编码", "F001");
            q.setField("材料名称", "罗纹布");
            q.setField("材料规格", "1x1");
            q.setField("门幅", "150");
            q.setField("克重", "180");
            q.setField("数量", 2.0);
            q.setField("面料特征", "");
            q.setField("是否圆筒", "否");
            q.setField("对应棉纱", msbm);
            q.setField("棉纱名称", msbm == "Y001" ? "精梳棉纱" : "氨纶丝");
            // Fabric quantity times msgs times msbl as a percentage: 2 * 1.2 * 60 / 100 gives 1.44
            // for Y001, and 2 * 1.1 * 40 / 100 gives 0.88 for Y002.
            q.setField("棉纱数量", 2.0 * msgs * msbl / 100);
            q.post();
        }
        q.append();
        q.setField("ddh", kOrder1);
        q.setField("对应类型", "辅料");
        q.setField("材料编码", "A001");
        q.setField("材料名称", "纽扣");
        q.setField("材料规格", "18L");
        // Width and weight are set to empty text, so the name composed on saving leaves out their
        // labels as well.
        q.setField("门幅", "");
        q.setField("克重", "");
        q.setField("数量", 4.0);
        q.setField("面料特征", "");
        q.setField("是否圆筒", "");
        q.post();

        // BOM editor: "删行" of a stored line, "颜色、尺寸、部位" of the first new line
        setLines(q, grid);
        q.open();
        for (q.first(); !q.eof(); q.next())
            if (q.field("id").asString() == "3") break;
        // The loop ends either on the wanted line or past the last one, and deleting needs a
        // current row, so the test stops here if the line was not found.
        ASSERT_FALSE(q.eof());
        q.deleteCurrent();
        // Asks for a null id as well as the yarn code, so that only a line added in this session
        // can match.
        for (q.first(); !q.eof(); q.next())
            if (q.field("对应棉纱").asString() == "Y001" && q.field("id").isNull()) break;
        ASSERT_FALSE(q.eof());
        q.edit();
        q.setField("颜色", "红色");
        q.setField("尺寸", "M");
        q.setField("部位", "领口 O'Neil");
        q.post();

        // BOM editor: "保存"
        exec("delete from bom where ddh=" + lit(kOrder1));
        exec("delete from boms where ddh=" + lit(kOrder1));
        db::Query header(conn());
        setLines(header, "select * from bom where ddh=" + lit(kOrder1));
        header.open();
        header.append();
        header.setField("ddh", kOrder1);
        header.setField("lc", "裁剪,缝制,整烫");
        header.setField("fc", 4.0);
        header.setField("rs", 3.0);
        header.setField("zs", 2.0);
        header.setField("zb", 1.1);
        header.setField("lsdx", 0.5);
        header.post();
        setLines(q, grid);
        q.open();
        // Every line gets its name composed again, the copied ones included. Theirs come out
        // unchanged, which the comparison with mc1 and mc2 confirms.
        for (q.first(); !q.eof(); q.next()) {
            const std::string mf = q.field("门幅").asString();
            const std::string kz = q.field("克重").asString();
            q.edit();
            // The blanks between the four parts stay even when parts are empty. An accessory with
            // none of them ends up with three blanks, and a new fabric line without a feature
            // starts with one.
            q.setField("名称", q.field("面料特征").asString() + " " +
                                   q.field("棉纱名称").asString() + " " +
                                   (mf.empty() ? "" : "有效门幅" + mf) + " " +
                                   (kz.empty() ? "" : "克重" + kz + "G/M2"));
            q.post();
        }
        // new lines are numbered in the order they were added
        EXPECT_EQ(value("select max(id) as id from " + table), "4");
        db::Query fresh(conn());
        setLines(fresh, "select * from " + table + " where id is null");
        fresh.open();
        // Two yarn lines and one accessory were appended.
        EXPECT_EQ(fresh.recordCount(), 3);
        int next = 4;
        for (fresh.first(); !fresh.eof(); fresh.next()) {
            fresh.edit();
            // The increment comes first, so the new lines get 5, 6 and 7, and the gap left by 3 is
            // not filled. A numbered row no longer fits "id is null", yet the loop has to go on to
            // the next row of the opened set.
            fresh.setField("id", ++next);
            fresh.post();
        }
        exec(
            "insert into boms(id,[ddh],[dylx],[clbm],[mf],[kz],[sl],mltz,sfyt,bw,ys,cm,[mc],[dyms],"
            "[msmc],[mssl])  select id,[ddh],[dylx],[clbm],[mf],[kz],[sl],mltz,sfyt,bw,ys,cm,[mc],"
            "[dyms],[msmc],[mssl] from " +
            table);
        expectRead(
            "saved lines",
            "select id, dylx, clbm, mf, kz, sl, bw, ys, cm, mc, dyms, msmc, mssl "
            "from boms where ddh=" +
                lit(kOrder1),
            {.rows = {row({"1", "经销面料", "M001", "180", "200", "1.2", "大身", "S,M,XL[2]",
                           "\"Navy Blue\",O'Neil", mc1, "", "", ""}),
                      row({"2", "外协面料", "F001", "160", "220", "0.8", "领口", "S,M",
                           "\"Navy Blue\"", mc2, "", "精梳棉纱", "0.576"}),
                      row({"4", "辅料", "A001", "", "", "6", "门襟", "O'Neil", "M,XL[2]", "   ", "",
                           "", ""}),
                      row({"5", "外协面料", "F001", "150", "180", "2", "领口 O'Neil", "红色", "M",
                           " 精梳棉纱 有效门幅150 克重180G/M2", "Y001", "精梳棉纱",
                           num(2.0 * 1.2 * 60 / 100)}),
                      row({"6", "外协面料", "F001", "150", "180", "2", "", "", "",
                           " 氨纶丝 有效门幅150 克重180G/M2", "Y002", "氨纶丝",
                           num(2.0 * 1.1 * 40 / 100)}),
                      row({"7", "辅料", "A001", "", "", "4", "", "", "", "   ", "", "", ""})}});
        // The view also returns values that the header append did not write, so the row shows the
        // saved header joined with other data of the order.
        expectRead("saved header", "select * from V_bom where 订单号=" + lit(kOrder1),
                   {.rows = {row({kOrder1, "DH-2401", "男式T恤", "裁剪,缝制,整烫", "4", "3", "2",
                                  "1.1", "0.5"})}});
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// One plan kind as the plan screen generates it.
struct PlanKindCase {
    std::string kind;
    std::string order;
    std::string lineClass;  // boms.dylx of the lines taken
    bool nameFromMaterial;  // mc from clda.clmc (else the line's composed name)
    bool yarnConsumption;   // dh from mssl (else sl)
    // Percentages applied one after another: 105 stands for the (5+100)/100 in the statement. An
    // empty list leaves the product of dh and ddsl as it is.
    std::vector<int> factors;
    std::string slUpdate;  // the kind's quantity statement, after the table name
};

// A bill-of-materials line of the data set, as the plan screen reads it.
struct SourceLine {
    std::string ddh, dylx, clmc, mc, bw, ys, cm;
    double sl, mssl;
    int id;
};

// Works out the expected rows of each kind in C++ from the source lines and cell quantities, then
// has the SQL produce the same plan. The result is compared after generating, after saving and
// after reloading.
TEST_P(ScratchStatementTest, PlansGeneratedForEachKind) {
    const std::string jhscs = scratch("jhscs");
    const std::string bomsdr = scratch("bomsdr");
    const std::string grid =
        "SELECT mc as 名称,bw as 部位,ys as 颜色,cm as 尺码,dh as 单耗,ddsl as 订单数量,sl as 数量 "
        "FROM " +
        jhscs;
    // Ends without a where clause because the order differs per case; the loop appends it. The
    // line's id is stored as bomsid, which links a plan row to its source line.
    const std::string fill = lines(
        {" insert into " + bomsdr +
             "(ddh,dylx,clbm,clmc,clgg,mltz,sfyt,mf,kz,sl,mc,dyms,msmc,mssl,bw,ys,cm,bomsid)  "
             "SELECT dbo.boms.ddh, dbo.boms.dylx, dbo.boms.clbm, dbo.clda.clmc, dbo.clda.clgg, "
             "dbo.boms.mltz, dbo.boms.sfyt, dbo.boms.mf, dbo.boms.kz, dbo.boms.sl, dbo.boms.mc, "
             "dbo.clda.dyms, dbo.boms.msmc, dbo.boms.mssl, dbo.boms.bw, dbo.boms.ys, dbo.boms.cm, "
             "dbo.boms.id ",
         " FROM dbo.clda INNER JOIN ", " dbo.boms ON dbo.clda.clbm = dbo.boms.clbm "});
    // Matches ys with the cell's row title and cm with its column title. A plan row without such a
    // cell keeps a null ddsl.
    const std::string orderCells =
        "update " + jhscs + " set " + jhscs + ".ddsl = xsdds.sl from xsdds where " + jhscs +
        ".ddh = xsdds.djh and " + jhscs + ".ys = xsdds.hbt and " + jhscs + ".cm = xsdds.lbt";
    const std::vector<PlanKindCase> kinds = {
        {"面料",
         kOrder1,
         "经销面料",
         false,
         false,
         {105, 103, 102},
         " set sl=dh*ddsl*(5+100)/100*(3+100)/100*(2+100)/100 "},
        {"染色",
         kOrder1,
         "外协面料",
         true,
         false,
         {105, 103},
         " set sl=dh*ddsl*(5+100)/100*(3+100)/100 "},
        {"织造",
         kOrder1,
         "外协面料",
         true,
         false,
         {105, 103, 102},
         " set sl=dh*ddsl*(5+100)/100*(3+100)/100*(2+100)/100 "},
        {"棉纱",
         kOrder1,
         "外协面料",
         false,
         true,
         {105, 103, 102},
         " set sl=dh*ddsl*(5+100)/100*(3+100)/100*(2+100)/100 "},
        {"辅料", kOrder1, "辅料", true, false, {}, " set sl=dh*ddsl"},
        {"辅料", kOrder2, "辅料", true, false, {}, " set sl=dh*ddsl"},
    };
    // The data set's lines (X999 has no material and is left out) and cells.
    const std::vector<SourceLine> source = {
        {kOrder1, "经销面料", "汗布", "平纹  有效门幅180 克重200G/M2", "大身", "S,M,XL[2]",
         "\"Navy Blue\",O'Neil", 1.2, 0, 1},
        {kOrder1, "外协面料", "罗纹布", "罗纹 精梳棉纱 有效门幅160 克重220G/M2", "领口", "S,M",
         "\"Navy Blue\"", 0.8, 0.576, 2},
        {kOrder1, "外协面料", "罗纹布", "罗纹 氨纶丝 有效门幅160 克重220G/M2", "领口", "S,M",
         "\"Navy Blue\"", 0.8, 0.352, 3},
        {kOrder1, "辅料", "纽扣", "   ", "门襟", "O'Neil", "M,XL[2]", 6, 0, 4},
        {kOrder2, "辅料", "纽扣", "   ", "门襟", "M", "红色", 2, 0, 1},
    };
    // The key is order, ys and cm, the same match as in the update. The cell holding 0 differs
    // from a missing one: it gives a quantity of 0, while a missing cell leaves the field empty.
    const std::map<std::string, double> cellQty = {
        {kOrder1 + "|S|Navy Blue", 100},    {kOrder1 + "|S|O'Neil", 120},
        {kOrder1 + "|M|Navy Blue", 200},    {kOrder1 + "|M|O'Neil", 0},
        {kOrder1 + "|XL[2]|Navy Blue", 50}, {kOrder1 + "|XL[2]|O'Neil", 30},
        {kOrder2 + "|M|红色", 80}};

    for (const PlanKindCase& k : kinds) {
        const std::string what = k.kind + " plan of " + k.order;
        SCOPED_TRACE(what);
        // The grid's rows this kind must give, in the order the lines are made.
        Rows expected, saved;
        // Row order is compared only when a single source line was taken. The lines are read
        // without an order by, so with two of them their sequence is not guaranteed.
        bool oneSourceLine = true;
        int taken = 0;
        for (const SourceLine& s : source) {
            if (s.ddh != k.order || s.dylx != k.lineClass) continue;
            ++taken;
            for (const std::string& ys : splitList(s.ys))
                for (const std::string& cm : splitList(s.cm)) {
                    const std::string name = k.nameFromMaterial ? s.clmc : s.mc;
                    const double dh = k.yarnConsumption ? s.mssl : s.sl;
                    auto it = cellQty.find(k.order + "|" + ys + "|" + cm);
                    std::string ddsl, sl;
                    if (it != cellQty.end()) {
                        ddsl = num(it->second);
                        double v = dh * it->second;
                        // Follows the statement from left to right. For dh 1.2 and 100 pieces:
                        // 120, then 126, then 129.78, then 132.3756.
                        for (int f : k.factors) v = v * f / 100;
                        sl = num(v);
                    }
                    // Both lists hold the same values, but the saved rows begin with the order
                    // number because the view they are compared with is read with that column
                    // first.
                    expected.push_back(row({name, s.bw, ys, cm, num(dh), ddsl, sl}));
                    saved.push_back(row({k.order, name, s.bw, ys, cm, num(dh), ddsl, sl}));
                }
        }
        oneSourceLine = taken == 1;
        try {
            // Declared inside the loop's try block, so each kind runs in a transaction of its own
            // that also spans the drop and create batches.
            db::Transaction tx(conn());
            // plan generation: show recreates the plan table
            exec(dropBatch("jhscs"));
            exec(jhscsCreateBatch());
            // plan generation: the order's allowances, then the source lines
            for (const char* a : {"fc", "rs", "zs"}) {
                std::string v =
                    value("select " + std::string(a) + " from xsdd where djh = " + lit(k.order));
                // The allowances are told apart by the first letter of the column name. The first
                // order has 5, 3 and 2, the very numbers written into its quantity statements; the
                // second has none.
                EXPECT_EQ(v, k.order == kOrder1 ? (a[0] == 'f'   ? "5"
                                                   : a[0] == 'r' ? "3"
                                                                 : "2")
                                                : "")
                    << a;
            }
            exec(dropBatch("bomsdr"));
            exec(bomsdrCreateBatch());
            // The statement is extended on a new line so that the where clause stays separate from
            // the join condition before it.
            exec(fill + "\n WHERE boms.ddh= " + lit(k.order));
            db::Query bomLines(conn());
            setLines(bomLines, "select * from " + bomsdr + " where dylx=" + lit(k.lineClass));
            bomLines.open();
            db::Query plan(conn());
            setLines(plan, "select * from " + jhscs);
            plan.open();
            // Makes one plan row per source line, ys item and cm item, nested like the loops that
            // built the expected rows. The fabric line with three ys and two cm items gives six.
            for (bomLines.first(); !bomLines.eof(); bomLines.next())
                for (const std::string& ys : splitList(bomLines.field("ys").asString()))
                    for (const std::string& cm : splitList(bomLines.field("cm").asString())) {
                        plan.append();
                        plan.setField("ddh", k.order);
                        plan.setField("jhlx", k.kind);
                        plan.setField("mc",
                                      bomLines.field(k.nameFromMaterial ? "clmc" : "mc").value());
                        plan.setField("bw", bomLines.field("bw").value());
                        plan.setField("ys", ys);
                        plan.setField("cm", cm);
                        plan.setField("dh",
                                      bomLines.field(k.yarnConsumption ? "mssl" : "sl").asDouble());
                        plan.setField("bomsid", bomLines.field("bomsid").value());
                        plan.post();
                    }
            // The order quantities have to be filled in before the next statement, which
            // multiplies by ddsl. Where no cell matched, the null carries through and sl stays
            // null too.
            exec(orderCells);
            exec("update " + jhscs + k.slUpdate);
            expectRead(what, grid,
                       {.rows = expected,
                        .ordered = oneSourceLine,
                        .header = "名称\t部位\t颜色\t尺码\t单耗\t订单数量\t数量"});

            // plan generation: "保存"
            exec("delete from jhb where ddh=" + lit(k.order) + " and jhlx=" + lit(k.kind));
            exec("delete from jhbs where ddh=" + lit(k.order) + " and jhlx=" + lit(k.kind));
            db::Query header(conn());
            setLines(header, "select * from jhb where ddh=" + lit(k.order));
            header.open();
            header.append();
            header.setField("ddh", k.order);
            header.setField("jhlx", k.kind);
            header.post();
            // No where clause is needed: the scratch table was created anew for this case and
            // holds only its rows.
            exec(
                "insert into jhbs([ddh],[jhlx],[bomsid],[mc],[bw],[cm],[ys],[dh],[sl],[ddsl])  "
                "select [ddh],[jhlx],[bomsid],[mc],[bw],[cm],[ys],[dh],[sl],[ddsl] from " +
                jhscs);
            // Searches the way a user would, with the order number as a pattern on two columns,
            // and the kind narrows the hits to the plan just saved.
            expectRead(
                what + ", saved",
                "select * from V_jhsel where 类型=" + lit(k.kind) + " and (订单号 like " +
                    lit("%" + k.order + "%") + " or 名称 like " + lit("%" + k.order + "%") + ")",
                {.rows = saved,
                 .pick = {"订单号", "名称", "部位", "颜色", "尺码", "单耗", "订单数量", "数量"}});
            // The header row was stored without a line count, so the view has to supply it; it
            // must equal the number of rows generated.
            expectRead(
                what + ", header",
                "select * from V_jhb where 订单号=" + lit(k.order) + " and 类型=" + lit(k.kind),
                {.rows = {row({k.kind, k.order, std::to_string(expected.size())})},
                 .pick = {"类型", "订单号", "行数"}});

            // plan generation in modify mode: the saved lines come back into the plan table
            exec(dropBatch("jhscs"));
            exec(jhscsCreateBatch());
            exec(lines({" insert into " + jhscs +
                            "(ddh,jhlx,mc,bw,ys,cm,dh,sl,bomsid,ddsl)  SELECT "
                            "ddh,jhlx,mc,bw,ys,cm,dh,sl,bomsid,ddsl ",
                        " FROM jhbs", " WHERE ddh= " + lit(k.order) + " and jhlx=" + lit(k.kind)}));
            expectRead(what + ", reloaded", grid, {.rows = expected});
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

// Starts from plan lines that are already stored and changes one quantity through the aliased
// grid, without generating a plan first.
TEST_P(ScratchStatementTest, PlanQuantityChangedInTheGrid) {
    const std::string jhscs = scratch("jhscs");
    const std::string grid =
        "SELECT mc as 名称,bw as 部位,ys as 颜色,cm as 尺码,dh as 单耗,ddsl as 订单数量,sl as 数量 "
        "FROM " +
        jhscs;
    try {
        exec(dropBatch("jhscs"));
        exec(jhscsCreateBatch());
        exec(lines({" insert into " + jhscs +
                        "(ddh,jhlx,mc,bw,ys,cm,dh,sl,bomsid,ddsl)  SELECT "
                        "ddh,jhlx,mc,bw,ys,cm,dh,sl,bomsid,ddsl ",
                    " FROM jhbs", " WHERE ddh= " + lit(kOrder1) + " and jhlx=" + lit("辅料")}));
        // plan generation: "确认" on the second line
        db::Query q(conn());
        setLines(q, grid);
        q.open();
        // The steps below pick one line and check that the other stays as it was, so exactly two
        // have to be loaded.
        ASSERT_EQ(q.recordCount(), 2);
        q.first();
        while (!q.eof() && q.field("尺码").asString() != "XL[2]") q.next();
        ASSERT_FALSE(q.eof());
        q.edit();
        // The quantity is passed as text, as typed, and must come back as the number 99.5.
        q.setField("数量", "99.5");
        q.post();
        // The order quantity stays empty and the first line still has no quantity, so the edit
        // reached one field of one row.
        expectRead("quantity changed", grid,
                   {.rows = {row({"纽扣", "门襟", "O'Neil", "M", "6", "", ""}),
                             row({"纽扣", "门襟", "O'Neil", "XL[2]", "6", "", "99.5"})}});
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Parameterised tests run only once their suite is instantiated; this single use serves all the
// tests above.
KORVELL_ON_EACH_BACKEND(ScratchStatementTest);

}  // namespace
}  // namespace korvell::test::statements
