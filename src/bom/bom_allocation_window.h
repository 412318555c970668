#pragma once

#include "bom/bom_allocation.h"
#include "framework/widgets/base_windows_window.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvell::bom {

// TFbommxedit's window: the groups "颜色" and "尺码" side by side (source, candidates, >> <<,
// chosen titles, 上 下), the part below, 确定 and 取消.
class BomAllocationWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit BomAllocationWindow(TFbommxedit& model, QWidget* parent = nullptr);

    // The widgets of one group.
    struct Group {
        QCheckBox* ticked;
        QComboBox* source;
        QListWidget* candidates;
        QListWidget* chosen;
        QPushButton* right;
        QPushButton* left;
        QPushButton* up;
        QPushButton* down;
        QPushButton* all;  // 全选
    };
    const Group& colourGroup() const { return colours_; }
    const Group& sizeGroup() const { return sizes_; }
    QCheckBox* partBox() const { return partTicked_; }
    QLineEdit* partEdit() const { return part_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Esc and the close box press 取消.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    Group makeGroup(const QString& caption, const QString& what, TitleGroup& model,
                    QBoxLayout* into);
    static void collect(const Group& g, TitleGroup& m);
    static void show(const Group& g, const TitleGroup& m);

    TFbommxedit& model_;
    Group colours_;
    Group sizes_;
    QCheckBox* partTicked_;
    QLineEdit* part_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace korvell::bom
