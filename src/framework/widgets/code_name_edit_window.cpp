#include "framework/widgets/code_name_edit_window.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "framework/widgets/keys_window.h"
#include "framework/widgets/read_only_look_window.h"

namespace korvell::framework {

namespace {

// Focus that comes or goes because another window was activated (a message box, a picker,
// the person switching programs) is not the person entering or leaving the box.
bool movesWithinWindow(const QFocusEvent* e) {
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

}  // namespace

CodeNameEditWindow::CodeNameEditWindow(const QString& caption, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(caption);
    layout->addWidget(edit_, 1);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    button_->setAccessibleName(caption + QStringLiteral(" ..."));
    // The button leaves the focus where it is, as the button of a button edit does.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    BindPickerKey(edit_, button_);
    connect(button_, &QToolButton::clicked, this, [this] {
        if (pick_) run(pick_);
    });
}

void CodeNameEditWindow::bind(CodeNameEdit& edit, AppContext& ctx, Caller call) {
    model_ = &edit;
    call_ = std::move(call);
    CodeNameEdit* m = &edit;
    AppContext* c = &ctx;
    enter_ = [m] { m->Enter(); };
    exit_ = [m, c] { m->Exit(c->dm); };
    pick_ = [m, c] { m->ButtonClick(*c); };
    showModel();
}

void CodeNameEditWindow::setHandlers(std::function<void()> enter, std::function<void()> exit,
                                     std::function<void()> button) {
    if (enter) enter_ = std::move(enter);
    if (exit) exit_ = std::move(exit);
    if (button) pick_ = std::move(button);
}

void CodeNameEditWindow::showModel() {
    if (!model_) return;
    const QString text = QString::fromStdString(model_->text);
    if (edit_->text() != text) edit_->setText(text);
    if (readOnlyWhenDisabled_)
        ShowEditable(edit_, model_->enabled);
    else
        edit_->setEnabled(model_->enabled);
    button_->setEnabled(model_->enabled);
    setVisible(model_->visible);
}

void CodeNameEditWindow::collect() {
    if (model_) model_->text = edit_->text().toStdString();
}

void CodeNameEditWindow::run(const std::function<void()>& handler) {
    if (!model_) return;
    auto body = [this, &handler] {
        collect();
        handler();
    };
    if (call_)
        call_(body);
    else
        body();
    showModel();
}

bool CodeNameEditWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && model_ && !edit_->isReadOnly()) {
        if (event->type() == QEvent::FocusIn &&
            movesWithinWindow(static_cast<QFocusEvent*>(event))) {
            if (enter_) run(enter_);
        } else if (event->type() == QEvent::FocusOut &&
                   movesWithinWindow(static_cast<QFocusEvent*>(event))) {
            if (exit_) run(exit_);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvell::framework
