#pragma once

#include <QTreeWidget>
#include <functional>
#include <vector>

#include "framework/category_tree.h"

namespace korvell::framework {

// A read-only tree view of a CategoryTree: one item per node, children under their parent, in
// the tree's order, fully expanded; the tree's current node is the current item.
class CategoryTreeWindow : public QTreeWidget {
    Q_OBJECT

  public:
    explicit CategoryTreeWindow(QWidget* parent = nullptr);

    // Rebuilds the items when the nodes changed (keys, texts or parents), expands everything
    // and shows the current node.
    void showTree(const CategoryTree& tree);

    // A click on a node (its index in the tree's nodes). The owner makes it current in the
    // model and forwards the event to the screen's handler.
    std::function<void(int node)> nodeClicked;

    // The item of a node and the node of an item (-1 for none).
    QTreeWidgetItem* itemForNode(int node) const;
    int nodeOf(const QTreeWidgetItem* item) const;

  private:
    struct Shape {
        std::string key, text;
        int parent;
        bool operator==(const Shape&) const = default;
    };
    std::vector<Shape> shape_;
    std::vector<QTreeWidgetItem*> items_;
};

}  // namespace korvell::framework
