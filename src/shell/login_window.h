#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "framework/widgets/base_windows_window.h"
#include "shell/login.h"

class QCheckBox;
class QLineEdit;

namespace korvell::shell {

// A button of the login window drawn as a face of its picture: clickable, reached by Tab (a
// focus frame shows it), announced to screen readers by its caption.
class PictureButton : public QAbstractButton {
    Q_OBJECT

  public:
    PictureButton(const QString& caption, bool primary, QWidget* parent);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    bool primary_;
};

// TFLogin's window: borderless, 515 × 227 (larger when its fields need it), centred, over its
// background picture.
class LoginWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit LoginWindow(TFLogin& model, QWidget* parent = nullptr);

    QLineEdit* userEdit() const { return edit3_; }
    QLineEdit* passwordEdit() const { return edit1_; }
    QCheckBox* changePasswordBox() const { return checkBox1_; }
    PictureButton* loginArea() const { return label3_; }
    PictureButton* exitArea() const { return label4_; }

    // The close box (Alt+F4) works as the exit button; Esc does nothing.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window has no frame: it is moved by dragging its picture.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void onEnter();
    void applyFocus();

    TFLogin& login_;
    QPixmap background_;
    QLineEdit* edit3_;
    QLineEdit* edit1_;
    QCheckBox* checkBox1_;
    PictureButton* label3_;
    PictureButton* label4_;
    QPoint dragFrom_;
};

// TFCpass's window: the new password twice, 确定 and 取消; Enter moves like Tab.
class CpassDialog : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit CpassDialog(TFCpass& model, QWidget* parent = nullptr);

    QLineEdit* newPassword() const { return edit1_; }
    QLineEdit* confirmPassword() const { return edit2_; }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFCpass& cpass_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QAbstractButton* ok_;
    QAbstractButton* cancel_;
};

}  // namespace korvell::shell
