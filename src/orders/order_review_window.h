#pragma once

// Windows of the axis picker, the person picker and the route editor.

#include "framework/widgets/base_windows_window.h"
#include "orders/matrix.h"
#include "orders/order_review.h"

class QBoxLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace korvell::orders {

class DropDownList;

// TFewbzk: the groups "列标题" and "行标题" side by side, 确定 and 取消 below.
class AxisPickerWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit AxisPickerWindow(TFewbzk& model, QWidget* parent = nullptr);

    // The controls of one group.
    struct GroupControls {
        QGroupBox* box = nullptr;
        DropDownList* category = nullptr;
        QListWidget* candidates = nullptr;
        QListWidget* chosen = nullptr;
        QPushButton* add = nullptr;     // >>
        QPushButton* remove = nullptr;  // <<
        QPushButton* up = nullptr;      // 上
        QPushButton* down = nullptr;    // 下
    };
    const GroupControls& columnGroup() const { return columns_; }
    const GroupControls& rowGroup() const { return rows_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    void buildGroup(GroupControls& c, TFewbzk::Group& g, const QString& title, QBoxLayout* into);

    TFewbzk& model_;
    GroupControls columns_;
    GroupControls rows_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// TFrysel: "人员选择" with the operators' list; 确认 and 取消.
class PersonPickerWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit PersonPickerWindow(TFrysel& model, QWidget* parent = nullptr);
    DropDownList* personBox() const { return person_; }
    QPushButton* okButton() const { return ok_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFrysel& model_;
    DropDownList* person_;
    QPushButton* ok_;
};

// TFlcsz: the group "流程设置" with the process list, ">>" and "<<", the route and 上/下; 确定
// and 取消. Del in the route removes the selected step, as "<<" does.
class RouteEditorWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit RouteEditorWindow(TFlcsz& model, QWidget* parent = nullptr);
    DropDownList* processBox() const { return process_; }
    QListWidget* routeList() const { return route_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* okButton() const { return ok_; }

  protected:
    void collectFields() override;
    void showModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TFlcsz& model_;
    DropDownList* process_;
    QListWidget* route_;
    QLabel* number_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* ok_;
};

}  // namespace korvell::orders
