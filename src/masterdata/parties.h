#pragma once

// The customer and supplier archives. Both are one table of business partners with a code, a
// name, a few free texts and a "stopped" flag, shown by a list, changed in an edit dialog and
// chosen in a picker; they differ only in names, captions, messages and in which table may
// still refer to a partner. So one set of screens serves both, each driven by a PartyConfig.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/form.h"
#include "framework/grid_spec.h"
#include "masterdata/references.h"

namespace korvell::masterdata {

// One text box of the edit dialog, top to bottom.
struct PartyField {
    std::string column;   // column of the archive table, e.g. "khbm"
    std::string caption;  // "客户编码"
    bool wide = false;    // the address gets a wider box
};

// Everything that tells one archive from the other.
struct PartyConfig {
    std::string table;  // "khda"
    std::string view;   // "V_khda"
    // The text boxes of the edit dialog; the code comes first, the name second.
    std::vector<PartyField> fields;
    std::string stoppedColumn;   // "sfty"
    std::string stoppedCaption;  // "是否停用"
    // The view's columns for the code and the name.
    std::string viewCode;  // "客户编码"
    std::string viewName;  // "客户名称"
    // What keeps a partner from being deleted: rows of these tables naming its code.
    std::vector<Reference> references;  // {"xsdd", "kh"}

    // Screen classes and window titles.
    std::string listClass, listTitle;
    std::string editClass, editTitle;
    std::string pickerClass, pickerTitle;

    // Messages that name the kind of partner.
    std::string selectToDelete;  // 删除 without a row
    std::string inUse;           // 删除 refused by the guard
    std::string confirmDelete;   // the delete question
    std::string codeRequired;
    std::string nameRequired;
    std::string codeExists;

    const PartyField& code() const { return fields.at(0); }
    const PartyField& name() const { return fields.at(1); }
    // The edit dialog's page: a text box per field (named by its column), then the check box.
    framework::Form editForm() const;
};

const PartyConfig& CustomerParty();
const PartyConfig& SupplierParty();

// The list of an archive: every column of the view, id hidden; 增加, 修改 and 删除 open the
// edit dialog or delete the focused partner unless something still refers to it.
class PartyList : public framework::TFBaseEditlb {
  public:
    PartyList(framework::AppContext& ctx, const PartyConfig& config);

    const PartyConfig& config() const { return config_; }
    std::string screenClass() const override { return config_.listClass; }
    std::string caption() const override { return config_.listTitle; }

    void FormShow() override;
    void AddClick() override;
    void ModifyClick() override;
    void DeleteClick() override;

  protected:
    // The registered edit dialog of the archive, or the plain one.
    std::unique_ptr<framework::ScreenModel> NewEditor() override;

  private:
    const PartyConfig& config_;
};

// The edit dialog: adds partners one after another while EditMode is "新增", or changes the
// one whose code PickResult holds while it is "修改" (the code then stays as it is).
class PartyEdit : public framework::TFBaseEdit {
  public:
    PartyEdit(framework::AppContext& ctx, const PartyConfig& config);

    const PartyConfig& config() const { return config_; }
    std::string screenClass() const override { return config_.editClass; }
    std::string caption() const override { return config_.editTitle; }

    // The text boxes, in the order of config().fields; stored exactly as typed.
    std::vector<std::string> texts;
    bool stopped = false;     // 是否停用
    bool codeEnabled = true;  // the code box; greyed while disabled
    // The column of the box the window gives the focus to after a handler.
    std::string focusedControl;

    // The box of that column; std::out_of_range for a column the dialog lacks.
    std::string& text(std::string_view column);
    const std::string& text(std::string_view column) const;

    void FormShow() override;
    void BtnSaveClick() override;

  private:
    void clearForNext();
    void refuse(const std::string& message, const std::string& focusColumn);

    const PartyConfig& config_;
};

// The picker: the partners whose code or name contains PickResult ("%" and "_" typed there act
// as wildcards). A double click hands the row's code back in PickResult.
class PartyPicker : public framework::TFBaseSel {
  public:
    PartyPicker(framework::AppContext& ctx, const PartyConfig& config);

    const PartyConfig& config() const { return config_; }
    std::string screenClass() const override { return config_.pickerClass; }
    std::string caption() const override { return config_.pickerTitle; }

    // The grid's rows and columns (every column of the result, id included).
    db::Query& gridQuery();
    framework::GridSpec grid;

    // The search text the rows were chosen by (PickResult holds the choice afterwards).
    std::string SearchText;

    void FormShow() override;
    // A double click on the grid's current row.
    void cxGrid1DBTableView1DblClick();
    // 打印: the grid under "客户选择" / "供应商选择", the search text on the 条件 line.
    framework::PrintDocument GridPrintDocument() override;

  private:
    const PartyConfig& config_;
    std::unique_ptr<db::Query> query_;
};

// The customer archive.
class TFkhEditlb : public PartyList {  // customer list
  public:
    explicit TFkhEditlb(framework::AppContext& ctx) : PartyList(ctx, CustomerParty()) {}
};
class TFkhEdit : public PartyEdit {  // customer edit dialog
  public:
    explicit TFkhEdit(framework::AppContext& ctx) : PartyEdit(ctx, CustomerParty()) {}
};
class TFkhdasel : public PartyPicker {  // customer picker
  public:
    explicit TFkhdasel(framework::AppContext& ctx) : PartyPicker(ctx, CustomerParty()) {}
};

// The supplier archive.
class TFgysEditlb : public PartyList {  // supplier list
  public:
    explicit TFgysEditlb(framework::AppContext& ctx) : PartyList(ctx, SupplierParty()) {}
};
class TFgysEdit : public PartyEdit {  // supplier edit dialog
  public:
    explicit TFgysEdit(framework::AppContext& ctx) : PartyEdit(ctx, SupplierParty()) {}
};
class TFgysdasel : public PartyPicker {  // supplier picker
  public:
    explicit TFgysdasel(framework::AppContext& ctx) : PartyPicker(ctx, SupplierParty()) {}
};

}  // namespace korvell::masterdata
