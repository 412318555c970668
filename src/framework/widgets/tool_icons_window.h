#pragma once

#include <QIcon>

namespace korvell::framework {

// The two picture lists of the tool bars: the list screens' and the document screens'.
enum class PictureList { List, Document };

// The picture of a tool button by its index in that list: an icon of the desktop's icon theme
// (Adwaita where the desktop has none), Qt's own standard icon where neither has one. An index
// the list does not know gives an empty icon.
QIcon ToolPicture(PictureList list, int index);

}  // namespace korvell::framework
