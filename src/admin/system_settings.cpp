#include "admin/system_settings.h"

#include "framework/base_screens.h"

namespace korvell::admin {

using framework::OpenWith;

namespace {

constexpr const char* kCompanyNameSql = "select * from xtsz where xmm='单位名称'";

}  // namespace

void TFxtsz::FormShow() {
    db::Query& q = DM().QRead();
    OpenWith(q, kCompanyNameSql);
    Edit1 = q.field("xmz").asString();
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
}

void TFxtsz::BtnCancelClick() {
    Close(false);
}

}  // namespace korvell::admin
