/*
 * Draws and drives a scrolling bar of groups that open and close, with one widget painting the
 * headers and items itself. setGroups flattens the groups into a single list of entries, each
 * header followed by its items, and layoutEntries gives the entries their rectangles. Painting,
 * hit testing, the keyboard and accessibility read those rectangles and name entries by index; an
 * empty rectangle marks an entry that is not shown. Mouse, keys and accessible actions meet in
 * NavigationBar::activate, which toggles a header's group or passes an item's caption to
 * itemClicked. Since indices lose their meaning when the entries are rebuilt, setGroups resets the
 * list before the new layout and announces the new parts last.
 */
#include "shell/navigation_bar_window.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>

#include "framework/accessibility_window.h"
#include "framework/qt_text_window.h"

namespace korvell::shell {

namespace {

// Order counts: the same captions in another sequence are a different navigation, because entry
// indices follow that order.
bool sameGroups(const std::vector<NavigationGroup>& a, const std::vector<NavigationGroup>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].caption != b[i].caption || a[i].items != b[i].items) return false;
    return true;
}

// The geometry of the bar: a margin of 2 around everything and between the blocks; a header's
// caption 22 pixels in, an item's 10 pixels into its row, the items indented by 6.
constexpr int kMargin = 2;
// Added to kMargin on the item's side: in a list 200 wide an item starts at x = 8 and is 200 - 4 -
// 6 - 2 = 188 wide, while a header starts at 2 and is 196 wide.
constexpr int kItemsLeft = 6;
constexpr int kItemsRight = 2;
// Applied to open groups, on top of kMargin: the first item starts 2 + 2 = 4 pixels below its
// header.
constexpr int kItemsTop = 2;
constexpr int kItemsBottom = 4;

// The floor of 26 holds up to a font height of 18; a font of height 20 gives 28.
int headerHeight(const QFontMetrics& fm) {
    return std::max(26, fm.height() + 8);
}
// Item rows touch each other, so this is also the distance from one item to the next.
int itemHeight(const QFontMetrics& fm) {
    return fm.height() + 6;
}

// The dotted frame around the header or item that has the keyboard focus.
void drawFocusFrame(QPainter& p, const QRect& r) {
    // paintHeader leaves antialiasing on, which would blur the one-pixel dots.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x1d, 0x3d, 0x6b), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so callers take one pixel more off the right and bottom than off the left and top.
    p.drawRect(r);
}

// The navigation's scroll bar, in flat colours: the style's gradient groove, taller than about
// a hundred rows, is handed by Qt's raster engine to a pool of threads that the start-up would
// have to create and wait for.
class FlatScrollBar : public QScrollBar {
  public:
    using QScrollBar::QScrollBar;

  protected:
    // The style still supplies the places of the handle and arrows, so what is painted matches
    // where QScrollBar reacts to the mouse; the groove and handle are plain fills.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Window).darker(104));
        const QRect handle =
            style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
        // Without a range to scroll, or while disabled, the bar shows just its groove and arrows.
        if (isEnabled() && maximum() > minimum() && handle.isValid()) {
            const bool pressed = isSliderDown();
            // The dark fill is covered by a face one pixel smaller on each side, and what remains
            // visible is the handle's outline.
            p.fillRect(handle.adjusted(1, 0, -1, 0), pal.color(QPalette::Dark));
            p.fillRect(handle.adjusted(2, 1, -2, -1),
                       pressed ? pal.color(QPalette::Mid) : pal.color(QPalette::Button));
        }
        // The pair is copied into the loop variables, so `arrow` can be replaced below for a
        // horizontal bar.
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// The widget that paints the headers and items and takes the mouse and the keys.

class NavigationList : public QWidget {
  public:
    // Hovering needs mouse tracking: without it Qt sends move events just while a button is held.
    explicit NavigationList(NavigationBar* bar) : QWidget(bar), bar_(bar) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAccessibleName(QStringLiteral("导航"));
    }

    NavigationBar* bar() const { return bar_; }
    int count() const { return static_cast<int>(bar_->entries_.size()); }
    const NavigationBar::Entry& entry(int i) const { return bar_->entries_[i]; }
    // Accepts any index, -1 included, so callers can pass an unset hover, press or focus index
    // without checking it first.
    bool shown(int i) const { return i >= 0 && i < count() && !entry(i).rect.isEmpty(); }
    int current() const { return current_; }
    int hovered() const { return hover_; }

    // Used as the minimum size too, so the resizable scroll area does not squeeze the list below
    // its full height and scrolls it instead.
    QSize sizeHint() const override { return {minWidth_, height_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The early return ends the circle of resize, layoutEntries and updateGeometry: both measures
    // depend on font, captions and open groups but not on the width, so a layout caused by a
    // resize reports the same values.
    void setMeasures(int minWidth, int height) {
        if (minWidth == minWidth_ && height == height_) return;
        minWidth_ = minWidth;
        height_ = height;
        updateGeometry();
    }
    // The entries were made again: nothing is under the mouse, pressed or current any more.
    void reset() {
        // An old index could now name another entry; with pressed_ at -1, a button released after
        // the rebuild activates nothing.
        hover_ = pressed_ = -1;
        current_ = -1;
        unsetCursor();
        update();
    }
    // The entries' places changed (a group opened or closed).
    void relaid() {
        // The focus frame on an item of a group just closed goes to the group's header.
        while (current_ >= 0 && current_ < count() && !shown(current_)) --current_;
        // The walk above stops at the first shown entry: with header 3 closed over items 4 to 6, a
        // current index of 5 goes to 4 and then 3. An index past the end skips the walk and is
        // dropped here.
        if (!shown(current_)) current_ = -1;
        if (!shown(hover_)) hover_ = -1;
        update();
    }

    // An empty rectangle contains no point, so hidden items are not hit; the gaps between blocks
    // give -1.
    int entryAt(const QPoint& at) const {
        for (int i = 0; i < count(); ++i)
            if (entry(i).rect.contains(at)) return i;
        return -1;
    }

    void setCurrent(int i);
    // What a click on entry `i` does.
    void activate(int i) { bar_->activate(i); }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            const NavigationBar::Entry& en = entry(i);
            // Scrolling and hovering expose small areas, so entries outside the exposed rectangle
            // are skipped.
            if (en.rect.isEmpty() || !en.rect.intersects(e->rect())) continue;
            // Each entry changes pen, brush, font or render hints; without save and restore a
            // hovered item's underline would carry over to the rows after it.
            p.save();
            if (en.header)
                paintHeader(p, i);
            else
                paintItem(p, i);
            p.restore();
        }
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Rectangles depend on the width and not on the height, so a change of height alone needs
        // no new layout.
        if (e->oldSize().width() != width()) bar_->layoutEntries();
    }
    void changeEvent(QEvent* e) override {
        // Row heights and the minimum width come from the font's metrics.
        if (e->type() == QEvent::FontChange) bar_->layoutEntries();
        QWidget::changeEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const int i = entryAt(e->position().toPoint());
        if (i != hover_) {
            // Both the entry left and the one entered are repainted; updateEntry ignores -1 on
            // either side.
            updateEntry(hover_);
            hover_ = i;
            updateEntry(hover_);
            if (i >= 0 && !entry(i).header)
                setCursor(Qt::PointingHandCursor);
            else
                unsetCursor();
        }
        QWidget::mouseMoveEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        // Repainting must be asked for before hover_ is cleared, while the index is still known.
        updateEntry(hover_);
        hover_ = -1;
        unsetCursor();
        QWidget::leaveEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        // A press just marks the entry and makes it current; the action waits for the release.
        pressed_ = entryAt(e->position().toPoint());
        if (pressed_ >= 0) setCurrent(pressed_);
        updateEntry(pressed_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
        const int i = pressed_;
        // Cleared before activate, which may run a handler that opens a dialog or rebuilds the
        // entries; the list must not look pressed or hold an old index meanwhile.
        pressed_ = -1;
        updateEntry(i);
        // Releasing over another entry or a gap cancels the click.
        if (i >= 0 && entryAt(e->position().toPoint()) == i) bar_->activate(i);
    }

    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // At either end nextShown gives -1 and the current entry stays; the key still
                // counts as handled, so the scroll area does not act on it as well.
                const int n = nextShown(current_, e->key() == Qt::Key_Down ? 1 : -1);
                if (n >= 0) setCurrent(n);
                return;
            }
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (shown(current_)) bar_->activate(current_);
                return;
            default:
                QWidget::keyPressEvent(e);
        }
    }
    // Tab and Backtab go from one header or item to the next, and leave the bar at its ends.
    bool focusNextPrevChild(bool next) override {
        if (hasFocus()) {
            // Returning true tells Qt the move is done and focus stays in this widget; with no
            // further entry the base class passes it to the neighbouring widget.
            const int n = nextShown(current_, next ? 1 : -1);
            if (n >= 0) {
                setCurrent(n);
                return true;
            }
        }
        return QWidget::focusNextPrevChild(next);
    }
    void focusInEvent(QFocusEvent* e) override {
        // Tab enters at the first shown entry, whatever was current before. In an empty bar
        // nextShown gives -1, which setCurrent ignores.
        if (e->reason() == Qt::TabFocusReason || !shown(current_))
            setCurrent(nextShown(-1, 1));
        else if (e->reason() == Qt::BacktabFocusReason)
            setCurrent(nextShown(count(), -1));
        else
            setCurrent(current_);
        QWidget::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        // Removes the frame but keeps current_, so the place is remembered.
        updateEntry(current_);
        QWidget::focusOutEvent(e);
    }

  private:
    // The search begins one step beyond `from`: -1 with step 1 covers the list from its first
    // entry, count() with step -1 from its last. With header 3 closed over items 4 to 6, going
    // down from 3 gives 7.
    int nextShown(int from, int step) const {
        for (int i = from + step; i >= 0 && i < count(); i += step)
            if (shown(i)) return i;
        return -1;
    }
    void updateEntry(int i) {
        if (shown(i)) update(entry(i).rect);
    }

    // A header's face, shaded top to bottom with rounded corners, in `r`.
    static void paintFace(QPainter& p, const QRect& r, bool down) {
        p.setRenderHint(QPainter::Antialiasing);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 to end the gradient
        // at the true edge.
        QLinearGradient face(0, r.top(), 0, r.bottom() + 1);
        face.setColorAt(0, down ? QColor(0xc4, 0xd6, 0xec) : QColor(0xdb, 0xe7, 0xf4));
        face.setColorAt(1, down ? QColor(0xa8, 0xc2, 0xe0) : QColor(0xb9, 0xcf, 0xe8));
        p.setPen(QColor(0x8e, 0xa9, 0xc8));
        p.setBrush(face);
        // The half-pixel inset puts the one-pixel outline on pixel centres; on whole coordinates
        // antialiasing would spread it over two rows.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

    void paintHeader(QPainter& p, int i) {
        const NavigationBar::Entry& en = entry(i);
        const QRect r = en.rect;
        // The pressed look goes when the mouse is dragged off the entry and returns when it comes
        // back, matching what a release would do.
        const bool down = pressed_ == i && hover_ == i;
        if (down) {
            paintFace(p, r, true);
        } else {
            // The headers share one size: their face is drawn once and copied.
            const qreal dpr = devicePixelRatioF();
            // Redrawn when the header size or the screen's pixel ratio changes. The face's colours
            // are fixed, so palette changes do not matter.
            if (face_.isNull() || face_.deviceIndependentSize().toSize() != r.size() ||
                face_.devicePixelRatio() != dpr) {
                // Sized in device pixels: a 200 by 26 header at ratio 1.5 needs 300 by 39.
                face_ = QPixmap((QSizeF(r.size()) * dpr).toSize());
                face_.setDevicePixelRatio(dpr);
                // A new pixmap's content is undefined, and the corners outside the rounded face
                // must let the background through.
                face_.fill(Qt::transparent);
                QPainter fp(&face_);
                paintFace(fp, QRect(QPoint(0, 0), r.size()), false);
            }
            p.drawPixmap(r.topLeft(), face_);
        }
        p.setRenderHint(QPainter::Antialiasing);

        // The arrow: down while the group is open, right while it is closed.
        const QPointF c(r.left() + 11, r.top() + r.height() / 2.0);
        QPolygonF arrow;
        if (bar_->isExpanded(en.group))
            arrow << c + QPointF(-4, -2) << c + QPointF(4, -2) << c + QPointF(0, 3);
        else
            arrow << c + QPointF(-2, -4) << c + QPointF(3, 0) << c + QPointF(-2, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x3d, 0x6b));
        p.drawPolygon(arrow);

        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(22, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, en.caption);
        if (hasFocus() && current_ == i) drawFocusFrame(p, r.adjusted(2, 2, -3, -3));
    }

    void paintItem(QPainter& p, int i) {
        const NavigationBar::Entry& en = entry(i);
        const QRect r = en.rect;
        const bool down = pressed_ == i && hover_ == i;
        const bool hot = hover_ == i || down;
        if (down) p.fillRect(r, QColor(0xdb, 0xe7, 0xf4));
        if (hot) {
            // The copy of the widget's font keeps its size, so the underline does not alter the
            // measures layoutEntries used.
            QFont f = font();
            f.setUnderline(true);
            p.setFont(f);
        }
        p.setPen(hot ? QColor(0x1d, 0x3d, 0x6b) : palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(10, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, en.caption);
        if (hasFocus() && current_ == i) drawFocusFrame(p, r.adjusted(1, 1, -2, -2));
    }

    // Owns the entries; this widget keeps just indices into them.
    NavigationBar* bar_;
    // The unpressed header face, shared by the headers.
    QPixmap face_;
    int minWidth_ = 0;
    int height_ = 0;
    // This and the two below are entry indices, -1 for none.
    int hover_ = -1;
    int pressed_ = -1;
    int current_ = -1;
};

// ---------------------------------------------------------------------------------------------
// Accessibility: the list's children are its headers and items, each a button named by its
// caption whose press does what a click does; a header is checked while its group is open.

namespace {

// Holds an index rather than a copy of the entry, so caption, place and state are read fresh at
// each request. The QPointer makes it invalid once the list is destroyed, and a shorter entry list
// does the same for indices beyond its end.
class NavigationEntryAccessible : public framework::PaintedPart, public QAccessibleActionInterface {
  public:
    NavigationEntryAccessible(NavigationList* list, int index)
        : PaintedPart(list), list_(list), index_(index) {}

    bool isValid() const override { return list_ && index_ < list_->count(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return list_->entry(index_).caption;
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = list_->entry(index_).rect;
        // Accessibility expects screen coordinates, while entries are placed in the list's own.
        return r.isEmpty() ? QRect() : QRect(list_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        // Items of a closed group remain parts, marked invisible, so that indices stay equal to
        // entry indices.
        if (!list_->isVisible() || !list_->shown(index_)) s.invisible = true;
        if (list_->hasFocus() && list_->current() == index_) s.focused = true;
        if (list_->hovered() == index_) s.hotTracked = true;
        const NavigationBar::Entry& en = list_->entry(index_);
        if (en.header) {
            const bool open = list_->bar()->isExpanded(en.group);
            s.checkable = true;
            s.checked = open;
            s.expandable = true;
            s.expanded = open;
            s.collapsed = !open;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: the action interface is a second base class at its own address, which
        // a plain `this` passed as void* would miss.
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid()) return {};
        // Both names lead to the same activation, which toggles a header anyway.
        if (list_->entry(index_).header) return {pressAction(), toggleAction()};
        return {pressAction()};
    }
    // Answers at once: an item whose screen is a modal dialog opens it from the event loop,
    // not inside the caller's request.
    void doAction(const QString& name) override {
        if (!isValid() || !actionNames().contains(name)) return;
        // The timer carries the list and index instead of this object, which may be gone by then.
        // With the list as context the call is dropped if the list is destroyed first, and
        // activate checks the index again.
        QTimer::singleShot(0, list_, [list = list_, index = index_] {
            if (list) list->activate(index);
        });
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        return name == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

  private:
    QPointer<NavigationList> list_;
    int index_;
};

// Part numbers are entry indices, hidden items included.
class NavigationListAccessible : public framework::PaintedWidget {
  public:
    explicit NavigationListAccessible(NavigationList* list)
        : PaintedWidget(list, QAccessible::List), list_(list) {}

  protected:
    int partCount() const override { return list_->count(); }
    QAccessibleInterface* makePart(int index) const override {
        return new NavigationEntryAccessible(list_, index);
    }
    int partAt(const QPoint& at) const override { return list_->entryAt(at); }

  private:
    NavigationList* list_;
};

QAccessibleInterface* navigationFactory(const QString&, QObject* object) {
    // NavigationList has no Q_OBJECT, so its class name cannot identify it and the cast must. Null
    // leaves other objects to Qt's remaining factories.
    if (auto* list = dynamic_cast<NavigationList*>(object))
        return new NavigationListAccessible(list);
    return nullptr;
}

}  // namespace

// Ignores entries that are not shown, which keeps the focus frame off items of closed groups.
void NavigationList::setCurrent(int i) {
    if (!shown(i)) return;
    const int before = current_;
    current_ = i;
    updateEntry(before);
    updateEntry(current_);
    const QRect r = entry(i).rect;
    // Centre plus half the height brings the whole row into view, with kMargin to spare: a row of
    // 22 asks for 11 + 2 = 13 pixels above and below its centre.
    bar_->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2 + kMargin);
    // Announced for a real change while the list has focus, so clicking the current entry again is
    // not reported twice.
    if (hasFocus() && before != i) framework::PaintedWidget::PartEvent(this, i, QAccessible::Focus);
}

// ---------------------------------------------------------------------------------------------
// NavigationBar

NavigationBar::NavigationBar(QWidget* parent) : QScrollArea(parent) {
    // The static runs the installation once per process, however many bars are created; the comma
    // expression just gives it a value to store.
    static const bool factoryInstalled = (QAccessible::installFactory(navigationFactory), true);
    (void)factoryInstalled;
    // The list takes the viewport's width, and its resizeEvent then lays the entries out.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, this));
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(QStringLiteral("导航"));
    // Must be assigned before setWidget, which may resize the list and so enter layoutEntries,
    // where list_ is used.
    list_ = new NavigationList(this);
    setWidget(list_);
    layoutEntries();
}

QWidget* NavigationBar::listWidget() const {
    return list_;
}

void NavigationBar::setGroups(const std::vector<NavigationGroup>& groups) {
    // Unchanged groups keep their open or closed state, the current entry and the scroll position.
    if (sameGroups(groups, groups_) && expanded_.size() == groups.size()) return;
    groups_ = groups;
    // A changed navigation starts with its groups open, even those that were closed before.
    expanded_.assign(groups_.size(), true);
    entries_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        // Groups A (x, y) and B (z) become A, x, y, B, z: B is group 1 but entry 3.
        entries_.push_back({true, static_cast<int>(g), framework::qs(groups_[g].caption), {}});
        for (const std::string& item : groups_[g].items)
            entries_.push_back({false, static_cast<int>(g), framework::qs(item), {}});
    }
    list_->reset();
    layoutEntries();
    framework::PaintedWidget::PartsChanged(list_);
}

// Places the entries from top to bottom. With a font height of 16, a header at y = 2 ends at 28,
// its two items start at 32 and 54, and the next header is at 76 + 4 + 2 = 82; if that group is
// closed and last, the list is 82 + 26 + 2 = 110 high.
void NavigationBar::layoutEntries() {
    const QFontMetrics fm = list_->fontMetrics();
    const int hh = headerHeight(fm), ih = itemHeight(fm);
    const int w = list_->width();
    int minWidth = 0;
    int y = kMargin;
    // Each pass takes one header and then its items, relying on setGroups putting a header before
    // its items.
    for (std::size_t i = 0; i < entries_.size();) {
        Entry& header = entries_[i];
        const int g = header.group;
        const bool open = isExpanded(g);
        if (i > 0) y += kMargin;
        header.rect = QRect(kMargin, y, w - 2 * kMargin, hh);
        // The 30 covers the 22 pixels before the caption, the 4 after it and 4 to spare.
        minWidth = std::max(minWidth, fm.horizontalAdvance(header.caption) + 30 + 2 * kMargin);
        y += hh;
        ++i;
        if (open) y += kMargin + kItemsTop;
        for (; i < entries_.size() && !entries_[i].header; ++i) {
            Entry& item = entries_[i];
            // Hidden items count as well, so the minimum width does not jump when a group opens or
            // closes.
            minWidth = std::max(minWidth, fm.horizontalAdvance(item.caption) + 20 + 2 * kMargin +
                                              kItemsLeft + kItemsRight);
            if (!open) {
                item.rect = QRect();
                continue;
            }
            item.rect =
                QRect(kMargin + kItemsLeft, y, w - 2 * kMargin - kItemsLeft - kItemsRight, ih);
            y += ih;
        }
        if (open) y += kItemsBottom;
    }
    list_->setMeasures(minWidth, y + kMargin);
    // Comes after the rectangles are set, since it uses them to find out what is still shown.
    list_->relaid();
}

// The kind is part of the search because a group and an item may share a caption; among duplicates
// of one kind the first wins.
int NavigationBar::indexOf(const QString& caption, bool header) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].header == header && entries_[i].caption == caption)
            return static_cast<int>(i);
    return -1;
}

// In the list widget's coordinates, not the bar's. Empty for an unknown caption and for an item in
// a closed group alike.
QRect NavigationBar::itemRect(const QString& caption) const {
    const int i = indexOf(caption, false);
    return i >= 0 ? entries_[i].rect : QRect();
}

QRect NavigationBar::groupHeaderRect(const QString& caption) const {
    const int i = indexOf(caption, true);
    return i >= 0 ? entries_[i].rect : QRect();
}

// Reaches items in closed groups too; true means the caption was found, not that a screen opened.
bool NavigationBar::clickItem(const QString& caption) {
    const int i = indexOf(caption, false);
    if (i < 0) return false;
    activate(i);
    return true;
}

void NavigationBar::activate(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    const Entry& en = entries_[index];
    if (en.header) {
        setExpanded(en.group, !isExpanded(en.group));
        return;
    }
    // Copied first because the handler may call setGroups, which clears entries_ and would leave
    // `en` dangling.
    const std::string caption = en.caption.toStdString();
    if (itemClicked) itemClicked(caption);
}

void NavigationBar::setExpanded(int group, bool expanded) {
    // Asking for the state a group already has causes neither a layout nor an event.
    if (group < 0 || group >= static_cast<int>(expanded_.size()) || expanded_[group] == expanded)
        return;
    expanded_[group] = expanded;
    layoutEntries();
    QAccessible::State changed;
    // In this event a set flag means that the state changed, not that it is now on; the reader
    // asks the header for the new value.
    changed.expanded = changed.collapsed = changed.checked = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].header && entries_[i].group == group) {
            QAccessibleStateChangeEvent e(list_, changed);
            // The child number is the header's entry index, which differs from the group number
            // once an earlier group has items.
            e.setChild(static_cast<int>(i));
            QAccessible::updateAccessibility(&e);
        }
    }
}

bool NavigationBar::isExpanded(int group) const {
    // A group number out of range counts as closed.
    return group >= 0 && group < static_cast<int>(expanded_.size()) && expanded_[group];
}

}  // namespace korvell::shell
