#pragma once

#include <QFutureWatcher>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/child_screens.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "shell/main_window.h"
#include "shell/navigation_bar_window.h"
#include "shell/panel_grid_window.h"

class QAbstractButton;
class QAction;
class QLabel;
class QSplitter;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QVBoxLayout;

namespace korvell::shell {

// TFMain's window: the maximised frame with the banner, the navigation bar, the child screens'
// area, the two side panels, the status bar with its clock and the menu "系统". It is the
// ScreenHost of the child screens (one instance per class, through ChildScreens).
class MainFrameWindow : public QMainWindow,
                        public framework::ScreenHost,
                        public framework::ScreenWindow {
    Q_OBJECT

  public:
    explicit MainFrameWindow(TFMain& model, QWidget* parent = nullptr);
    ~MainFrameWindow() override;

    // ScreenHost
    void showScreen(const std::string& screenClass) override;
    void showScreenOnOrder(const std::string& screenClass, const std::string& order) override;
    void closeScreen(const std::string& screenClass) override;
    void showModal(const std::string& screenClass) override;
    void closeAllScreens() override;
    framework::ScreenModel* findScreen(const std::string& screenClass) override {
        return children_.find(screenClass);
    }
    // Ends the program without the exit question.
    void terminate() override;

    // ScreenWindow
    framework::ScreenModel& screenModel() override { return model_; }
    void refreshFromModel() override;
    void call(const std::function<void()>& handler);

    // The window of the open child screen of exactly that class, or null.
    QWidget* screenWindow(const std::string& screenClass) const;
    framework::ChildScreens& childScreens() { return children_; }
    QMdiArea* mdiArea() const { return mdi_; }
    NavigationBar* navigationBar() const { return navigation_; }
    // The side panels' grids, made now when they are not yet (makePanelGrids).
    PanelGrid* statisticsGrid() {
        makePanelGrids();
        return statistics_;
    }
    PanelGrid* warningsGrid() {
        makePanelGrids();
        return warnings_;
    }
    QLabel* operatorPane() const { return operatorPane_; }
    QLabel* companyPane() const { return companyPane_; }
    QLabel* clockPane() const { return clockPane_; }
    bool terminating() const { return terminating_; }

    // Reads the two side panels on a thread of the window's own pool (on a connection of the
    // reading's own, TFMain::PanelTask) and shows them when they arrive; the window's thread only
    // starts the reading and fills the grids. A reading still under way is not started twice.
    void refreshPanels();
    // True while a panel reading runs.
    bool panelsReading() const { return panelReading_.isRunning(); }

    // The operator's layout (framework/widgets/layout_memory_window.h): showAsRemembered() shows the
    // frame as it was left (size, maximised or not, the navigation panel's width), maximised
    // when nothing is remembered; saveLayout() remembers it (closing the frame and a re-login
    // do that).
    void showAsRemembered();
    void saveLayout();
    // The navigation panel folded to nothing, or back to its width (menu 视图, F9).
    void setNavigationFolded(bool folded);
    bool navigationFolded() const;
    // The side panels (统计信息, 预警信息) likewise (menu 视图, Shift+F9): folded, the child
    // screens get the frame's whole width.
    void setPanelsFolded(bool folded);
    bool panelsFolded() const;
    QSplitter* splitter() const { return splitter_; }
    QAction* navigationAction() const { return navigationAction_; }
    QAction* panelsAction() const { return panelsAction_; }
    QWidget* sidePanels() const { return sidePanels_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void opened(framework::ScreenModel& screen);
    void activate(framework::ScreenModel& screen);
    void closing(framework::ScreenModel& screen);
    void tick();
    // Posts the row being edited in every grid of every open screen; false when one failed
    // (its error was shown).
    bool postPendingEdits();
    // Every open child screen asks about its unsaved edits (ChildWindow::confirmClose); false
    // once one is told 取消 or its save does not go through.
    bool confirmCloseScreens();
    // The remembered splitter, or the default widths.
    void applySplitterLayout();
    // The side panels' grids, under their titles, with the rows the model holds. They are made
    // once the window has been painted (refreshPanels, which fills them): two item views cost
    // the first paint more than a millisecond (bench/startup_bench), and before their figures
    // come they have nothing to show.
    void makePanelGrids();
    // The menu's check marks and the panels' place in the Tab chain as they are folded or not.
    void showNavigationFold();
    // Folds splitter pane `pane` (0 the navigation, 2 the side panels) to nothing, its width
    // kept in `width`, or gives it that width back, the child screens' area making room.
    void foldPane(int pane, bool folded, int& width, int defaultWidth);

    struct OpenWindow {
        QPointer<QWidget> window;
        QMetaObject::Connection destroyed;
    };

    TFMain& model_;
    QMdiArea* mdi_;
    QSplitter* splitter_;
    QAction* navigationAction_;
    QAction* panelsAction_;
    int navigationWidth_ = kNavigationWidth;  // the width to unfold to
    int panelsWidth_ = kPanelsWidth;
    static constexpr int kNavigationWidth = 185;
    static constexpr int kPanelsWidth = 210;
    QWidget* sidePanels_;
    NavigationBar* navigation_;
    PanelGrid* statistics_ = nullptr;
    PanelGrid* warnings_ = nullptr;
    QLabel* operatorPane_;
    QLabel* companyPane_;
    QLabel* clockPane_;
    QTimer* clock_;
    QTimer* panels_;
    bool terminating_ = false;
    // One thread for the panels' statements, kept apart from Qt's global pool, which the
    // painting uses.
    QThreadPool panelThread_;
    QFutureWatcher<TFMain::PanelData> panelReading_;
    std::map<framework::ScreenModel*, OpenWindow> windows_;
    // Last: it goes first, while the window map above still exists.
    framework::ChildScreens children_;
};

}  // namespace korvell::shell
