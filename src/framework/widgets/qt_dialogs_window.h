#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "framework/dialogs.h"
#include "framework/screen.h"

class QProgressDialog;

namespace korvell::framework {

// What every window of a screen is: it shows one model and forwards events to its handlers.
class ScreenWindow {
  public:
    virtual ~ScreenWindow() = default;
    virtual ScreenModel& screenModel() = 0;
    // Shows the model's state; called after every handler. A window whose model was closed
    // ends itself here (a dialog with the model's OK, a child window by closing).
    virtual void refreshFromModel() = 0;
};

// The window of each screen class. A modal screen's factory makes a QDialog; a child screen's
// a ChildWindow (base_windows_window.h). Both derive from ScreenWindow.
using WindowFactory = std::function<QWidget*(ScreenModel& model, QWidget* parent)>;
void RegisterWindow(const std::string& screenClass, WindowFactory factory);
void UnregisterWindow(const std::string& screenClass);
bool IsWindowRegistered(const std::string& screenClass);
// Null when no window is registered for the model's class.
QWidget* CreateScreenWindow(ScreenModel& model, QWidget* parent);

// Registers Window(Model&, QWidget*) for a screen class.
template <class Window, class Model>
void RegisterWindowFor(const std::string& screenClass) {
    RegisterWindow(screenClass, [](ScreenModel& m, QWidget* parent) -> QWidget* {
        return new Window(dynamic_cast<Model&>(m), parent);
    });
}

// Registers a subsystem's screen table (see ModelTable in screen.h): each model with its window.
struct ScreenTable {
    template <class Model, class Window>
    void add(const std::string& screenClass) {
        ModelTable{}.add<Model, Window>(screenClass);
        RegisterWindowFor<Window, Model>(screenClass);
    }
};

// Centres a top-level window on the screen it is on.
void CentreOnScreen(QWidget* window);

// The program's title ("Korvell管理软件　V0.95" once main() set it).
QString ApplicationTitle();

// The Dialogs port with Qt's message boxes, file dialog and progress dialog.
class QtDialogs : public Dialogs {
  public:
    QtDialogs();
    ~QtDialogs() override;

    void message(const std::string& text, const std::string& caption = {},
                 Icon icon = Icon::None) override;
    Answer ask(const std::string& text, const std::string& caption, Icon icon,
               Buttons buttons) override;
    void error(const std::string& text) override;
    std::optional<std::string> saveFileName(const std::vector<FileFilter>& filters,
                                            int* chosenFilter) override;
    std::optional<std::string> openFileName(const std::vector<FileFilter>& filters) override;
    std::optional<int> choose(const std::string& text, const std::string& caption,
                              const std::vector<std::string>& items) override;
    bool runModal(ScreenModel& screen) override;
    Progress* beginProgress(const std::string& text, std::size_t total) override;
    void endProgress() override;
    // The preview window, the printer dialog, or a PDF written without asking (the renderer of
    // print_renderer_window.h). A PDF that cannot be written shows the error box.
    bool print(const PrintDocument& doc, PrintTarget target, const std::string& pdfPath) override;

  private:
    class QtProgress;
    std::unique_ptr<QtProgress> progress_;
};

// The window message boxes and dialogs belong to: the active window, if any.
QWidget* DialogParent();

}  // namespace korvell::framework
