#pragma once

#include <string>

#include "framework/screen.h"

namespace korvell::shell {

// TFLogin, the login screen: reads path.ini, opens the data module's connection on every press
// of the login button and checks the operator: a server as the operator's own role with the
// typed password (the server checks it; a one-time password must be changed at once), an
// SQLite file against the hash in yhb. Ends with OK once an operator is
// found; ends without OK on the exit button or after the third failed press (which also asks
// the program to end: AppContext::terminate()).
class TFLogin : public framework::ScreenModel {
  public:
    // After a one-time password, when the change dialog was cancelled.
    static constexpr const char* kChangeOneTimePassword =
        "管理员设置的是一次性口令，请设置您自己的新口令后再登录。";

    explicit TFLogin(framework::AppContext& ctx) : ScreenModel(ctx) {}

    std::string screenClass() const override { return "TFLogin"; }
    std::string caption() const override { return "登录"; }

    // Fields, in tab order Edit3, Edit1, CheckBox1.
    std::string Edit3;       // user: operator code or name, pre-filled from path.ini
    std::string Edit1;       // password
    bool CheckBox1 = false;  // 改密码: change the password after logging in
    std::string Edit2;       // server name from path.ini; never shown
    std::string DbPassword;  // an earlier path.ini's shared password ("sa"); never used

    // The control the window gives the focus to after a handler: "Edit3", "Edit1" or
    // "CheckBox1".
    std::string focusedControl = "Edit3";

    // Reads path.ini (AppContext::effectiveIniPath()). A "sa" value that is no hex pairs
    // raises SettingsError: the screen then does not open and the program ends.
    void FormShow() override;
    // The login button.
    void Label3Click();
    // The exit button: closes without OK.
    void Label4Click();
    // Enter, like Tab: Edit3 -> Edit1 -> CheckBox1 -> Edit3. Never logs in.
    void FocusNext();

  private:
    void rehashPlainPassword();
};

// TFCpass, the password change run from the login for the operator just found.
class TFCpass : public framework::ScreenModel {
  public:
    // On a server, where an empty password would lock the operator out.
    static constexpr const char* kEmptyServerPassword = "口令不能为空，请输入新口令。";

    // operatorCode: yhbm of the operator the login found (the row QRead still holds).
    TFCpass(framework::AppContext& ctx, std::string operatorCode)
        : ScreenModel(ctx), operatorCode_(std::move(operatorCode)) {}

    std::string screenClass() const override { return "TFCpass"; }
    std::string caption() const override { return "设置操作员口令"; }

    std::string Edit1;  // 新口令：
    std::string Edit2;  // 确定新口令：
    std::string focusedControl = "Edit1";

    const std::string& operatorCode() const { return operatorCode_; }

    // 确定: both entries trimmed must agree; stores the new password's hash (empty text for
    // an empty password) and closes with OK. A mismatch keeps the dialog open.
    void BtnOkClick();
    // 取消: closes without a change.
    void BtnCancelClick();

  private:
    std::string operatorCode_;
};

}  // namespace korvell::shell
