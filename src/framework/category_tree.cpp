/*
 * Turns the flat rows of a query into a tree whose nodes sit in one vector and refer to each other
 * by index. Load throws the old tree away, links parents and children, computes depths, and
 * restores the selection by key, because indexes do not survive a reload.
 */
#include "framework/category_tree.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace korvell::framework {

CategoryTree::CategoryTree(std::string key, std::string display, std::string parentKey)
    : keyField(std::move(key)),
      displayField(std::move(display)),
      parentField(std::move(parentKey)) {}

void CategoryTree::Clear() {
    nodes_.clear();
    roots_.clear();
    current_ = -1;
}

void CategoryTree::Refresh(db::Query& query, std::string_view statement) {
    query.close();
    query.setSql(statement);
    query.open();
    Load(query);
}

void CategoryTree::Load(db::Query& query) {
    // Copied before Clear(), which empties the nodes and resets the current index.
    const std::string keep = currentKey();
    const bool hadCurrent = hasCurrent();
    Clear();
    for (query.first(); !query.eof(); query.next()) {
        CategoryNode node;
        node.key = query.field(keyField).asString();
        node.text = query.field(displayField).asString();
        node.parentKey = query.field(parentField).asString();
        nodes_.push_back(std::move(node));
    }
    std::unordered_map<std::string, int> byKey;
    // Runs backwards so that the earliest row writes last: if rows 0 and 2 share a key, the map
    // ends with 0.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) byKey[nodes_[i].key] = i;
    // Parents are found after all rows are read, so the order of the rows does not matter;
    // the first node with a key wins when keys repeat.
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        CategoryNode& node = nodes_[i];
        int parent = -1;
        if (!node.parentKey.empty()) {
            auto it = byKey.find(node.parentKey);
            if (it != byKey.end()) parent = it->second;
        }
        // A row that names itself as parent becomes a root.
        if (parent == i) parent = -1;
        node.parent = parent;
        if (parent < 0)
            roots_.push_back(i);
        else
            nodes_[parent].children.push_back(i);
    }
    // Depths top-down. Parents derived from codes cannot form a cycle, but a table written by
    // hand might: a node no root reaches is moved to the top level so that it still shows.
    std::vector<bool> reached(nodes_.size(), false);
    // Uses its own stack instead of recursion, and skips nodes already reached, so a cycle cannot
    // make it run forever.
    auto walk = [&](int root) {
        std::vector<int> stack{root};
        reached[root] = true;
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            for (int c : nodes_[n].children) {
                if (reached[c]) continue;
                reached[c] = true;
                nodes_[c].depth = nodes_[n].depth + 1;
                stack.push_back(c);
            }
        }
    };
    for (int r : roots_) walk(r);
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        if (reached[i]) continue;
        // The parent index is valid here, since nodes without a parent are roots and were reached.
        // If A and B name each other, A leaves B's children and becomes a root, and the walk gives
        // B depth 1.
        auto& siblings = nodes_[nodes_[i].parent].children;
        std::erase(siblings, i);
        nodes_[i].parent = -1;
        nodes_[i].depth = 0;
        roots_.push_back(i);
        walk(i);
    }
    // If the key is no longer among the rows, nothing is selected.
    if (hadCurrent) selectKey(keep);
}

int CategoryTree::find(std::string_view key) const {
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
        if (nodes_[i].key == key) return i;
    return -1;
}

// An index out of range, such as the -1 from a failed find, clears the selection and returns
// false.
bool CategoryTree::setCurrent(int index) {
    current_ = (index >= 0 && index < static_cast<int>(nodes_.size())) ? index : -1;
    return current_ >= 0;
}

bool CategoryTree::selectKey(std::string_view key) {
    return setCurrent(find(key));
}

std::string CategoryTree::currentKey() const {
    return current_ >= 0 ? nodes_[current_].key : std::string();
}

std::string CategoryTree::currentText() const {
    return current_ >= 0 ? nodes_[current_].text : std::string();
}

}  // namespace korvell::framework
