#pragma once

// The window of the two-dimensional table archive's editor; the list is the plain list window.

#include "framework/widgets/base_windows_window.h"
#include "masterdata/matrix_titles.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace korvell::masterdata {

// TFewbEdit: category with 是否颜色 beside it, the title, and the group 颜色 (色号, 英文, 日文)
// that shows only while 是否颜色 is ticked.
class MatrixTitleEditWindow : public framework::EditorDialog {
    Q_OBJECT

  public:
    explicit MatrixTitleEditWindow(TFewbEdit& model, QWidget* parent = nullptr);

    QLineEdit* categoryBox() const { return category_; }
    QLineEdit* titleBox() const { return title_; }
    QCheckBox* colourBox() const { return isColour_; }
    QGroupBox* colourGroup() const { return group_; }
    QLineEdit* colourNumberBox() const { return number_; }
    QLineEdit* englishBox() const { return english_; }
    QLineEdit* japaneseBox() const { return japanese_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    // Gives the focus to the control the model names (after the show step and a save).
    void applyFocus();

    TFewbEdit& model_;
    QLineEdit* category_;
    QLineEdit* title_;
    QCheckBox* isColour_;
    QGroupBox* group_;
    QLineEdit* number_;
    QLineEdit* english_;
    QLineEdit* japanese_;
};

}  // namespace korvell::masterdata
