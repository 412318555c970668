#pragma once

// Windows of the plan lists, the plan report lists and the plan-line picker.

#include "framework/widgets/base_windows_window.h"
#include "plans/plan_lists.h"

class QLabel;
class QVBoxLayout;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::plans {

// Adds a status bar with one panel, 50 pixels wide, for the plan kind (to layout, when given)
// and returns the panel.
QLabel* AddKindStatusBar(QWidget* window, QVBoxLayout* layout);

// TFjhsclb / TFjhhblb: the list window with a status bar whose one panel shows the plan kind.
class PlanListWindow : public framework::ListWindow {
    Q_OBJECT

  public:
    explicit PlanListWindow(PlanKindList& model, QWidget* parent = nullptr);

    QLabel* kindPanel() const { return kind_; }
    void detach() override;

  protected:
    void showModel() override;

  private:
    PlanKindList* model_;
    QLabel* kind_;
};

// TFjhsel: one read-only grid; a double click on a row picks that plan line.
class PlanPickerWindow : public framework::GridPickerDialog {
    Q_OBJECT

  public:
    explicit PlanPickerWindow(TFjhsel& model, QWidget* parent = nullptr);
};

}  // namespace korvell::plans
