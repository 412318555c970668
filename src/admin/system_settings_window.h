#pragma once

#include "admin/system_settings.h"
#include "framework/base_windows_window.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace korvell::admin {

// TFxtsz's window: 532 × 359, centred, the group "选项" with the company name, 确定 and 取消.
class SystemSettingsDialog : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit SystemSettingsDialog(TFxtsz& model, QWidget* parent = nullptr);

    QLineEdit* companyNameEdit() const { return edit1_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Esc and the close box press 取消.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFxtsz& settings_;
    QLineEdit* edit1_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace korvell::admin
