#pragma once

// Windows of the material archive: the list with the category tree beside the grid, the edit
// dialog with its type pages, and the picker.

#include <QComboBox>
#include <functional>

#include "framework/widgets/base_windows_window.h"
#include "masterdata/materials.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvell::framework {
class CategoryTreeWindow;
class CodeNameEditWindow;
class DataGrid;
}  // namespace korvell::framework

namespace korvell::masterdata {

// A drop-down list that tells its owner before it opens (the owner refills its items then).
class DropDownList : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToDropDown;
    void showPopup() override;
};

// TFcldaEditlb: the list window with the category tree to the left of the grid.
class MaterialListWindow : public framework::ListWindow {
    Q_OBJECT

  public:
    explicit MaterialListWindow(TFcldaEditlb& model, QWidget* parent = nullptr);

    framework::CategoryTreeWindow* tree() const { return tree_; }
    void detach() override;

  protected:
    void showModel() override;

  private:
    TFcldaEditlb* model_;
    framework::CategoryTreeWindow* tree_;
};

// TFcldaEdit.
class MaterialEditWindow : public framework::EditorDialog {
    Q_OBJECT

  public:
    explicit MaterialEditWindow(TFcldaEdit& model, QWidget* parent = nullptr);

    // The box of a column ("clbm", "clmc", "dw", "clgg", "dylx", "msgs"), or null.
    QLineEdit* box(const std::string& column) const;
    DropDownList* categoryList() const { return category_; }
    QCheckBox* stripedBox() const { return sfct_; }
    framework::CodeNameEditWindow* yarnEdit() const { return dyms_; }
    QTabWidget* pages() const { return pages_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFcldaEdit& model_;
    QLineEdit* clbm_;
    QLineEdit* clmc_;
    QLineEdit* dw_;
    QLineEdit* clgg_;
    DropDownList* category_;
    QLineEdit* dylx_;
    QTabWidget* pages_;
    QCheckBox* sfct_;
    framework::CodeNameEditWindow* dyms_;
    QLineEdit* msgs_;
};

// TFcldasel: 关键字 and 过滤 along the top, the tree on the left, the grid on the right.
class MaterialPickerWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit MaterialPickerWindow(TFcldasel& model, QWidget* parent = nullptr);

    QLineEdit* keywordEdit() const { return keyword_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* printButton() const { return print_; }
    framework::CategoryTreeWindow* tree() const { return tree_; }
    framework::DataGrid* grid() const { return grid_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFcldasel& model_;
    QLineEdit* keyword_;
    QPushButton* filter_;
    QPushButton* print_;
    framework::CategoryTreeWindow* tree_;
    framework::DataGrid* grid_;
};

}  // namespace korvell::masterdata
