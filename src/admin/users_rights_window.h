#pragma once

#include <QComboBox>
#include <functional>

#include "admin/users_rights.h"
#include "framework/widgets/base_windows_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::admin {

// A pick-only drop-down list that tells its owner before its list opens, so that the list can
// be filled afresh each time.
class DropDownBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToShowPopup;
    void showPopup() override;
};

// TFqxsz's window: a child window with the pages "增加操作员" (operators) and "权限设置"
// (one operator's rights).
class UsersRightsWindow : public framework::ChildWindow {
    Q_OBJECT

  public:
    explicit UsersRightsWindow(TFqxsz& model, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    // Page "增加操作员".
    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* clearPasswordButton() const { return clearPassword_; }
    framework::DataGrid* operatorGrid() const { return operators_; }
    // Page "权限设置".
    DropDownBox* operatorBox() const { return box_; }
    QPushButton* initRightsButton() const { return init_; }
    QPushButton* showRightsButton() const { return show_; }
    QCheckBox* selectAllBox() const { return selectAll_; }
    framework::DataGrid* rightsGrid() const { return rights_; }

    void detach() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    QWidget* buildOperatorsPage();
    QWidget* buildRightsPage();
    void fillOperatorBox();

    TFqxsz* screen_;
    QTabWidget* tabs_;
    QLineEdit* code_;
    QLineEdit* name_;
    QPushButton* new_;
    QPushButton* confirm_;
    QPushButton* delete_;
    QPushButton* clearPassword_;
    framework::DataGrid* operators_;
    DropDownBox* box_;
    QPushButton* init_;
    QPushButton* show_;
    QCheckBox* selectAll_;
    framework::DataGrid* rights_;
    // Set before a handler whose statements change what a grid shows.
    bool refreshOperators_ = false;
    bool refreshRights_ = false;
};

}  // namespace korvell::admin
