#include "admin/system_settings.h"

#include <fstream>
#include <iterator>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "framework/dialogs.h"

namespace korvell::admin {

using framework::OpenWith;

namespace {

constexpr const char* kCompanyNameSql = "select * from xtsz where xmm='单位名称'";

// Whether the bytes begin as a picture file the printout can draw.
bool looksLikePicture(const std::string& b) {
    auto starts = [&](std::string_view magic) { return b.compare(0, magic.size(), magic) == 0; };
    return starts("\x89PNG\r\n\x1a\n") || starts("\xff\xd8\xff") || starts("GIF87a") ||
           starts("GIF89a") || starts("BM");
}

}  // namespace

const std::vector<std::string>& TFxtsz::ProfileCaptions() {
    static const std::vector<std::string> captions = {
        "单位地址", "联系电话", "传    真", "电子邮件", "税    号", "开户银行",
        "银行账号", "",         "送货地址", "采购条款", "交货条款"};
    return captions;
}

void TFxtsz::FormShow() {
    db::Query& q = DM().QRead();
    OpenWith(q, kCompanyNameSql);
    Edit1 = q.field("xmz").asString();
    Profile = framework::ReadCompanyProfile(DM().conn());
    shown_ = Profile;
}

void TFxtsz::BtnOkClick() {
    // 确定 is the dialog's OK button: it ends the dialog whatever the statements below do.
    Close(true);
    db::Query& q = DM().QRead();
    OpenWith(q, kCompanyNameSql);
    if (q.isEmpty()) {
        // A database without the row gets it, rather than losing the name typed.
        q.append();
        q.setField("xmm", "单位名称");
    } else {
        q.edit();
    }
    q.setField("xmz", Edit1);
    q.post();

    // The other parts: only what was changed here, so that a part another workstation set
    // meanwhile is not put back.
    const std::vector<std::string>& names = framework::CompanyProfileNames();
    const std::vector<std::string*> now = framework::CompanyProfileValues(Profile);
    const std::vector<std::string*> was = framework::CompanyProfileValues(shown_);
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (*now[i] == *was[i]) continue;
        OpenWith(q, "select * from xtsz where xmm=" + db::quoteLiteral(names[i]));
        if (q.isEmpty()) {
            q.append();
            q.setField("xmm", names[i]);
        } else {
            q.edit();
        }
        q.setField("xmz", *now[i]);
        q.post();
    }
}

void TFxtsz::BtnCancelClick() {
    Close(false);
}

void TFxtsz::BtnLogoClick() {
    const std::optional<std::string> file =
        dialogs().openFileName({{"图片文件 (*.png *.jpg *.jpeg *.gif *.bmp)", "png"}});
    if (!file || file->empty()) return;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        dialogs().message(kPictureUnreadable);
        return;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > kLogoLimit) {
        dialogs().message(kPictureTooLarge);
        return;
    }
    if (!looksLikePicture(bytes)) {
        dialogs().message(kNotAPicture);
        return;
    }
    Profile.logo = framework::Base64Encode(bytes);
}

void TFxtsz::BtnLogoClearClick() {
    Profile.logo.clear();
}

}  // namespace korvell::admin
