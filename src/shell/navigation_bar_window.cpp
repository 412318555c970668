#include "shell/navigation_bar_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <algorithm>

#include "framework/qt_text_window.h"

namespace korvell::shell {

namespace {

bool sameGroups(const std::vector<NavigationGroup>& a, const std::vector<NavigationGroup>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].caption != b[i].caption || a[i].items != b[i].items) return false;
    return true;
}

// Draws a group's header row as a shaded face with rounded corners and an arrow (down while
// the group is open), and gives headers and items their heights; items are drawn as Qt draws
// them, underlined under the mouse.
class NavigationDelegate : public QStyledItemDelegate {
  public:
    NavigationDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const int h = option.fontMetrics.height();
        s.setHeight(index.parent().isValid() ? h + 6 : std::max(26, h + 8) + 2);
        return s;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.parent().isValid()) {
            QStyleOptionViewItem o(option);
            if (o.state & QStyle::State_MouseOver) o.font.setUnderline(true);
            QStyledItemDelegate::paint(p, o, index);
            return;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(2, 2, -2, 0);
        const bool down = option.state & QStyle::State_Sunken;
        QLinearGradient face(0, r.top(), 0, r.bottom() + 1);
        face.setColorAt(0, down ? QColor(0xc4, 0xd6, 0xec) : QColor(0xdb, 0xe7, 0xf4));
        face.setColorAt(1, down ? QColor(0xa8, 0xc2, 0xe0) : QColor(0xb9, 0xcf, 0xe8));
        p->setPen(QColor(0x8e, 0xa9, 0xc8));
        p->setBrush(face);
        p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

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
        if (option.state & QStyle::State_HasFocus) {
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setPen(QPen(QColor(0x1d, 0x3d, 0x6b), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(2, 2, -3, -3));
        }
        p->restore();
    }

  private:
    QTreeView* view_;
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
