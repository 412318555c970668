#pragma once

#include <QWidget>
#include <functional>

#include "framework/code_name_edit.h"

class QLineEdit;
class QToolButton;

namespace korvell::framework {

// The window of a code/name box: a line edit with a "..." button beside it, showing one
// CodeNameEdit of a screen model. Focus in, focus out and the button are forwarded, through
// the owning window's handler wrapper, to the box's handlers; by default those are the
// CodeNameEdit's own Enter/Exit/ButtonClick, and an owner whose screen does more on these
// events sets its own. Focus changes caused by another window (a message box, a picker) are
// not entering or leaving the box.
class CodeNameEditWindow : public QWidget {
    Q_OBJECT

  public:
    // Runs a handler the way the owning window runs every handler (ScreenDialog::call,
    // ChildWindow::call): collect the fields, call, report errors, show the model.
    using Caller = std::function<void(const std::function<void()>&)>;

    // caption: the accessible name of the line edit and (with " ...") of the button.
    explicit CodeNameEditWindow(const QString& caption, QWidget* parent = nullptr);

    // Shows `edit` and forwards the events to its own handlers with ctx.
    void bind(CodeNameEdit& edit, AppContext& ctx, Caller call);
    // Replaces a handler (empty: the default one stays).
    void setHandlers(std::function<void()> enter, std::function<void()> exit,
                     std::function<void()> button);

    // The model's text, enabled and visible flags into the widgets.
    void showModel();
    // With `on`, a box the model disables stays enabled but read-only (framework/
    // read_only_look_window.h), its code and name readable; the "..." button is disabled as
    // before. Entering or leaving a read-only box runs no handler.
    void setReadOnlyWhenDisabled(bool on) { readOnlyWhenDisabled_ = on; }
    // What the person typed into the model's text.
    void collect();

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* button() const { return button_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void run(const std::function<void()>& handler);

    QLineEdit* edit_;
    QToolButton* button_;
    CodeNameEdit* model_ = nullptr;
    bool readOnlyWhenDisabled_ = false;
    Caller call_;
    std::function<void()> enter_;
    std::function<void()> exit_;
    std::function<void()> pick_;
};

}  // namespace korvell::framework
