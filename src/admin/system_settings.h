#pragma once

#include <string>

#include "framework/print/print_document.h"
#include "framework/screen.h"

namespace korvell::admin {

// TFxtsz, system settings: the company name, the xtsz row "单位名称", and the rest of the
// company profile every document prints in its head (address, telephone, fax, e-mail, tax
// number, bank and account, the logo picture), with the default delivery address and the
// purchase and delivery terms that purchase orders and order sheets print. The main window
// reads the name when it is first shown, so a change shows at the next start of the program.
class TFxtsz : public framework::ScreenModel {
  public:
    using ScreenModel::ScreenModel;

    std::string screenClass() const override { return "TFxtsz"; }
    std::string caption() const override { return "Fxtsz"; }

    std::string Edit1;  // 单位名称
    // The rest of the profile as shown and typed (its name field is Edit1's).
    framework::CompanyProfile Profile;

    // The largest picture 选择图片 takes.
    static constexpr std::size_t kLogoLimit = 512 * 1024;
    static constexpr const char* kNotAPicture = "请选择PNG、JPG、GIF或BMP格式的图片文件！";
    static constexpr const char* kPictureTooLarge = "图片文件不能大于512KB，请缩小后再选择！";
    static constexpr const char* kPictureUnreadable = "无法读取该图片文件，请重新选择！";
    // The captions of the profile's boxes, in the order of CompanyProfileValues after the name
    // (the logo has its buttons instead).
    static const std::vector<std::string>& ProfileCaptions();

    // Show: the stored company name (empty when there is no row) and profile.
    void FormShow() override;
    // 确定: stores the name as typed (adding the row when it is missing), and each other part
    // of the profile that was changed (adding its row), and closes with OK, also when the
    // statements fail.
    void BtnOkClick();
    // 取消: closes without writing.
    void BtnCancelClick();
    // 选择图片: a picture file (PNG, JPG, GIF, BMP up to kLogoLimit) as the logo, kept until 确定.
    void BtnLogoClick();
    // 清除图片: no logo, once 确定 is pressed.
    void BtnLogoClearClick();

  private:
    framework::CompanyProfile shown_;  // as read on show
};

}  // namespace korvell::admin
