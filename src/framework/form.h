#pragma once

// A form is a list of fields, each a caption and the control beside it, described as data and
// laid out by the window layer (framework/widgets/form_layout_window.h): captions right-aligned before
// their boxes, the fields in the order of the list, which is also the Tab order. Editors,
// recording dialogs and document headers describe their pages this way, so that a page follows
// the font and the display scale instead of fixed pixel positions.

#include <string>
#include <vector>

namespace korvell::framework {

// The standard controls a field can be.
enum class FormKind {
    Text,      // a line edit
    ReadOnly,  // a read-only line edit showing the field's text
    Password,  // a line edit that shows dots
    Choice,    // a drop-down list to choose from (no typing)
    Check,     // a check box; the caption is its text
    Date,      // a date box (yyyy-MM-dd, with a calendar)
    CodeName,  // a code/name box with its "..." picker button
    Custom,    // a control the window makes itself (a number box, a list, a group of fields)
};

// How wide the box is, in terms of the font: a short box for a date or a number, the usual
// box, a wide one for an address, all the room the row has, or the control's own width (a
// check box or a button, as wide as its caption).
enum class FormWidth { Short, Normal, Wide, Full, Own };

// One field of a form. `Kind` is FormKind, or a subsystem's own list of kinds where its model
// tells its fields apart by kind (the recording dialogs' supplier, stage and yarn boxes).
template <class Kind>
struct BasicFormField {
    Kind kind;
    std::string caption;    // "材料编码"; the box's accessible name and its label's text
    std::string text = {};  // what a read-only box shows
    std::string name = {};  // the control's object name ("clbm"); empty: none
    FormWidth width = FormWidth::Normal;
    // Form columns the field takes (a caption and its box each); 0: the rest of the row.
    int span = 1;
};

using FormField = BasicFormField<FormKind>;

// A form: its fields, top to bottom and (with several columns) left to right.
struct Form {
    std::vector<FormField> fields;
    int columns = 1;
};

}  // namespace korvell::framework
