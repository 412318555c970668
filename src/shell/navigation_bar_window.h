#pragma once

#include <QRect>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "shell/main_window.h"

namespace korvell::shell {

class NavigationList;

// The navigation bar: collapsible groups, each a header and its items. A click on an item calls
// back with the item's caption; a click on a header opens or closes its group.
//
// One widget paints all the headers and items (as a button each, the bar cost the start-up
// more than the rest of the main window). It behaves as buttons would: the mouse underlines the
// item under it, Tab and the arrow keys move a focus frame from one to the next, Space or Enter
// presses the one in the frame, and a screen reader finds every header and item by its caption,
// with the action a click has.
class NavigationBar : public QScrollArea {
    Q_OBJECT

  public:
    explicit NavigationBar(QWidget* parent = nullptr);

    // Rebuilt only when the groups differ from those shown; every group starts open.
    void setGroups(const std::vector<NavigationGroup>& groups);
    const std::vector<NavigationGroup>& groups() const { return groups_; }

    // Whether the bar has an item or a group header of that caption.
    bool hasItem(const QString& caption) const { return indexOf(caption, false) >= 0; }
    bool hasGroupHeader(const QString& caption) const { return indexOf(caption, true) >= 0; }
    // Where it is drawn, in listWidget()'s coordinates; empty for an item of a closed group or
    // a caption the bar does not have.
    QRect itemRect(const QString& caption) const;
    QRect groupHeaderRect(const QString& caption) const;
    // Does what a click on the item does (also in a closed group); false when there is none.
    bool clickItem(const QString& caption);

    void setExpanded(int group, bool expanded);
    bool isExpanded(int group) const;

    // The widget that paints the headers and items.
    QWidget* listWidget() const;

    std::function<void(const std::string& caption)> itemClicked;

    // One header or item, in the order they are drawn.
    struct Entry {
        bool header;
        int group;
        QString caption;
        QRect rect;  // empty while hidden (an item of a closed group)
    };

  private:
    friend class NavigationList;
    int indexOf(const QString& caption, bool header) const;
    // Lays the entries out again for the list's width and font.
    void layoutEntries();
    // What a click on entry `index` does.
    void activate(int index);

    std::vector<NavigationGroup> groups_;
    std::vector<bool> expanded_;
    std::vector<Entry> entries_;
    NavigationList* list_;
};

}  // namespace korvell::shell
