#pragma once

#include <vector>

#include "admin/system_settings.h"
#include "framework/widgets/base_windows_window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvell::admin {

// TFxtsz's window: the group "选项" with the company name and the company profile (one box
// per part, the terms in boxes of several lines, the logo with 选择图片 and 清除图片), then 确定
// and 取消; laid out by Qt layouts, so it follows the font.
class SystemSettingsDialog : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit SystemSettingsDialog(TFxtsz& model, QWidget* parent = nullptr);

    QLineEdit* companyNameEdit() const { return edit1_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* logoButton() const { return logo_; }
    // The box of a profile part by its caption (a line or a text of several lines), or null.
    QWidget* profileBox(const QString& caption) const;

    // Esc and the close box press 取消.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFxtsz& settings_;
    QLineEdit* edit1_;
    // One per part after the name, in the order of the profile's values (null for the logo).
    std::vector<QLineEdit*> lines_;
    std::vector<QPlainTextEdit*> texts_;
    QLabel* logoView_;
    QPushButton* logo_;
    QPushButton* logoClear_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace korvell::admin
