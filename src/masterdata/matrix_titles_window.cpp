/*
 * Lays out the title editor's boxes and carries values between them and the model. collectFields
 * copies the boxes into the model and showModel copies the model back, including which parts are
 * enabled or visible. A change of the tick runs the model's colour switch, and applyFocus then
 * serves the model's focus wishes after a save. Focus works by name: each control's object name is
 * the constant the model stores in focusedControl, so the two must stay equal.
 */
#include "masterdata/matrix_titles_window.h"
#include "framework/qt_text_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

namespace {

constexpr int kLabelWidth = 90;
constexpr int kBoxWidth = 200;
constexpr int kHeight = 23;

// A caption right-aligned before its box; the caption names the box for screen readers.
QLineEdit* addBox(QWidget* parent, const QString& caption, const char* name, int x, int y) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(x, y, kLabelWidth, kHeight);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    // At x = 40 the box runs from 138 to 338, which leaves a gap before the check box at 360; a
    // wider label or box must keep clear of it.
    box->setGeometry(x + kLabelWidth + 8, y, kBoxWidth, kHeight);
    label->setBuddy(box);
    return box;
}

}  // namespace

MatrixTitleEditWindow::MatrixTitleEditWindow(TFewbEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    QWidget* p = page();
    category_ = addBox(p, QStringLiteral("二维表分类"), TFewbEdit::kCategory, 40, 40);
    isColour_ = new QCheckBox(QStringLiteral("是否颜色"), p);
    isColour_->setObjectName(TFewbEdit::kIsColour);
    isColour_->setAccessibleName(QStringLiteral("是否颜色"));
    isColour_->move(360, 40);
    isColour_->resize(isColour_->sizeHint().expandedTo(QSize(90, kHeight)));
    title_ = addBox(p, QStringLiteral("二维表档案"), TFewbEdit::kTitle, 40, 80);

    group_ = new QGroupBox(QStringLiteral("颜色"), p);
    group_->setObjectName("GroupBoxColour");
    group_->setAccessibleName(QStringLiteral("颜色"));
    group_->setGeometry(40, 124, 420, 150);
    // These three are children of the group, so they hide and show with it and their positions
    // count from its corner. The last row ends at 110 + 23 = 133, inside the group's height of
    // 150.
    number_ = addBox(group_, QStringLiteral("色号"), TFewbEdit::kColourNumber, 0, 30);
    english_ = addBox(group_, QStringLiteral("英文"), TFewbEdit::kEnglish, 0, 70);
    japanese_ = addBox(group_, QStringLiteral("日文"), TFewbEdit::kJapanese, 0, 110);

    // Each call puts its second widget right after its first, so the calls have to follow the
    // chain from front to back.
    setTabOrder(category_, isColour_);
    setTabOrder(isColour_, title_);
    setTabOrder(title_, number_);
    setTabOrder(number_, english_);
    setTabOrder(english_, japanese_);

    // The person's change of state runs the switch (a click, the space bar or an accessibility
    // tool's Toggle); showing the model's state does not (its signals are blocked there).
    connect(isColour_, &QCheckBox::toggled, this,
            [this] { call([this] { model_.CheckBoxColourClick(); }); });
    // 保存 puts the focus where the model says, also after a refusal.
    connect(saveButton(), &QPushButton::clicked, this, [this] { applyFocus(); });

    // Called here because the boxes must exist first, and a virtual call from the base constructor
    // would not reach this class's showModel.
    showModel();
    applyFocus();
}

void MatrixTitleEditWindow::collectFields() {
    model_.Category = category_->text().toStdString();
    model_.Title = title_->text().toStdString();
    model_.IsColour = isColour_->isChecked();
    model_.ColourNumber = number_->text().toStdString();
    model_.English = english_->text().toStdString();
    model_.Japanese = japanese_->text().toStdString();
}

void MatrixTitleEditWindow::showModel() {
    setTextKeepingCursor(category_, model_.Category);
    setTextKeepingCursor(title_, model_.Title);
    setTextKeepingCursor(number_, model_.ColourNumber);
    setTextKeepingCursor(english_, model_.English);
    setTextKeepingCursor(japanese_, model_.Japanese);
    {
        // Without the blocker a changed tick would run the colour switch, which rewrites the
        // category and could empty the one just shown. The inner block ends the blocking right
        // after setChecked.
        const QSignalBlocker quiet(isColour_);
        isColour_->setChecked(model_.IsColour);
    }
    category_->setEnabled(model_.categoryEnabled);
    group_->setVisible(model_.colourGroupVisible);
}

void MatrixTitleEditWindow::applyFocus() {
    if (model_.closed()) return;
    // The casts give the list one element type, which the loop needs. isVisibleTo asks whether the
    // control would show once the dialog does, so this also works from the constructor, before the
    // dialog is on screen. If the named control is hidden or disabled, the focus stays where it
    // was.
    for (QWidget* w : {static_cast<QWidget*>(category_), static_cast<QWidget*>(title_),
                       static_cast<QWidget*>(isColour_), static_cast<QWidget*>(number_),
                       static_cast<QWidget*>(english_), static_cast<QWidget*>(japanese_)}) {
        if (w->objectName() == qs(model_.focusedControl) && w->isEnabled() &&
            w->isVisibleTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

}  // namespace korvell::masterdata
