#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"

namespace korvell::framework {

// One category of a tree: its key (the category code), the text shown ("code/name") and its
// parent's key.
struct CategoryNode {
    std::string key;
    std::string text;
    std::string parentKey;
    int parent = -1;            // index of the parent node; -1 at the top level
    int depth = 0;              // 0 at the top level
    std::vector<int> children;  // indexes, in the order the query returned them
};

// The model of a read-only, data-bound tree view of categories: nodes built from a query with
// a key field, a display field and a parent field, kept in the query's order (code order) and
// shown fully expanded. A node whose parent field is empty, or names no node of the result,
// stands at the top level. One node may be current (the one the person clicked).
class CategoryTree {
  public:
    // The statement every category tree shows: code, "code/name" and parent code.
    static constexpr const char* kStatement =
        "SELECT flbm,flbm+'/'+flmc as flmc,ffl FROM chfl order by flbm";

    CategoryTree() = default;
    CategoryTree(std::string keyField, std::string displayField, std::string parentField);

    std::string keyField = "flbm";
    std::string displayField = "flmc";
    std::string parentField = "ffl";

    // Runs statement on query (closed, set and opened) and builds the nodes from it. The
    // current node is kept when its key is still there.
    void Refresh(db::Query& query, std::string_view statement = kStatement);
    // Builds the nodes from an open query (whatever row it stands on is left moved).
    void Load(db::Query& query);
    void Clear();

    const std::vector<CategoryNode>& nodes() const { return nodes_; }
    // Indexes of the top-level nodes, in order.
    const std::vector<int>& roots() const { return roots_; }
    bool empty() const { return nodes_.empty(); }
    // Index of the node with that key; -1 when none.
    int find(std::string_view key) const;

    // The current node: -1 when none.
    int current() const { return current_; }
    // Makes a node current; false (and no current node) for an index out of range.
    bool setCurrent(int index);
    // Makes the node with that key current; false (and no current node) when none has it.
    bool selectKey(std::string_view key);
    bool hasCurrent() const { return current_ >= 0; }
    // Key and text of the current node; empty text when none.
    std::string currentKey() const;
    std::string currentText() const;

  private:
    std::vector<CategoryNode> nodes_;
    std::vector<int> roots_;
    int current_ = -1;
};

}  // namespace korvell::framework
