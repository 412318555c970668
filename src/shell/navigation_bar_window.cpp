#include "shell/navigation_bar_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>

#include "framework/widgets/qt_text_window.h"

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

// Draws a group's header row as a shaded face with rounded corners and an arrow (down while
// the group is open), an item as its caption (underlined under the mouse), and the dotted frame
// on the current row while the tree has the focus. The rows' sizes come from the font alone.
class NavigationDelegate : public QStyledItemDelegate {
  public:
    NavigationDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    // Only the height counts: the rows are as wide as the tree, which never scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int h = option.fontMetrics.height();
        return {1, index.parent().isValid() ? h + 6 : std::max(26, h + 8) + 2};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.parent().isValid()) {
            p->save();
            const bool hot = option.state & QStyle::State_MouseOver;
            if (hot) {
                QFont f = option.font;
                f.setUnderline(true);
                p->setFont(f);
            }
            p->setPen(hot ? QColor(0x1d, 0x3d, 0x6b) : option.palette.color(QPalette::ButtonText));
            p->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        index.data().toString());
            if (option.state & QStyle::State_HasFocus)
                drawFocusFrame(p, option.rect.adjusted(1, 1, -2, -2));
            p->restore();
            return;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(2, 2, -2, 0);
        const bool down = option.state & QStyle::State_Sunken;
        if (down) {
            paintFace(*p, r, true);
        } else {
            // The headers share one size: their face is drawn once and copied.
            const qreal dpr = p->device()->devicePixelRatioF();
            if (face_.isNull() || face_.deviceIndependentSize().toSize() != r.size() ||
                face_.devicePixelRatio() != dpr) {
                face_ = QPixmap((QSizeF(r.size()) * dpr).toSize());
                face_.setDevicePixelRatio(dpr);
                face_.fill(Qt::transparent);
                QPainter fp(&face_);
                paintFace(fp, QRect(QPoint(0, 0), r.size()), false);
            }
            p->drawPixmap(r.topLeft(), face_);
        }

        const QPointF c(r.left() + 11, r.top() + r.height() / 2.0);
        QPolygonF arrow;
        if (view_->isExpanded(index))
            arrow << c + QPointF(-4, -2) << c + QPointF(4, -2) << c + QPointF(0, 3);
        else
            arrow << c + QPointF(-2, -4) << c + QPointF(3, 0) << c + QPointF(-2, 4);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x1d, 0x3d, 0x6b));
        p->drawPolygon(arrow);

        p->setPen(option.palette.color(QPalette::ButtonText));
        p->setFont(option.font);
        p->drawText(r.adjusted(22, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
        if (option.state & QStyle::State_HasFocus) drawFocusFrame(p, r.adjusted(2, 2, -3, -3));
        p->restore();
    }

  private:
    // A header's face, shaded top to bottom with rounded corners, in `r`.
    static void paintFace(QPainter& p, const QRect& r, bool down) {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient face(0, r.top(), 0, r.bottom() + 1);
        face.setColorAt(0, down ? QColor(0xc4, 0xd6, 0xec) : QColor(0xdb, 0xe7, 0xf4));
        face.setColorAt(1, down ? QColor(0xa8, 0xc2, 0xe0) : QColor(0xb9, 0xcf, 0xe8));
        p.setPen(QColor(0x8e, 0xa9, 0xc8));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    static void drawFocusFrame(QPainter* p, const QRect& r) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(QColor(0x1d, 0x3d, 0x6b), 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
    }

    QTreeView* view_;
    mutable QPixmap face_;
};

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

NavigationBar::NavigationBar(QWidget* parent)
    : QTreeView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setItemDelegate(new NavigationDelegate(this));
    setHeaderHidden(true);
    // The headers' faces show whether a group is open; the items are indented under them.
    setRootIsDecorated(false);
    setIndentation(16);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new FlatScrollBar(Qt::Vertical, this));
    setMouseTracking(true);
    setUniformRowHeights(false);
    setAccessibleName(QStringLiteral("导航"));
    connect(this, &QAbstractItemView::clicked, this, &NavigationBar::activateRow);
}

void NavigationBar::setGroups(const std::vector<NavigationGroup>& groups) {
    if (sameGroups(groups, groups_) && model_->rowCount() == static_cast<int>(groups.size()))
        return;
    groups_ = groups;
    model_->clear();
    for (const NavigationGroup& group : groups_) {
        auto* header = new QStandardItem(framework::qs(group.caption));
        header->setEditable(false);
        for (const std::string& item : group.items) {
            auto* row = new QStandardItem(framework::qs(item));
            row->setEditable(false);
            header->appendRow(row);
        }
        model_->appendRow(header);
    }
    expandAll();
}

QModelIndex NavigationBar::groupIndex(const QString& caption) const {
    for (int g = 0; g < model_->rowCount(); ++g)
        if (model_->item(g)->text() == caption) return model_->index(g, 0);
    return {};
}

QModelIndex NavigationBar::itemIndex(const QString& caption) const {
    for (int g = 0; g < model_->rowCount(); ++g) {
        QStandardItem* header = model_->item(g);
        for (int i = 0; i < header->rowCount(); ++i)
            if (header->child(i)->text() == caption) return header->child(i)->index();
    }
    return {};
}

bool NavigationBar::clickItem(const QString& caption) {
    const QModelIndex index = itemIndex(caption);
    if (!index.isValid()) return false;
    activateRow(index);
    return true;
}

void NavigationBar::activateRow(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (!index.parent().isValid()) {
        setExpanded(index.row(), !isExpanded(index.row()));
        return;
    }
    const std::string caption = index.data().toString().toStdString();
    if (itemClicked) itemClicked(caption);
}

void NavigationBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            activateRow(currentIndex());
            return;
        default:
            QTreeView::keyPressEvent(event);
    }
}

void NavigationBar::setExpanded(int group, bool expanded) {
    if (group < 0 || group >= model_->rowCount()) return;
    const QModelIndex header = model_->index(group, 0);
    // The focus on an item of a group that closes goes to the group's header.
    if (!expanded && currentIndex().parent() == header) setCurrentIndex(header);
    QTreeView::setExpanded(header, expanded);
}

bool NavigationBar::isExpanded(int group) const {
    return group >= 0 && group < model_->rowCount() &&
           QTreeView::isExpanded(model_->index(group, 0));
}

}  // namespace korvell::shell
