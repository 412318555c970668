#pragma once

#include <QModelIndex>
#include <QString>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "shell/main_window.h"

class QStandardItemModel;

namespace korvell::shell {

// The navigation bar: a tree of collapsible groups, each a header row and its items. A click
// on an item (or Enter or Space on it) calls back with the item's caption; a click on a header
// (or Enter or Space on it) opens or closes its group, as do the arrow keys Left and Right.
// A Qt tree view over a standard item model, so that a screen reader reads every header and
// item by its caption, with the headers' open or closed state, through Qt's own accessibility.
class NavigationBar : public QTreeView {
    Q_OBJECT

  public:
    explicit NavigationBar(QWidget* parent = nullptr);

    // Rebuilt only when the groups differ from those shown; every group starts open.
    void setGroups(const std::vector<NavigationGroup>& groups);
    const std::vector<NavigationGroup>& groups() const { return groups_; }

    // The row of the item or the group header of that caption; invalid when there is none.
    QModelIndex itemIndex(const QString& caption) const;
    QModelIndex groupIndex(const QString& caption) const;
    bool hasItem(const QString& caption) const { return itemIndex(caption).isValid(); }
    bool hasGroupHeader(const QString& caption) const { return groupIndex(caption).isValid(); }
    // Does what a click on the item does (also in a closed group); false when there is none.
    bool clickItem(const QString& caption);

    void setExpanded(int group, bool expanded);
    bool isExpanded(int group) const;

    std::function<void(const std::string& caption)> itemClicked;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // What a click on the row does.
    void activateRow(const QModelIndex& index);

    std::vector<NavigationGroup> groups_;
    QStandardItemModel* model_;
};

}  // namespace korvell::shell
