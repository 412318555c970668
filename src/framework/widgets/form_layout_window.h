#pragma once

// Lays a form (framework/form.h) out on a page with a QGridLayout: each field's caption
// right-aligned in its caption column, its box beside it, rows as tall as the font needs. The
// caption label has the box as its buddy and the box has the caption as its accessible name;
// Tab follows the fields in the order they were added.

#include <QSize>
#include <QString>
#include <initializer_list>
#include <vector>

#include "framework/form.h"
#include "framework/widgets/qt_text_window.h"

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace korvell::framework {

class FormLayout {
  public:
    // Puts a grid layout of `columns` form columns on `page` (which has no layout yet).
    explicit FormLayout(QWidget* page, int columns = 1);

    // Makes the standard control of `field.kind` on the page (not for Custom), named and
    // captioned, and lays it out. A CodeName field gives its CodeNameEditWindow.
    QWidget* add(const FormField& field);
    template <class W>
    W* add(const FormField& field) {
        return static_cast<W*>(add(field));
    }

    // Lays out a control the window made: `focus` (default: `box`) is what the caption's
    // buddy is, what Tab reaches and what gets the caption as accessible name if it has none.
    template <class Kind>
    void place(const BasicFormField<Kind>& field, QWidget* box, QWidget* focus = nullptr) {
        place(qs(field.caption), box, focus, field.width, field.span);
    }
    void place(const QString& caption, QWidget* box, QWidget* focus = nullptr,
               FormWidth width = FormWidth::Normal, int span = 1);

    // A widget across a whole row, from the first caption column on (a group with fields of
    // its own, a page control). `stretch`: the row takes the height the page has left.
    void addBlock(QWidget* block, bool stretch = false);
    // The next field starts a new row.
    void newRow();

    // The controls Tab reaches, in form order.
    const std::vector<QWidget*>& tabChain() const { return chain_; }
    // Chains Tab through the fields in form order and lets the empty space go below and to the
    // right of the fields. Call once, after the last field.
    void finish();

    QGridLayout* grid() const { return grid_; }
    // The box width a width hint gives with the page's font.
    int boxWidth(FormWidth width) const;

  private:
    QWidget* page_;
    QGridLayout* grid_;
    int columns_;
    int row_ = 0;
    int column_ = 0;
    bool rowUsed_ = false;
    bool stretchRow_ = false;
    bool fullBoxes_ = false;
    std::vector<QWidget*> chain_;
};

// The row of a dialog's closing buttons (保存 and 取消, 确定 and 取消): right-aligned, in the
// order given, with room around them in terms of the font.
QHBoxLayout* ButtonRow(QWidget* window, std::initializer_list<QWidget*> buttons);
// A column of small buttons between two lists (>>, <<, 上, 下), centred in its height.
QVBoxLayout* ButtonColumn(std::initializer_list<QWidget*> buttons);
// A button as narrow as its caption allows (">>", "上"), instead of the style's usual width.
void NarrowButton(QWidget* button);

// Gives a dialog of fixed size the size its layout asks for, at least `least` (the size it has
// with the usual font), so that a larger font or text never cuts a field off.
void FixToContent(QWidget* window, QSize least);

}  // namespace korvell::framework
