#pragma once

// The order entry window: the document screen's tool bar and header, the order's fields, the
// quantity matrix with its footer sums, and the status bar with the matrix axes.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "framework/widgets/base_windows_window.h"
#include "orders/order_entry.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvell::framework {
class CodeNameEditWindow;
class DataGrid;
}  // namespace korvell::framework

namespace korvell::orders {

// A pick-only drop-down list that tells its owner before it opens (the owner refills it then).
class DropDownList : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToDropDown;
    void showPopup() override;
};

// A numeric box showing "0.00;(0.00)": two decimals, a negative value in brackets.
class NumericEdit : public QDoubleSpinBox {
    Q_OBJECT

  public:
    explicit NumericEdit(QWidget* parent = nullptr);
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

// A numeric box that may be empty (单价, 金额): numbers typed plain or bracketed, shown as
// "0.00;(0.00)" once the box is left; empty text is no value.
class OptionalNumberEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit OptionalNumberEdit(QWidget* parent = nullptr);
    std::optional<double> value() const;
    void setValue(const std::optional<double>& v);
};

// TFddlr's window.
class OrderEntryWindow : public framework::DocumentWindow {
    Q_OBJECT

  public:
    explicit OrderEntryWindow(TFddlr& model, QWidget* parent = nullptr);

    TFddlr* entryModel() const { return entry_; }
    framework::DataGrid* grid() const { return grid_; }
    QLabel* statusLabel() const { return status_; }
    QLineEdit* sampleStyleBox() const { return sampleStyle_; }
    framework::CodeNameEditWindow* customerBox() const { return customer_; }
    QLineEdit* bulkStyleBox() const { return bulkStyle_; }
    QLineEdit* productNameBox() const { return productName_; }
    QCheckBox* inspectBox() const { return inspect_; }
    DropDownList* reviewerBox() const { return reviewer_; }
    QLineEdit* technicianBox() const { return technician_; }
    QPushButton* expandButton() const { return expand_; }
    QPushButton* ratioButton() const { return ratio_; }
    QLineEdit* searchBox() const { return search_; }
    QToolButton* searchButton() const { return searchButton_; }
    QLabel* pane(int i) const { return panes_[i]; }
    // The footer sums as a screen reader reads them ("红 10.00；...").
    QString footerSummary() const;

    void detach() override;

  protected:
    void collectFields() override;
    void showModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* control(const std::string& name) const;
    void cellCommitted(int row);
    void paste();
    void updateFooterSummary();
    void fitMatrixColumns();

    TFddlr* entry_;
    QLabel* status_;
    QLineEdit* sampleStyle_;
    framework::CodeNameEditWindow* customer_;
    QLineEdit* bulkStyle_;
    QLineEdit* productName_;
    QCheckBox* inspect_;
    DropDownList* reviewer_;
    QLineEdit* technician_;
    QPushButton* expand_;
    QPushButton* ratio_;
    NumericEdit* quantity_;
    OptionalNumberEdit* price_;
    OptionalNumberEdit* amount_;
    QLineEdit* search_;
    QToolButton* searchButton_;
    framework::DataGrid* grid_;
    QWidget* footer_ = nullptr;
    QLabel* panes_[3];
    int shownLayout_ = -1;
};

}  // namespace korvell::orders
