#include "shell/main_frame_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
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
#include <stdexcept>

#include "framework/accessibility_window.h"
#include "framework/base_windows_window.h"
#include "framework/data_grid_window.h"
#include "framework/handler_window.h"
#include "framework/qt_text_window.h"
#include "shell/pictures_window.h"

namespace korvell::shell {

namespace {

using framework::qs;

bool sameGroups(const std::vector<NavigationGroup>& a, const std::vector<NavigationGroup>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].caption != b[i].caption || a[i].items != b[i].items) return false;
    return true;
}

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

// The navigation bar paints its own group headers and items. A style sheet would do the same
// with less code, but costs every start-up a style pass over all the bar's buttons.

// The size of a bar button: its caption's width plus `padding`, and the height `heightFor`
// gives for its font. Measured once (until the font changes): layouts ask many times.
template <typename HeightFor>
QSize measured(const QAbstractButton* b, QSize& cache, int padding, HeightFor heightFor) {
    if (cache.isEmpty()) {
        const QFontMetrics fm = b->fontMetrics();
        cache = QSize(fm.horizontalAdvance(b->text()) + padding, heightFor(fm));
    }
    return cache;
}

// The dotted frame of a bar button that has the keyboard focus.
void drawFocusFrame(QPainter& p, const QRect& r) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x1d, 0x3d, 0x6b), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// A group's header: a checkable button, its caption beside an arrow that points down while the
// group is open. Not in bold: nothing else the start-up draws is, and a bold face is a second
// font file that Qt would have to open and read first.
class GroupHeader : public QToolButton {
  public:
    GroupHeader(const QString& caption, QWidget* parent) : QToolButton(parent) {
        setText(caption);
        setAccessibleName(caption);
        setCheckable(true);
        setChecked(true);
        setArrowType(Qt::DownArrow);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return measured(this, hint_, 30,
                        [](const QFontMetrics& fm) { return std::max(26, fm.height() + 8); });
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient face(0, 0, 0, height());
        const bool down = isDown();
        face.setColorAt(0, down ? QColor(0xc4, 0xd6, 0xec) : QColor(0xdb, 0xe7, 0xf4));
        face.setColorAt(1, down ? QColor(0xa8, 0xc2, 0xe0) : QColor(0xb9, 0xcf, 0xe8));
        p.setPen(QColor(0x8e, 0xa9, 0xc8));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

        // The arrow: down while open, right while closed.
        const QPointF c(11, height() / 2.0);
        QPolygonF arrow;
        if (arrowType() == Qt::DownArrow)
            arrow << c + QPointF(-4, -2) << c + QPointF(4, -2) << c + QPointF(0, 3);
        else
            arrow << c + QPointF(-2, -4) << c + QPointF(3, 0) << c + QPointF(-2, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x3d, 0x6b));
        p.drawPolygon(arrow);

        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect().adjusted(22, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus()) drawFocusFrame(p, rect().adjusted(2, 2, -3, -3));
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) hint_ = QSize();
        QToolButton::changeEvent(e);
    }

  private:
    mutable QSize hint_;
};

// The start-up draws the main window's tall controls in flat colours: Qt's raster engine hands
// every gradient fill taller than about a hundred rows (the style's scroll-bar groove, its
// group-box frame) to a pool of threads and waits for them, which costs a first paint more than
// the filling itself.

// The navigation's scroll bar: groove, handle and arrows where the style puts them.
class FlatScrollBar : public QScrollBar {
  public:
    using QScrollBar::QScrollBar;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Window).darker(104));
        const QRect handle =
            style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
        if (isEnabled() && maximum() > minimum() && handle.isValid()) {
            const bool pressed = isSliderDown();
            p.fillRect(handle.adjusted(1, 0, -1, 0), pal.color(QPalette::Dark));
            p.fillRect(handle.adjusted(2, 1, -2, -1),
                       pressed ? pal.color(QPalette::Mid) : pal.color(QPalette::Button));
        }
        for (auto [control, arrow] :
             {std::pair{QStyle::SC_ScrollBarSubLine, QStyle::PE_IndicatorArrowUp},
              std::pair{QStyle::SC_ScrollBarAddLine, QStyle::PE_IndicatorArrowDown}}) {
            QStyleOption a;
            a.initFrom(this);
            a.rect = style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, this);
            if (orientation() == Qt::Horizontal)
                arrow = control == QStyle::SC_ScrollBarSubLine ? QStyle::PE_IndicatorArrowLeft
                                                               : QStyle::PE_IndicatorArrowRight;
            style()->drawPrimitive(arrow, &a, &p, this);
        }
    }
};

// A side panel's group box: its title and a one-pixel frame.
class FlatGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionGroupBox opt;
        initStyleOption(&opt);
        QRect frame =
            style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, this);
        const QRect label =
            style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
        // The frame starts under the title, as the style draws it.
        if (!title().isEmpty()) frame.setTop(std::max(frame.top(), label.bottom() + 2));
        const QColor line = palette().color(QPalette::Mid);
        p.fillRect(frame.left(), frame.top(), frame.width(), 1, line);
        p.fillRect(frame.left(), frame.bottom(), frame.width(), 1, line);
        p.fillRect(frame.left(), frame.top(), 1, frame.height(), line);
        p.fillRect(frame.right(), frame.top(), 1, frame.height(), line);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, title());
    }
};

// An item of a group: a flat button, its caption at the left; underlined under the mouse.
class NavigationItem : public QPushButton {
  public:
    NavigationItem(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        setFlat(true);
        setAccessibleName(caption);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return measured(this, hint_, 20, [](const QFontMetrics& fm) { return fm.height() + 6; });
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool hot = underMouse() || isDown();
        if (isDown()) p.fillRect(rect(), QColor(0xdb, 0xe7, 0xf4));
        QFont f = font();
        f.setUnderline(hot);
        p.setFont(f);
        p.setPen(hot ? QColor(0x1d, 0x3d, 0x6b) : palette().color(QPalette::ButtonText));
        p.drawText(rect().adjusted(10, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus()) drawFocusFrame(p, rect().adjusted(1, 1, -2, -2));
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) hint_ = QSize();
        QPushButton::changeEvent(e);
    }

  private:
    mutable QSize hint_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// NavigationBar

NavigationBar::NavigationBar(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QStringLiteral("导航"));
    content_ = new QWidget(this);
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(2);
    layout_->addStretch(1);
    setWidget(content_);
}

void NavigationBar::setGroups(const std::vector<NavigationGroup>& groups) {
    if (sameGroups(groups, groups_) && shown_.size() == groups.size()) return;
    for (Group& g : shown_) {
        delete g.header;
        delete g.items;
    }
    shown_.clear();
    groups_ = groups;
    int at = 0;
    for (const NavigationGroup& group : groups_) {
        auto* header = new GroupHeader(qs(group.caption), content_);

        auto* items = new QWidget(content_);
        auto* itemsLayout = new QVBoxLayout(items);
        itemsLayout->setContentsMargins(6, 2, 2, 4);
        itemsLayout->setSpacing(0);
        for (const std::string& caption : group.items) {
            auto* item = new NavigationItem(qs(caption), items);
            connect(item, &QPushButton::clicked, this, [this, caption] {
                if (itemClicked) itemClicked(caption);
            });
            itemsLayout->addWidget(item);
        }
        layout_->insertWidget(at++, header);
        layout_->insertWidget(at++, items);
        connect(header, &QToolButton::toggled, this, [header, items](bool on) {
            header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
            items->setVisible(on);
        });
        shown_.push_back({header, items});
    }
}

QAbstractButton* NavigationBar::item(const QString& caption) const {
    for (const Group& g : shown_)
        for (QPushButton* b : g.items->findChildren<QPushButton*>())
            if (b->text() == caption) return b;
    return nullptr;
}

QAbstractButton* NavigationBar::groupHeader(const QString& caption) const {
    for (const Group& g : shown_)
        if (g.header->text() == caption) return g.header;
    return nullptr;
}

void NavigationBar::setExpanded(int group, bool expanded) {
    if (group >= 0 && group < static_cast<int>(shown_.size()))
        shown_[group].header->setChecked(expanded);
}

bool NavigationBar::isExpanded(int group) const {
    return group >= 0 && group < static_cast<int>(shown_.size()) &&
           shown_[group].header->isChecked();
}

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
    connect(relogin, &QAction::triggered, this,
            [this] { call([this] { model_.ReLoginClick(); }); });
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // Banner over navigation | child screens | side panels.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Banner(central));

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    navigation_ = new NavigationBar(splitter);
    navigation_->itemClicked = [this](const std::string& caption) {
        call([this, caption] { model_.OpenNavigationItem(caption); });
    };
    mdi_ = new QMdiArea(splitter);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setBackground(QColor(0xe9, 0xee, 0xf4));

    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(2, 2, 2, 2);
    auto* statsBox = new FlatGroupBox(QStringLiteral("统计信息"), side);
    auto* statsLayout = new QVBoxLayout(statsBox);
    statistics_ = new PanelGrid(QStringLiteral("项目"), QStringLiteral("金额"), statsBox);
    statsLayout->addWidget(statistics_);
    auto* warnBox = new FlatGroupBox(QStringLiteral("预警信息"), side);
    auto* warnLayout = new QVBoxLayout(warnBox);
    warnings_ = new PanelGrid(QStringLiteral("预警项"), QStringLiteral("预警数"), warnBox);
    warnLayout->addWidget(warnings_);
    sideLayout->addWidget(statsBox, 1);
    sideLayout->addWidget(warnBox, 1);

    splitter->addWidget(navigation_);
    splitter->addWidget(mdi_);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({185, 800, 210});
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
    panels_ = new QTimer(this);
    connect(panels_, &QTimer::timeout, this, [this] { call([this] { model_.RefreshPanels(); }); });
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
    // Child windows go before their models; nothing may call back into this object after.
    closeAllScreens();
    children_.onOpened = nullptr;
    children_.onActivate = nullptr;
    children_.onClosing = nullptr;
    children_.onTerminate = nullptr;
    if (model_.ctx().host == this) model_.ctx().host = nullptr;
    model_.changed = nullptr;
}

void MainFrameWindow::tick() {
    framework::SetPaneText(
        clockPane_, QStringLiteral("时间"),
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void MainFrameWindow::call(const std::function<void()>& handler) {
    framework::CallHandler(model_.dialogs(), handler, [this] { refreshFromModel(); });
}

void MainFrameWindow::refreshFromModel() {
    if (terminating_) return;
    setWindowTitle(qs(model_.caption()));
    framework::SetPaneText(operatorPane_, QStringLiteral("操作员"), qs(model_.operatorPane));
    framework::SetPaneText(companyPane_, QStringLiteral("单位名称"), qs(model_.companyPane));
    navigation_->setGroups(model_.navigation);
    statistics_->setRows(model_.statistics);
    warnings_->setRows(model_.warnings);
}

// ---- ScreenHost ----

void MainFrameWindow::showScreen(const std::string& screenClass) {
    children_.showScreen(screenClass);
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
    QMdiSubWindow* frame = mdi_->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowIcon(windowIcon());
    frame->resize(window->sizeHint() + QSize(8, 30));
    framework::ScreenModel* key = &screen;
    // Once the window is gone (its close box, or its model said Close()), so is the screen.
    OpenWindow entry{window, {}};
    entry.destroyed = connect(window, &QObject::destroyed, this, [this, key] {
        if (windows_.erase(key)) children_.forget(key);
    });
    windows_[key] = entry;
    frame->showMaximized();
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
        if (!postPendingEdits()) {
            event->ignore();
            return;
        }
    }
    clock_->stop();
    panels_->stop();
    closeAllScreens();
    event->accept();
}

}  // namespace korvell::shell
