#include "framework/widgets/record_dialog_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <algorithm>
#include <limits>

#include "framework/grid_spec.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

namespace {

using framework::qs;

// The date a cleared date box stands on; it shows as an empty box.
const QDate kNoDate(1900, 1, 1);

void setItems(QComboBox* box, const std::vector<std::string>& items, int index) {
    QStringList wanted;
    for (const std::string& item : items) wanted << qs(item);
    QStringList current;
    for (int i = 0; i < box->count(); ++i) current << box->itemText(i);
    if (current != wanted) {
        box->clear();
        box->addItems(wanted);
    }
    box->setCurrentIndex(index);
}

}  // namespace

// ---- whole numbers ----

WholeNumberBox::WholeNumberBox(QWidget* parent) : QSpinBox(parent) {
    setRange(-999999999, 999999999);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString WholeNumberBox::textFromValue(int value) const {
    return qs(framework::FormatNumber(value, RecordDialog::kQuantityFormat));
}

int WholeNumberBox::valueFromText(const QString& text) const {
    QString t = text.trimmed();
    bool negative = t.startsWith(QLatin1Char('(')) || t.startsWith(QLatin1Char('-'));
    t.remove(QRegularExpression(QStringLiteral("[()\\-]")));
    t = t.section(QLatin1Char('.'), 0, 0);
    const int v = t.toInt();
    return negative ? -v : v;
}

QValidator::State WholeNumberBox::validate(QString& input, int&) const {
    static const QRegularExpression whole(
        QStringLiteral("^\\s*(\\(\\d*(\\.0*)?\\)?|-?\\d*(\\.0*)?)\\s*$"));
    if (!whole.match(input).hasMatch()) return QValidator::Invalid;
    QString digits = input;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty()) return QValidator::Intermediate;
    if (input.trimmed().startsWith(QLatin1Char('(')) && !input.trimmed().endsWith(QLatin1Char(')')))
        return QValidator::Intermediate;
    bool ok = false;
    const qlonglong v = valueFromText(input);
    ok = v >= minimum() && v <= maximum();
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

// ---- dates ----

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
}

QDate DateBox::shownDate() const {
    // What the box shows is the date: while keys have emptied it, the editor still holds its
    // last date underneath.
    const QDate d = QDate::fromString(text().trimmed(), displayFormat());
    return d == kNoDate ? QDate() : d;
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // The editor would take a text it cannot read as its previous date; an empty one is the
    // date that shows as nothing.
    if (text().trimmed().isEmpty()) setDate(minimumDate());
    QDateEdit::focusOutEvent(event);
}

// ---- dialog ----

RecordDialogWindow::RecordDialogWindow(RecordDialog& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    tabs()->setTabText(0, QStringLiteral("记录"));
    QWidget* p = page();
    framework::FormLayout form(p);
    // A dialog lists up to a dozen rows: they stand closer than an editor's.
    form.grid()->setVerticalSpacing(fontMetrics().height() / 3);
    const FormRow* current = nullptr;
    auto addRow = [&](const QString& caption, QWidget* box, QWidget* focusTarget) {
        // Texts and names get a wide box, dates and quantities a short one, unless the row
        // says otherwise.
        framework::FormWidth width = current->width;
        if (width == framework::FormWidth::Normal)
            width = current->kind == FieldKind::Date || current->kind == FieldKind::Quantity
                        ? framework::FormWidth::Short
                        : framework::FormWidth::Wide;
        form.place(caption, box, focusTarget, width, current->span);
    };
    auto callHandler = [this](const std::function<void()>& handler) { call(handler); };

    for (const FormRow& row : model.rows) {
        current = &row;
        const QString caption = qs(row.caption);
        switch (row.kind) {
            case FieldKind::Text: {
                auto* edit = new QLineEdit(p);
                edit->setReadOnly(true);
                edit->setAccessibleName(caption);
                texts_.push_back({caption, edit});
                addRow(caption, edit, edit);
                break;
            }
            case FieldKind::Supplier:
                supplier_ = new framework::CodeNameEditWindow(caption, p);
                supplier_->lineEdit()->setObjectName("Supplier");
                supplier_->bind(model.Supplier, model.ctx(), callHandler);
                addRow(caption, supplier_, supplier_->lineEdit());
                break;
            case FieldKind::Stage:
                stage_ = new QComboBox(p);
                stage_->setAccessibleName(caption);
                addRow(caption, stage_, stage_);
                break;
            case FieldKind::Yarn:
                yarn_ = new QComboBox(p);
                yarn_->setAccessibleName(caption);
                addRow(caption, yarn_, yarn_);
                break;
            case FieldKind::Date:
                date_ = new DateBox(p);
                date_->setAccessibleName(caption);
                addRow(caption, date_, date_);
                break;
            case FieldKind::Quantity:
                quantity_ = new WholeNumberBox(p);
                quantity_->setAccessibleName(caption);
                addRow(caption, quantity_, quantity_);
                break;
            case FieldKind::Entry: {
                auto* edit = new QLineEdit(p);
                edit->setAccessibleName(caption);
                entries_.push_back({caption, edit});
                addRow(caption, edit, edit);
                break;
            }
            case FieldKind::Price:
                price_ = new QLineEdit(p);
                price_->setObjectName("Price");
                price_->setAccessibleName(caption);
                price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                price_->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("^\\s*\\d{0,10}(\\.\\d{0,4})?\\s*$")),
                    price_));
                addRow(caption, price_, price_);
                break;
        }
    }
    form.finish();
    showModel();
    // The first box the person can change takes the focus.
    for (QWidget* w : {static_cast<QWidget*>(stage_), static_cast<QWidget*>(yarn_),
                       supplier_ ? static_cast<QWidget*>(supplier_->lineEdit()) : nullptr,
                       static_cast<QWidget*>(quantity_)})
        if (w && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

QLineEdit* RecordDialogWindow::textBox(const QString& caption) const {
    for (const auto& [c, edit] : texts_)
        if (c == caption) return edit;
    for (const auto& [c, edit] : entries_)
        if (c == caption) return edit;
    return nullptr;
}

void RecordDialogWindow::collectFields() {
    if (supplier_) supplier_->collect();
    if (stage_) model_.StageIndex = stage_->currentIndex();
    if (yarn_) model_.YarnIndex = yarn_->currentIndex();
    if (date_) {
        const QDate d = date_->shownDate();
        model_.Date = d.isValid() ? db::DateTime{d.year(), d.month(), d.day()} : db::DateTime{};
    }
    for (auto& [caption, edit] : entries_)
        model_.box(caption.toStdString()) = edit->text().toStdString();
    if (price_) model_.PriceText = price_->text().trimmed().toStdString();
    if (quantity_) {
        // A number still being typed counts as the person sees it.
        quantity_->interpretText();
        model_.Quantity = quantity_->value();
    }
}

void RecordDialogWindow::showModel() {
    for (auto& [caption, edit] : texts_) edit->setText(qs(model_.box(caption.toStdString())));
    for (auto& [caption, edit] : entries_)
        if (edit->text() != qs(model_.box(caption.toStdString())))
            edit->setText(qs(model_.box(caption.toStdString())));
    if (price_ && price_->text().trimmed() != qs(model_.PriceText))
        price_->setText(qs(model_.PriceText));
    if (supplier_) supplier_->showModel();
    if (stage_) {
        setItems(stage_, model_.StageItems, model_.StageIndex);
        stage_->setEnabled(model_.StageEnabled);
    }
    if (yarn_) setItems(yarn_, model_.YarnItems, model_.YarnIndex);
    if (date_) {
        const db::DateTime& d = model_.Date;
        date_->setDate(d.valid() ? QDate(d.year, d.month, d.day) : kNoDate);
    }
    if (quantity_ && quantity_->value() != model_.Quantity)
        quantity_->setValue(static_cast<int>(model_.Quantity));
}

}  // namespace korvell::framework
