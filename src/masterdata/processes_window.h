#pragma once

// The window of the process archive's editor; the list is the plain list window.

#include "framework/widgets/base_windows_window.h"
#include "masterdata/processes.h"

class QLineEdit;

namespace korvell::masterdata {

// TFlcdaEdit: the one box "流程名称".
class ProcessEditWindow : public framework::EditorDialog {
    Q_OBJECT

  public:
    explicit ProcessEditWindow(TFlcdaEdit& model, QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return name_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    void applyFocus();

    TFlcdaEdit& model_;
    QLineEdit* name_;
};

}  // namespace korvell::masterdata
