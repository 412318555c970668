#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/dialogs.h"
#include "state/data_module.h"
#include "state/shared_state.h"

namespace korvell::framework {

class ScreenModel;

// Opens and closes child screens inside the main frame and ends the program; the Qt main
// window implements it, tests fake it.
class ScreenHost {
  public:
    virtual ~ScreenHost() = default;
    // ShowScreen: brings the open child screen of that class to the front or creates one.
    // Errors while creating it are swallowed and the half-made screen is discarded.
    virtual void showScreen(const std::string& screenClass) = 0;
    // ShowScreen on an order: the order becomes the current order (SharedState::CurrentOrder)
    // and the screen shows it. A new screen runs ScreenModel::FormShowOnOrder instead of its
    // show step, so that it loads that order alone; an open one is brought to the front and
    // then moves to it (ScreenModel::ShowOrder, after its unsaved-edits question). Errors while
    // creating the screen are swallowed as ShowScreen does; those of an open one's move reach
    // the caller.
    virtual void showScreenOnOrder(const std::string& screenClass, const std::string& order) = 0;
    // Closes and frees the open child screen of that class, if any, without asking.
    virtual void closeScreen(const std::string& screenClass) = 0;
    // Runs a dialog screen modally; an error in its show step goes to the error box.
    virtual void showModal(const std::string& screenClass) = 0;
    // Closes and frees every open child screen without asking (before a re-login).
    virtual void closeAllScreens() = 0;
    // The open child screen of exactly that class, or null (also for a host that keeps none).
    virtual ScreenModel* findScreen(const std::string& screenClass) {
        (void)screenClass;
        return nullptr;
    }
    // Ends the program at once (no exit question).
    virtual void terminate() = 0;
};

// Opens the database a "路径" value names (state::openDatabase unless replaced, e.g. by tests
// that point the login at a test database). user: the operator code typed at the login, whose
// own role a server is opened as; empty for a connection of no operator.
using DatabaseOpener = std::function<std::unique_ptr<db::Connection>(
    std::string_view server, std::string_view user, std::string_view password,
    const std::filesystem::path& baseDir)>;

// What every screen model is handed: the shared state, the data module and the ports.
struct AppContext {
    state::SharedState& state;
    state::DataModule& dm;
    Dialogs& dialogs;
    ScreenHost* host = nullptr;  // null until the main window exists
    int loginAttemptCount = 0;   // counts every login press of the run, never reset

    // Where the login reads path.ini and which folder relative SQLite paths start from;
    // empty: state::defaultIniPath() and state::programDirectory().
    std::filesystem::path iniPath{};
    std::filesystem::path programDir{};
    // Empty: state::openDatabase.
    DatabaseOpener openDatabase{};

    // Set once something decided that the program ends at once (the third failed login, a
    // database of another version). Before the main window exists there is no host: the
    // start-up sequence reads this flag instead.
    bool terminateRequested = false;
    // Asks the program to end: sets terminateRequested and tells the host (once), if any.
    void terminate();

    std::filesystem::path effectiveIniPath() const;
    std::filesystem::path effectiveProgramDir() const;
    std::unique_ptr<db::Connection> open(std::string_view server, std::string_view user,
                                         std::string_view password);
    std::unique_ptr<db::Connection> open(std::string_view server, std::string_view password) {
        return open(server, {}, password);
    }
};

// The base of every screen model: plain C++, no Qt. A window shows its state and forwards
// each event to the handler of the same name.
class ScreenModel {
  public:
    explicit ScreenModel(AppContext& ctx) : ctx_(ctx) {}
    virtual ~ScreenModel() = default;

    // The class name of the screen (TFMain, TFLogin, TFkhEditlb, ...).
    virtual std::string screenClass() const = 0;
    // The window title.
    virtual std::string caption() const { return screenClass(); }

    // The show step. Whoever opens the screen runs it first (Dialogs::runModal, ShowScreen).
    virtual void FormShow() {}
    // Opened on an order (ScreenHost::showScreenOnOrder), the current order set to it: the show
    // step of a screen that takes the current order at show is the plain one; a screen that
    // shows something else by itself loads the order instead.
    virtual void FormShowOnOrder(const std::string& order) {
        (void)order;
        FormShow();
    }
    // An open screen moved to an order; false when it stays as it was (by default it keeps
    // what it shows).
    virtual bool ShowOrder(const std::string& order) {
        (void)order;
        return false;
    }

    // Closing: a modal screen ends with OK or without it.
    void Close(bool ok = false) {
        closed_ = true;
        modalOk_ = ok;
    }
    bool closed() const { return closed_; }
    bool modalOk() const { return modalOk_; }
    void reopen() { closed_ = modalOk_ = false; }

    // Unsaved edits. A screen that holds edits not saved yet says so, and saves them on
    // request through its own save handler, checks included (false: refused or failed, the
    // screen stays as it is).
    virtual bool HasUnsavedEdits() const { return false; }
    virtual bool SaveUnsavedEdits() { return true; }
    // Before the screen closes (退出, the window's close box, a re-login): with unsaved edits it
    // asks "数据已修改，是否保存？"; 是 saves and closes only when the save went through, 否
    // closes without saving, 取消 keeps the screen open. True: go on closing.
    bool ConfirmClose();

    AppContext& ctx() { return ctx_; }
    state::SharedState& state() { return ctx_.state; }
    state::DataModule& DM() { return ctx_.dm; }
    Dialogs& dialogs() { return ctx_.dialogs; }

    // Set by the window layer: called after a handler changed state the window shows.
    std::function<void()> changed;
    void notifyChanged() {
        if (changed) changed();
    }

  private:
    AppContext& ctx_;
    bool closed_ = false;
    bool modalOk_ = false;
};

// Creates the model of a screen class; the registry holds one factory per class.
using ScreenFactory = std::function<std::unique_ptr<ScreenModel>(AppContext&)>;
void RegisterScreen(const std::string& screenClass, ScreenFactory factory);
// Null when no screen of that class is built.
std::unique_ptr<ScreenModel> CreateScreen(const std::string& screenClass, AppContext& ctx);
bool IsScreenRegistered(const std::string& screenClass);
// Removes a factory (tests that register stand-in screens put the registry back this way).
void UnregisterScreen(const std::string& screenClass);

// Each subsystem lists its screens once, as a table of class name, model and window:
//
//     template <class Table> void OrderScreens(Table& t) {
//         t.template add<TFddlr, OrderEntryWindow>("TFddlr");
//     }
//
// The window classes are only declared there, so the core can read the same table: ModelTable
// registers the models and ignores the window column; the Qt layer's ScreenTable
// (qt_dialogs_window.h) registers both.
struct ModelTable {
    template <class Model, class Window>
    void add(const std::string& screenClass) {
        RegisterScreen(screenClass, [](AppContext& ctx) -> std::unique_ptr<ScreenModel> {
            return std::make_unique<Model>(ctx);
        });
    }
};

}  // namespace korvell::framework
