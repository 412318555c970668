#include "shell/main_frame_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/handler_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/layout_memory_window.h"
#include "framework/widgets/qt_text_window.h"
#include "shell/pictures_window.h"

namespace korvell::shell {

namespace {

using framework::qs;

// The banner across the top of the frame: one picture, drawn to the window's width.
class Banner : public QWidget {
  public:
    explicit Banner(QWidget* parent) : QWidget(parent) {
        setFixedHeight(73);
        setAccessibleName(QStringLiteral("Korvell管理软件"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        PaintBanner(p, rect());
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// MainFrameWindow

MainFrameWindow::MainFrameWindow(TFMain& model, QWidget* parent)
    : QMainWindow(parent), model_(model), children_(model.ctx()) {
    setObjectName("TFMain");
    setWindowTitle(qs(model.caption()));
    // The application's icon (set at start-up) is every window's own unless it sets another.

    // Menu 系统.
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统"));
    QAction* relogin = system->addAction(QStringLiteral("重注册"));
    QAction* exit = system->addAction(QStringLiteral("退出"));
    connect(relogin, &QAction::triggered, this, [this] {
        if (!confirmCloseScreens()) return;
        // The layout so far is the operator's who leaves; the one who comes gets theirs.
        saveLayout();
        call([this] { model_.ReLoginClick(); });
        const std::string code = model_.ctx().state.CurrentUserCode;
        if (terminating_ || qs(code) == framework::layout::Operator()) return;
        framework::layout::SetOperator(code);
        if (isVisible()) showAsRemembered();
    });
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // Menu 视图: the navigation panel folds to nothing and back.
    QMenu* view = menuBar()->addMenu(QStringLiteral("视图"));
    navigationAction_ = view->addAction(QStringLiteral("显示导航栏"));
    navigationAction_->setCheckable(true);
    navigationAction_->setChecked(true);
    navigationAction_->setShortcut(framework::NavigationFoldKey());
    connect(navigationAction_, &QAction::triggered, this,
            [this](bool shown) { setNavigationFolded(!shown); });
    panelsAction_ = view->addAction(QStringLiteral("显示信息栏"));
    panelsAction_->setCheckable(true);
    panelsAction_->setChecked(true);
    panelsAction_->setShortcut(framework::PanelsFoldKey());
    connect(panelsAction_, &QAction::triggered, this,
            [this](bool shown) { setPanelsFolded(!shown); });
    framework::layout::SetOperator(model.ctx().state.CurrentUserCode);

    // Banner over navigation | child screens | side panels.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Banner(central));

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter_ = splitter;
    navigation_ = new NavigationBar(splitter);
    navigation_->itemClicked = [this](const std::string& caption) {
        call([this, caption] { model_.OpenNavigationItem(caption); });
    };
    mdi_ = new QMdiArea(splitter);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setBackground(QColor(0xe9, 0xee, 0xf4));

    auto* side = new QWidget(splitter);
    sidePanels_ = side;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(2, 2, 2, 2);
    // Each panel: its title over its grid (made by makePanelGrids), the title the grid's buddy.
    for (const QString& title : {QStringLiteral("统计信息"), QStringLiteral("预警信息")}) {
        auto* caption = new QLabel(title, side);
        caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        sideLayout->addWidget(caption);
        sideLayout->addStretch(1);
    }
    splitter->addWidget(navigation_);
    splitter->addWidget(mdi_);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    // The navigation and the side panels fold (dragged to the edge, or from the menu 视图);
    // the child screens' area never does.
    splitter->setChildrenCollapsible(false);
    splitter->setCollapsible(0, true);
    splitter->setCollapsible(2, true);
    splitter->setSizes({kNavigationWidth, 800, kPanelsWidth});
    connect(splitter, &QSplitter::splitterMoved, this, &MainFrameWindow::showNavigationFold);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);

    // Status bar: operator, company, and the clock at the right end.
    operatorPane_ = new QLabel(this);
    operatorPane_->setMinimumWidth(160);
    // Each pane is read as its caption and value (framework::SetPaneText).
    operatorPane_->setAccessibleName(QStringLiteral("操作员"));
    companyPane_ = new QLabel(this);
    companyPane_->setAccessibleName(QStringLiteral("单位名称"));
    clockPane_ = new QLabel(this);
    clockPane_->setAccessibleName(QStringLiteral("时间"));
    statusBar()->addWidget(operatorPane_);
    statusBar()->addWidget(companyPane_, 1);
    statusBar()->addPermanentWidget(clockPane_);

    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, &MainFrameWindow::tick);
    clock_->start(1000);
    tick();
    panelThread_.setMaxThreadCount(1);
    connect(&panelReading_, &QFutureWatcher<TFMain::PanelData>::finished, this, [this] {
        if (terminating_ || panelReading_.isCanceled()) return;
        model_.ApplyPanels(panelReading_.result());
        statistics_->setRows(model_.statistics);
        warnings_->setRows(model_.warnings);
    });
    panels_ = new QTimer(this);
    connect(panels_, &QTimer::timeout, this, &MainFrameWindow::refreshPanels);
    panels_->start(60 * 1000);

    // Child screens open through ChildScreens; these hooks make, raise and drop their windows.
    children_.onOpened = [this](framework::ScreenModel& s) { opened(s); };
    children_.onActivate = [this](framework::ScreenModel& s) { activate(s); };
    children_.onClosing = [this](framework::ScreenModel& s) { closing(s); };
    children_.onTerminate = [this] { terminate(); };
    model_.ctx().host = this;
    model_.changed = [this] { refreshFromModel(); };
}

MainFrameWindow::~MainFrameWindow() {
    // A panel reading under way ends with its statements; what it brings is dropped.
    panelReading_.disconnect(this);
    panelReading_.waitForFinished();
    // Child windows go before their models; nothing may call back into this object after.
    closeAllScreens();
    children_.onOpened = nullptr;
    children_.onActivate = nullptr;
    children_.onClosing = nullptr;
    children_.onTerminate = nullptr;
    if (model_.ctx().host == this) model_.ctx().host = nullptr;
    model_.changed = nullptr;
}

// ---- layout ----

void MainFrameWindow::showAsRemembered() {
    namespace layout = framework::layout;
    const QVariant geometry = layout::Value(QStringLiteral("main/geometry"));
    applySplitterLayout();
    if (geometry.isValid() && restoreGeometry(geometry.toByteArray())) {
        const QVariant state = layout::Value(QStringLiteral("main/state"));
        if (state.isValid()) restoreState(state.toByteArray());
        if (layout::Value(QStringLiteral("main/maximised")).toBool())
            showMaximized();
        else
            showNormal();
        return;
    }
    showMaximized();
}

void MainFrameWindow::applySplitterLayout() {
    namespace layout = framework::layout;
    const QVariant sizes = layout::Value(QStringLiteral("main/splitter"));
    const QVariant width = layout::Value(QStringLiteral("main/navigationWidth"));
    navigationWidth_ = width.isValid() && width.toInt() > 0 ? width.toInt() : kNavigationWidth;
    const QVariant panels = layout::Value(QStringLiteral("main/panelsWidth"));
    panelsWidth_ = panels.isValid() && panels.toInt() > 0 ? panels.toInt() : kPanelsWidth;
    if (!sizes.isValid() || !splitter_->restoreState(sizes.toByteArray()))
        splitter_->setSizes({kNavigationWidth, 800, kPanelsWidth});
    showNavigationFold();
}

void MainFrameWindow::showNavigationFold() {
    // A folded panel is out of the Tab chain; the focus leaves it.
    const std::pair<QWidget*, bool> panes[] = {{navigation_, navigationFolded()},
                                               {sidePanels_, panelsFolded()}};
    for (auto [pane, folded] : panes) {
        if (folded && pane->isAncestorOf(QApplication::focusWidget())) mdi_->setFocus();
        pane->setEnabled(!folded);
    }
    navigationAction_->setChecked(!navigationFolded());
    panelsAction_->setChecked(!panelsFolded());
}

void MainFrameWindow::saveLayout() {
    namespace layout = framework::layout;
    layout::SetValue(QStringLiteral("main/geometry"), saveGeometry());
    layout::SetValue(QStringLiteral("main/state"), saveState());
    layout::SetValue(QStringLiteral("main/maximised"), isMaximized());
    layout::SetValue(QStringLiteral("main/splitter"), splitter_->saveState());
    if (!navigationFolded()) navigationWidth_ = splitter_->sizes().value(0);
    layout::SetValue(QStringLiteral("main/navigationWidth"), navigationWidth_);
    if (!panelsFolded()) panelsWidth_ = splitter_->sizes().value(2);
    layout::SetValue(QStringLiteral("main/panelsWidth"), panelsWidth_);
    layout::Flush();
}

bool MainFrameWindow::navigationFolded() const {
    return splitter_->sizes().value(0) == 0;
}

void MainFrameWindow::setNavigationFolded(bool folded) {
    foldPane(0, folded, navigationWidth_, kNavigationWidth);
}

bool MainFrameWindow::panelsFolded() const {
    return splitter_->sizes().value(2) == 0;
}

void MainFrameWindow::setPanelsFolded(bool folded) {
    foldPane(2, folded, panelsWidth_, kPanelsWidth);
}

void MainFrameWindow::foldPane(int pane, bool folded, int& width, int defaultWidth) {
    QList<int> sizes = splitter_->sizes();
    if (sizes.size() < 3 || folded == (sizes[pane] == 0)) {
        showNavigationFold();
        return;
    }
    if (folded) {
        width = sizes[pane];
        sizes[1] += sizes[pane];
        sizes[pane] = 0;
    } else {
        const int w = width > 0 ? width : defaultWidth;
        sizes[pane] = w;
        sizes[1] = std::max(0, sizes[1] - w);
    }
    splitter_->setSizes(sizes);
    showNavigationFold();
}

void MainFrameWindow::tick() {
    framework::SetPaneText(
        clockPane_, QStringLiteral("时间"),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void MainFrameWindow::call(const std::function<void()>& handler) {
    framework::CallHandler(model_.dialogs(), handler, [this] { refreshFromModel(); });
}

void MainFrameWindow::makePanelGrids() {
    if (statistics_) return;
    auto* layout = static_cast<QVBoxLayout*>(sidePanels_->layout());
    statistics_ = new PanelGrid(QStringLiteral("项目"), QStringLiteral("金额"), sidePanels_);
    warnings_ = new PanelGrid(QStringLiteral("预警项"), QStringLiteral("预警数"), sidePanels_);
    // Each takes the place held for it under its title.
    int at = 1;
    for (PanelGrid* grid : {statistics_, warnings_}) {
        delete layout->takeAt(at);
        layout->insertWidget(at, grid, 1);
        static_cast<QLabel*>(layout->itemAt(at - 1)->widget())->setBuddy(grid);
        grid->setRows(grid == statistics_ ? model_.statistics : model_.warnings);
        at += 2;
    }
}

void MainFrameWindow::refreshPanels() {
    makePanelGrids();
    if (terminating_ || panelsReading()) return;
    std::function<TFMain::PanelData()> task = model_.PanelTask();
    if (!task) {
        call([this] { model_.RefreshPanels(); });
        return;
    }
    panelReading_.setFuture(QtConcurrent::run(&panelThread_, std::move(task)));
}

void MainFrameWindow::refreshFromModel() {
    if (terminating_) return;
    setWindowTitle(qs(model_.caption()));
    framework::SetPaneText(operatorPane_, QStringLiteral("操作员"), qs(model_.operatorPane));
    framework::SetPaneText(companyPane_, QStringLiteral("单位名称"), qs(model_.companyPane));
    navigation_->setGroups(model_.navigation);
    if (statistics_) statistics_->setRows(model_.statistics);
    if (warnings_) warnings_->setRows(model_.warnings);
}

// ---- ScreenHost ----

void MainFrameWindow::showScreen(const std::string& screenClass) {
    children_.showScreen(screenClass);
}

void MainFrameWindow::showScreenOnOrder(const std::string& screenClass, const std::string& order) {
    children_.showScreenOnOrder(screenClass, order);
}

void MainFrameWindow::closeScreen(const std::string& screenClass) {
    children_.closeScreen(screenClass);
}

void MainFrameWindow::showModal(const std::string& screenClass) {
    children_.showModal(screenClass);
}

void MainFrameWindow::closeAllScreens() {
    children_.closeAllScreens();
}

bool MainFrameWindow::postPendingEdits() {
    for (framework::DataGrid* grid : findChildren<framework::DataGrid*>())
        if (!grid->postPending()) return false;
    return true;
}

bool MainFrameWindow::confirmCloseScreens() {
    for (framework::ScreenModel* screen : children_.screens()) {
        auto it = windows_.find(screen);
        if (it == windows_.end()) continue;
        auto* window = dynamic_cast<framework::ChildWindow*>(it->second.window.data());
        if (window && !window->confirmClose()) return false;
    }
    return true;
}

void MainFrameWindow::terminate() {
    terminating_ = true;
    closeAllScreens();
    close();
    // Leaves the event loop once it runs (a no-op before it started: main() checks the
    // context's terminateRequested then).
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

QWidget* MainFrameWindow::screenWindow(const std::string& screenClass) const {
    framework::ScreenModel* screen = children_.find(screenClass);
    if (!screen) return nullptr;
    auto it = windows_.find(screen);
    return it == windows_.end() ? nullptr : it->second.window.data();
}

void MainFrameWindow::opened(framework::ScreenModel& screen) {
    QWidget* window = framework::CreateScreenWindow(screen, nullptr);
    if (!window) throw std::runtime_error("界面 " + screen.screenClass() + " 不存在");
    // The name the person knows the screen by (its navigation caption), for messages that
    // name the screen being worked in; a plan list takes the caption of its kind.
    for (const NavigationTarget& t : NavigationTargets()) {
        if (screen.screenClass() != t.screenClass) continue;
        if (t.kind == OpenKind::PlanChild && screen.state().PlanKind != t.planKind) continue;
        window->setProperty(framework::kScreenNameProperty, qs(t.caption));
        break;
    }
    QMdiSubWindow* frame = mdi_->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowIcon(windowIcon());
    frame->resize(window->sizeHint() + QSize(8, 30));
    // As the person left this screen last: its size, or maximised (also the first time).
    const QString sizeKey =
        QStringLiteral("screen/") + framework::layout::KeyPart(qs(screen.screenClass()));
    const std::optional<framework::layout::WindowSize> remembered =
        framework::layout::RememberedSize(sizeKey);
    framework::ScreenModel* key = &screen;
    // Once the window is gone (its close box, or its model said Close()), so is the screen.
    OpenWindow entry{window, {}};
    entry.destroyed = connect(window, &QObject::destroyed, this, [this, key] {
        if (windows_.erase(key)) children_.forget(key);
    });
    windows_[key] = entry;
    if (remembered && !remembered->maximised && remembered->size.isValid()) {
        // The size the person left, within the area for child screens (which may have become
        // narrower since: a smaller screen, the side panels), and placed inside it.
        const QSize area = mdi_->viewport()->size();
        frame->resize(remembered->size.boundedTo(area).expandedTo(frame->minimumSizeHint()));
        frame->show();
        const QPoint at(std::clamp(frame->x(), 0, std::max(0, area.width() - frame->width())),
                        std::clamp(frame->y(), 0, std::max(0, area.height() - frame->height())));
        if (at != frame->pos()) frame->move(at);
    } else {
        frame->showMaximized();
    }
    framework::layout::WatchSize(frame, sizeKey);
    window->setFocus();
}

void MainFrameWindow::activate(framework::ScreenModel& screen) {
    auto it = windows_.find(&screen);
    if (it == windows_.end() || !it->second.window) return;
    QWidget* window = it->second.window;
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!frame) return;
    if (frame->isMinimized()) frame->showNormal();
    if (frame->isHidden()) frame->show();
    mdi_->setActiveSubWindow(frame);
    frame->raise();
    window->setFocus();
}

void MainFrameWindow::closing(framework::ScreenModel& screen) {
    auto it = windows_.find(&screen);
    if (it == windows_.end()) return;
    OpenWindow entry = it->second;
    windows_.erase(it);
    disconnect(entry.destroyed);
    if (!entry.window) return;
    if (auto* screenWindow = dynamic_cast<framework::ChildWindow*>(entry.window.data())) {
        screenWindow->detach();
    } else {
        QWidget* frame = entry.window->parentWidget();
        entry.window->hide();
        (frame ? frame : entry.window.data())->deleteLater();
    }
}

void MainFrameWindow::closeEvent(QCloseEvent* event) {
    if (!terminating_) {
        bool ok = false;
        framework::CallHandler(model_.dialogs(), [&] { ok = model_.CloseQuery(); });
        if (!ok) {
            event->ignore();
            return;
        }
        // A tick or a cell not yet written would go with its screen. A failure has shown its
        // error; the program stays open so that nothing is lost unseen.
        if (!postPendingEdits() || !confirmCloseScreens()) {
            event->ignore();
            return;
        }
    }
    clock_->stop();
    panels_->stop();
    saveLayout();
    closeAllScreens();
    event->accept();
}

}  // namespace korvell::shell
