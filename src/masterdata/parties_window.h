#pragma once

// Windows of the customer and supplier archives. The lists are the plain list window; the
// edit dialog and the picker lay out what their PartyConfig names.

#include <string>
#include <vector>

#include "framework/widgets/base_windows_window.h"
#include "masterdata/parties.h"

class QCheckBox;
class QLineEdit;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::masterdata {

// TFkhEdit / TFgysEdit: the text boxes top to bottom on the page "基本信息", then "是否停用".
class PartyEditWindow : public framework::EditorDialog {
    Q_OBJECT

  public:
    explicit PartyEditWindow(PartyEdit& model, QWidget* parent = nullptr);

    // The box of a column (objectName and accessible name say which), or null.
    QLineEdit* box(const std::string& column) const;
    QCheckBox* stoppedBox() const { return stopped_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    PartyEdit& model_;
    std::vector<QLineEdit*> boxes_;  // in the order of the config's fields
    QCheckBox* stopped_;
};

// TFkhdasel / TFgysdasel: one read-only grid; a double click on a row picks it.
class PartyPickerWindow : public framework::GridPickerDialog {
    Q_OBJECT

  public:
    explicit PartyPickerWindow(PartyPicker& model, QWidget* parent = nullptr);
};

}  // namespace korvell::masterdata
