#pragma once

// The window of every recording dialog (arrival and stage plans, receipts, issues, process
// reports): the rows its model lists, on the page "记录".

#include <QDateEdit>
#include <QSpinBox>
#include <vector>

#include "framework/record_dialog.h"
#include "framework/widgets/base_windows_window.h"

class QComboBox;
class QLineEdit;

namespace korvell::framework {
class CodeNameEditWindow;
}

namespace korvell::framework {

// A box for whole numbers that shows them as "0.00;(0.00)" does and takes them typed either way
// ("12", "12.00", "-3", "(3.00)"); a fraction is not accepted.
class WholeNumberBox : public QSpinBox {
    Q_OBJECT

  public:
    explicit WholeNumberBox(QWidget* parent = nullptr);

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
};

// A date box that can hold no date: it then shows nothing (a blank typed, or the date deleted
// with the keys) and stands on its minimum date, which the dialog reads as an empty date.
class DateBox : public QDateEdit {
    Q_OBJECT

  public:
    explicit DateBox(QWidget* parent = nullptr);
    // The date shown, or an invalid date when the box shows none.
    QDate shownDate() const;

  protected:
    // An emptied box stays empty when the focus leaves, instead of taking its last date back.
    void focusOutEvent(QFocusEvent* event) override;
};

class RecordDialogWindow : public framework::EditorDialog {
    Q_OBJECT

  public:
    explicit RecordDialogWindow(RecordDialog& model, QWidget* parent = nullptr);

    // The text box of that caption (read-only, or one the person types into), or null.
    QLineEdit* textBox(const QString& caption) const;
    framework::CodeNameEditWindow* supplierBox() const { return supplier_; }
    QComboBox* stageBox() const { return stage_; }
    QComboBox* yarnBox() const { return yarn_; }
    DateBox* dateBox() const { return date_; }
    WholeNumberBox* quantityBox() const { return quantity_; }
    QLineEdit* priceBox() const { return price_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    RecordDialog& model_;
    std::vector<std::pair<QString, QLineEdit*>> texts_;
    framework::CodeNameEditWindow* supplier_ = nullptr;
    QComboBox* stage_ = nullptr;
    QComboBox* yarn_ = nullptr;
    DateBox* date_ = nullptr;
    WholeNumberBox* quantity_ = nullptr;
    QLineEdit* price_ = nullptr;
    // The boxes the person types into, by caption.
    std::vector<std::pair<QString, QLineEdit*>> entries_;
};

}  // namespace korvell::framework
