#pragma once

// The window of the bill-of-materials editor: the order and its allowances on top, the lines in
// the middle, the material line being typed below.

#include <QLineEdit>

#include "bom/bom_editor.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/number_box_window.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace korvell::framework {
class CodeNameEditWindow;
class DataGrid;
}  // namespace korvell::framework

namespace korvell::bom {

// A numeric editor that may be left empty: numbers only, shown as "0.00;(0.00)" shows them.
class AllowanceEdit : public QLineEdit {
    Q_OBJECT

  public:
    AllowanceEdit(const QString& caption, QWidget* parent = nullptr);
    std::optional<double> value() const;
    void setValue(const std::optional<double>& v);

  protected:
    // Leaving the editor shows the number in the display format.
    void focusOutEvent(QFocusEvent* event) override;
};

// TFbomlredit's window.
class BomEditorWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit BomEditorWindow(TFbomlredit& model, QWidget* parent = nullptr);

    QLineEdit* orderBox() const { return orderBox_; }
    QToolButton* orderButton() const { return orderButton_; }
    QLabel* routeLabel() const { return route_; }
    QLabel* legend() const { return legend_; }
    AllowanceEdit* allowance(int i) const { return allowances_[i]; }
    framework::DataGrid* grid() const { return grid_; }
    framework::CodeNameEditWindow* materialBox() const { return material_; }
    QLineEdit* widthBox() const { return width_; }
    QLineEdit* weightBox() const { return weight_; }
    QComboBox* featureBox() const { return feature_; }
    QComboBox* tubularBox() const { return tubular_; }
    framework::NumberBox* quantityBox() const { return quantity_; }
    QPushButton* addLineButton() const { return addLine_; }
    QPushButton* removeLineButton() const { return removeLine_; }
    QPushButton* allocateButton() const { return allocate_; }
    QPushButton* saveButton() const { return save_; }

    // Esc and the close box close without saving.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    // A handler after which the lines may read differently.
    void callOnLines(const std::function<void()>& handler);
    void applyFocus();

    TFbomlredit& model_;
    QLineEdit* orderBox_;
    QToolButton* orderButton_;
    QLabel* style_;
    QLabel* product_;
    QLabel* number_;
    QLabel* route_;
    AllowanceEdit* allowances_[5];
    QLabel* legend_;
    QPushButton* save_;
    framework::DataGrid* grid_;
    framework::CodeNameEditWindow* material_;
    QLineEdit* width_;
    QLineEdit* weight_;
    QComboBox* feature_;
    QComboBox* tubular_;
    framework::NumberBox* quantity_;
    QPushButton* addLine_;
    QPushButton* removeLine_;
    QPushButton* allocate_;
};

}  // namespace korvell::bom
