#include "masterdata/matrix_titles_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

MatrixTitleEditWindow::MatrixTitleEditWindow(TFewbEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    using framework::FormKind;
    framework::FormLayout form(page(), 2);
    category_ = form.add<QLineEdit>({FormKind::Text, "二维表分类", {}, TFewbEdit::kCategory});
    isColour_ = form.add<QCheckBox>({FormKind::Check, "是否颜色", {}, TFewbEdit::kIsColour});
    title_ = form.add<QLineEdit>(
        {FormKind::Text, "二维表档案", {}, TFewbEdit::kTitle, framework::FormWidth::Normal, 0});

    group_ = new QGroupBox(QStringLiteral("颜色"), page());
    group_->setObjectName("GroupBoxColour");
    group_->setAccessibleName(QStringLiteral("颜色"));
    framework::FormLayout colour(group_);
    number_ = colour.add<QLineEdit>({FormKind::Text, "色号", {}, TFewbEdit::kColourNumber});
    english_ = colour.add<QLineEdit>({FormKind::Text, "英文", {}, TFewbEdit::kEnglish});
    japanese_ = colour.add<QLineEdit>({FormKind::Text, "日文", {}, TFewbEdit::kJapanese});
    colour.finish();
    form.addBlock(group_);
    form.finish();
    setTabOrder(title_, number_);

    // The person's change of state runs the switch (a click, the space bar or an accessibility
    // tool's Toggle); showing the model's state does not (its signals are blocked there).
    connect(isColour_, &QCheckBox::toggled, this,
            [this] { call([this] { model_.CheckBoxColourClick(); }); });
    // 保存 puts the focus where the model says, also after a refusal.
    connect(saveButton(), &QPushButton::clicked, this, [this] { applyFocus(); });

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
