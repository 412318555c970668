#pragma once

// Shared by the GUI tests of the order screens (fabric flow, process reports): the program
// logged in as admin over a prepared SQLite database, with the order picker replaced by a
// stand-in that picks one order at once, and the steps a person takes on an order screen.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/subsystem_windows.h"
#include "db/query.h"
#include "flow/order_screen_window.h"
#include "flow/record_dialog_window.h"
#include "framework/base_screens.h"
#include "framework/data_grid_window.h"
#include "framework/qt_dialogs_window.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/main_frame_window.h"
#include "shell/startup_window.h"
#include "state/data_module.h"
#include "state/settings.h"

namespace korvell::guitest {

// Ends every open dialog, so that a failed check does not leave a modal loop running.
inline void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
}

// Runs `act` on the first visible top-level widget of type W once it appears (also inside a
// modal dialog's own event loop); gives up after ten seconds, closing every dialog.
template <class W>
void whenShown(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* target = qobject_cast<W*>(w);
            if (target && target->isVisible()) {
                timer->stop();
                timer->deleteLater();
                delete clock;
                act(target);
                if (QTest::currentTestFailed()) closeDialogs();
                return;
            }
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            closeDialogs();
        }
    });
    timer->start();
}

// Answers every message box with OK while it lives, recording "caption: text".
class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
                box->setProperty("answered", true);
                texts << box->text();
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        timer_.start(20);
    }
    QStringList take() {
        QStringList out = texts;
        texts.clear();
        return out;
    }
    QStringList texts;

  private:
    QTimer timer_;
};

// Saves a picture of a window when KORVELL_GUI_SHOTS names a folder (to look at the layout).
inline void shot(QWidget* w, const QString& name) {
    QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

// The order picker answers the order at once, without a window.
class OrderPickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    std::string screenClass() const override { return "TFddSel"; }
    void FormShow() override {
        state().PickResult = order;
        Close(true);
    }
    static inline std::string order = "D001";
};

// The program over a database prepared by `rows`, logged in, its main window at 1024 × 768.
class Program {
  public:
    bool start(const std::vector<std::string>& rows) {
        if (!dir_.isValid()) return false;
        shell::PrepareApplication(*qApp);
        shell::RegisterShellWindows();
        {
            framework::ScreenTable table;
            RegisterSubsystems(table);
        }
        framework::RegisterScreen("TFddSel", [](framework::AppContext& ctx) {
            return std::make_unique<OrderPickerStandIn>(ctx);
        });
        framework::UnregisterWindow("TFddSel");

        const std::filesystem::path base = dir_.path().toStdString();
        const std::string dbFile = (base / "korvell.db").string();
        {
            auto conn = state::openDatabase(dbFile, "", base);
            schema::createSchema(*conn);
            for (const std::string& sql : rows) conn->exec(sql);
        }
        const std::filesystem::path ini = base / "path.ini";
        state::writeConnectionSettings(ini, {dbFile, "", "admin"});

        dialogs_ = std::make_unique<framework::QtDialogs>();
        app_ = std::make_unique<shell::Application>(*dialogs_);
        app_->context().iniPath = ini;
        whenShown<shell::LoginWindow>([](shell::LoginWindow* login) {
            QTest::mouseClick(login->loginArea(), Qt::LeftButton);
        });
        if (!app_->runLogin()) return false;
        main_ = shell::OpenMainWindow(*app_, false);
        if (!main_) return false;
        main_->resize(1024, 768);
        main_->show();
        return QTest::qWaitForWindowExposed(main_.get());
    }

    void stop() {
        main_.reset();
        if (app_) app_->end();
        app_.reset();
        framework::UnregisterScreen("TFddSel");
    }

    // The first column of the first row of a statement, as text.
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }

    // Opens an order screen through the navigation.
    flow::OrderScreenWindow* open(const QString& item, const std::string& cls) {
        QAbstractButton* button = main_->navigationBar()->item(item);
        if (!button) return nullptr;
        button->click();
        return qobject_cast<flow::OrderScreenWindow*>(main_->screenWindow(cls));
    }

    shell::MainFrameWindow* main() const { return main_.get(); }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
};

// Picks the order and presses "查询".
inline void chooseAndQuery(flow::OrderScreenWindow* w) {
    w->pickButton()->click();
    w->queryButton()->click();
}

// A click on a row of a grid (on its second column, as a person would).
inline void clickRow(framework::DataGrid* grid, int row) {
    const QRect cell = grid->view()->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}

// The row of a grid whose column `field` shows `text`, or -1.
inline int rowOf(framework::DataGrid* grid, const std::string& field, const QString& text) {
    const int column = grid->columnOf(field);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->displayText(r, column) == text) return r;
    return -1;
}

// Makes the dialog the active window, so that focus moves inside it.
inline bool activate(QWidget* dialog) {
    // A message box answered a moment ago may still be on its way out.
    (void)QTest::qWaitFor([dialog] { return QApplication::activeModalWidget() == dialog; }, 5000);
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// Types a whole number into a quantity box.
inline void typeQuantity(flow::RecordDialogWindow* d, const QString& number) {
    d->quantityBox()->setFocus(Qt::TabFocusReason);
    d->quantityBox()->selectAll();
    QTest::keyClicks(d->quantityBox(), number);
}

}  // namespace korvell::guitest
