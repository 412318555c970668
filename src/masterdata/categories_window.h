#pragma once

// The window of the material category dialog: tool bar, tree on the left, the fields of one
// category on the page "基本信息" on the right.

#include "framework/widgets/base_windows_window.h"
#include "masterdata/categories.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvell::framework {
class CategoryTreeWindow;
}

namespace korvell::masterdata {

// TFchfledit.
class CategoryWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit CategoryWindow(TFchfledit& model, QWidget* parent = nullptr);

    framework::ToolButtonBar* toolBar() const { return toolBar_; }
    framework::CategoryTreeWindow* tree() const { return tree_; }
    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QComboBox* typeBox() const { return type_; }
    QPushButton* saveButton() const { return save_; }

    // Esc and the close box close the dialog, as 退出 does.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFchfledit& model_;
    framework::ToolButtonBar* toolBar_;
    framework::CategoryTreeWindow* tree_;
    QTabWidget* tabs_;
    QLineEdit* code_;
    QLineEdit* name_;
    QComboBox* type_;
    QPushButton* save_;
};

}  // namespace korvell::masterdata
