#include "framework/widgets/category_tree_window.h"

#include <QHeaderView>

namespace korvell::framework {

CategoryTreeWindow::CategoryTreeWindow(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    // Hidden, but still read out by accessibility tools: not Qt's default "1".
    setHeaderLabels({QStringLiteral("分类")});
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAccessibleName(QStringLiteral("分类"));
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const int node = nodeOf(item);
        if (node >= 0 && nodeClicked) nodeClicked(node);
    });
}

void CategoryTreeWindow::showTree(const CategoryTree& tree) {
    std::vector<Shape> shape;
    shape.reserve(tree.nodes().size());
    for (const CategoryNode& n : tree.nodes()) shape.push_back({n.key, n.text, n.parent});
    if (shape != shape_) {
        const QSignalBlocker block(this);
        clear();
        items_.assign(tree.nodes().size(), nullptr);
        // Parents first: roots in order, then each node's children in order.
        std::vector<int> pending(tree.roots().rbegin(), tree.roots().rend());
        while (!pending.empty()) {
            const int i = pending.back();
            pending.pop_back();
            const CategoryNode& n = tree.nodes()[i];
            QTreeWidgetItem* item =
                n.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(items_[n.parent]);
            item->setText(0, QString::fromStdString(n.text));
            item->setData(0, Qt::UserRole, i);
            items_[i] = item;
            for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) pending.push_back(*c);
        }
        shape_ = std::move(shape);
        expandAll();
    }
    const QSignalBlocker block(this);
    QTreeWidgetItem* current = itemForNode(tree.current());
    setCurrentItem(current);
    if (!current) clearSelection();
}

QTreeWidgetItem* CategoryTreeWindow::itemForNode(int node) const {
    if (node < 0 || node >= static_cast<int>(items_.size())) return nullptr;
    return items_[node];
}

int CategoryTreeWindow::nodeOf(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    bool ok = false;
    const int node = item->data(0, Qt::UserRole).toInt(&ok);
    return ok ? node : -1;
}

}  // namespace korvell::framework
