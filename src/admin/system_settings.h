#pragma once

#include <string>

#include "framework/screen.h"

namespace korvell::admin {

// TFxtsz, system settings: the company name, the xtsz row "单位名称". The main window reads it
// when it is first shown, so a change shows at the next start of the program.
class TFxtsz : public framework::ScreenModel {
  public:
    using ScreenModel::ScreenModel;

    std::string screenClass() const override { return "TFxtsz"; }
    std::string caption() const override { return "Fxtsz"; }

    std::string Edit1;  // 单位名称

    // Show: the stored company name (empty when there is no row).
    void FormShow() override;
    // 确定: stores the name as typed (adding the row when it is missing) and closes with OK,
    // also when the statements fail.
    void BtnOkClick();
    // 取消: closes without writing.
    void BtnCancelClick();
};

}  // namespace korvell::admin
