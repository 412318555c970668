#include "framework/widgets/form_layout_window.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

#include "framework/widgets/code_name_edit_window.h"

namespace korvell::framework {

namespace {

// Grid columns per form column: the caption and the box.
constexpr int kCellsPerColumn = 2;

}  // namespace

FormLayout::FormLayout(QWidget* page, int columns)
    : page_(page), grid_(new QGridLayout(page)), columns_(columns < 1 ? 1 : columns) {
    const QFontMetrics fm = page->fontMetrics();
    const int em = fm.height();
    grid_->setContentsMargins(em * 2, em, em, em);
    grid_->setHorizontalSpacing(em / 2 + 2);
    grid_->setVerticalSpacing(em / 2);
}

int FormLayout::boxWidth(FormWidth width) const {
    // Widths in the font's own measure: a CJK character is about one em wide.
    const int em = page_->fontMetrics().horizontalAdvance(QChar(0x4E2D));
    switch (width) {
        case FormWidth::Short:
            return em * 10;
        case FormWidth::Normal:
            return em * 17;
        case FormWidth::Wide:
            return em * 34;
        case FormWidth::Full:
        case FormWidth::Own:
            break;
    }
    return 0;
}

QWidget* FormLayout::add(const FormField& field) {
    const QString caption = qs(field.caption);
    QWidget* box = nullptr;
    QWidget* focus = nullptr;
    switch (field.kind) {
        case FormKind::Text:
        case FormKind::ReadOnly:
        case FormKind::Password: {
            auto* edit = new QLineEdit(page_);
            if (field.kind == FormKind::ReadOnly) {
                edit->setReadOnly(true);
                edit->setText(qs(field.text));
            }
            if (field.kind == FormKind::Password) edit->setEchoMode(QLineEdit::Password);
            box = edit;
            break;
        }
        case FormKind::Choice: {
            auto* combo = new QComboBox(page_);
            combo->setEditable(false);
            box = combo;
            break;
        }
        case FormKind::Check: {
            auto* check = new QCheckBox(caption, page_);
            check->setAccessibleName(caption);
            check->setObjectName(qs(field.name));
            // The check box carries its caption itself: no label before it.
            place(QString(), check, check, FormWidth::Own, field.span);
            return check;
        }
        case FormKind::Date: {
            auto* date = new QDateEdit(page_);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            box = date;
            break;
        }
        case FormKind::CodeName: {
            auto* codeName = new CodeNameEditWindow(caption, page_);
            box = codeName;
            focus = codeName->lineEdit();
            break;
        }
        case FormKind::Custom:
            return nullptr;
    }
    (focus ? focus : box)->setObjectName(qs(field.name));
    place(caption, box, focus, field.width, field.span);
    return box;
}

void FormLayout::place(const QString& caption, QWidget* box, QWidget* focus, FormWidth width,
                       int span) {
    if (!focus) focus = box;
    // A field wider than what is left of the row starts the next one; span 0 takes the rest.
    if (span > columns_) span = columns_;
    if (span > 0 && column_ + span > columns_) newRow();
    if (span <= 0) span = columns_ - column_;
    const int cell = column_ * kCellsPerColumn;
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, page_);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(focus);
        grid_->addWidget(label, row_, cell);
        if (focus->accessibleName().isEmpty()) focus->setAccessibleName(caption);
    }
    if (width == FormWidth::Full) {
        if (!caption.isEmpty()) fullBoxes_ = true;
        grid_->addWidget(box, row_, cell + 1, 1, span * kCellsPerColumn - 1);
    } else {
        if (width != FormWidth::Own) box->setFixedWidth(boxWidth(width));
        grid_->addWidget(box, row_, cell + 1, 1, span * kCellsPerColumn - 1, Qt::AlignLeft);
    }
    if (focus->focusPolicy() & Qt::TabFocus) chain_.push_back(focus);
    rowUsed_ = true;
    column_ += span;
    if (column_ >= columns_) newRow();
}

void FormLayout::addBlock(QWidget* block, bool stretch) {
    if (column_ > 0) newRow();
    grid_->addWidget(block, row_, 0, 1, columns_ * kCellsPerColumn + 1);
    rowUsed_ = true;
    if (stretch) {
        grid_->setRowStretch(row_, 1);
        stretchRow_ = true;
    }
    newRow();
}

void FormLayout::newRow() {
    // An empty row stays the current one: nothing to end.
    if (!rowUsed_) return;
    ++row_;
    column_ = 0;
    rowUsed_ = false;
}

void FormLayout::finish() {
    for (std::size_t i = 1; i < chain_.size(); ++i) QWidget::setTabOrder(chain_[i - 1], chain_[i]);
    // The fields keep their sizes at the top left; what the page has more goes below and right.
    // A box that takes the room of its row grows with the page instead.
    if (!stretchRow_) grid_->setRowStretch(row_ + 1, 1);
    if (fullBoxes_)
        for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c * kCellsPerColumn + 1, 1);
    else
        grid_->setColumnStretch(columns_ * kCellsPerColumn, 1);
}

QHBoxLayout* ButtonRow(QWidget* window, std::initializer_list<QWidget*> buttons) {
    const int em = window->fontMetrics().height();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(em, em * 2 / 3, em * 2, em * 2 / 3);
    row->setSpacing(em * 2);
    row->addStretch(1);
    for (QWidget* b : buttons) row->addWidget(b);
    return row;
}

QVBoxLayout* ButtonColumn(std::initializer_list<QWidget*> buttons) {
    auto* column = new QVBoxLayout;
    column->addStretch(1);
    for (QWidget* b : buttons) {
        NarrowButton(b);
        column->addWidget(b);
    }
    column->addStretch(1);
    return column;
}

void NarrowButton(QWidget* button) {
    const QFontMetrics fm = button->fontMetrics();
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(button)) text = b->text().remove('&');
    button->setFixedWidth(fm.horizontalAdvance(text) + fm.height() * 3 / 2);
}

void FixToContent(QWidget* window, QSize least) {
    QSize size = window->sizeHint().expandedTo(least);
    if (window->layout()) size = size.expandedTo(window->layout()->minimumSize());
    window->setFixedSize(size);
}

}  // namespace korvell::framework
