#pragma once

// Windows of the outsourced fabric reference: the list with the fabric grid beside the line
// grid, and the line editor.

#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/number_box_window.h"
#include "masterdata/fabric_reference.h"

class QLabel;
class QSplitter;
class QStatusBar;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::masterdata {

// TFwxdzbEditlb: the tool bar over the fabric grid (left) and the line grid (right).
class FabricReferenceListWindow : public framework::ListWindow {
    Q_OBJECT

  public:
    explicit FabricReferenceListWindow(TFwxdzbEditlb& model, QWidget* parent = nullptr);

    framework::DataGrid* fabricGrid() const { return fabrics_; }
    void detach() override;

  private:
    TFwxdzbEditlb* model_;
    framework::DataGrid* fabrics_;
};

// TFwxdzbEdit: 外协面料 and 对应棉纱 (code/name boxes with the material picker), 棉纱公式 and
// 棉纱比例, and a status bar showing the id the dialog was opened with.
class FabricReferenceEditWindow : public framework::EditorDialog {
    Q_OBJECT

  public:
    explicit FabricReferenceEditWindow(TFwxdzbEdit& model, QWidget* parent = nullptr);

    framework::CodeNameEditWindow* fabricBox() const { return fabric_; }
    framework::CodeNameEditWindow* yarnBox() const { return yarn_; }
    framework::NumberBox* coefficientBox() const { return coefficient_; }
    framework::NumberBox* shareBox() const { return share_; }
    QLabel* statusPanel() const { return status_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    void applyFocus();

    TFwxdzbEdit& model_;
    framework::CodeNameEditWindow* fabric_;
    framework::CodeNameEditWindow* yarn_;
    framework::NumberBox* coefficient_;
    framework::NumberBox* share_;
    QLabel* status_;
};

}  // namespace korvell::masterdata
