/*
 * Puts Qt windows over the TFLogin and TFCpass models, which hold the logic. Button clicks, and
 * closing a window that is still open, become model handlers run through call(). collectFields()
 * copies what was typed into the model, and showModel() writes texts and focus back. The login
 * window draws a picture as its face and lays transparent buttons over it, so it must also supply
 * its own dragging and focus marks.
 */
#include "shell/login_window.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "framework/qt_text_window.h"
#include "shell/pictures_window.h"

namespace korvell::shell {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

}  // namespace

PictureButton::PictureButton(const QString& caption, const QRect& area, QWidget* parent)
    : QAbstractButton(parent) {
    setGeometry(area);
    setAccessibleName(caption);
    setToolTip(QString());
    // Reached by Tab (Space presses it), never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The background picture under the area must stay visible, since nothing else draws the
    // button's face.
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureButton::paintEvent(QPaintEvent*) {
    // The picture draws the face; the focus shows as a frame inside it.
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    // Three pixels in on each side: an area of 89 x 33 gets a focus frame of 83 x 27.
    frame.rect = rect().adjusted(3, 3, -3, -3);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

// ---------------------------------------------------------------------------------------------

LoginWindow::LoginWindow(TFLogin& model, QWidget* parent)
    : ScreenDialog(model, parent), login_(model), background_(LoginPicture()) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(515, 227);

    // The labels belong to the window; the picture shows them, so they stay hidden and only
    // name the fields.
    auto* userLabel = new QLabel(QStringLiteral("用户名"), this);
    auto* passwordLabel = new QLabel(QStringLiteral("密  码"), this);
    userLabel->hide();
    passwordLabel->hide();

    edit3_ = new QLineEdit(this);
    edit3_->setObjectName("Edit3");
    edit3_->setGeometry(280, 54, 187, 27);
    edit3_->setAccessibleName(QStringLiteral("用户名"));
    userLabel->setBuddy(edit3_);

    edit1_ = new QLineEdit(this);
    edit1_->setObjectName("Edit1");
    edit1_->setGeometry(280, 95, 188, 28);
    edit1_->setEchoMode(QLineEdit::Password);
    edit1_->setAccessibleName(QStringLiteral("密  码"));
    passwordLabel->setBuddy(edit1_);

    checkBox1_ = new QCheckBox(QStringLiteral("改密码"), this);
    checkBox1_->setObjectName("CheckBox1");
    checkBox1_->move(373, 129);
    // At least 70 x 20, but larger if the font in use needs more, so the caption isn't cut off.
    checkBox1_->resize(checkBox1_->sizeHint().expandedTo(QSize(70, 20)));
    checkBox1_->setAccessibleName(QStringLiteral("改密码"));

    // Each call places its second widget right after its first, so the chain has to be built in
    // this order, here and below.
    setTabOrder(edit3_, edit1_);
    setTabOrder(edit1_, checkBox1_);

    label3_ = new PictureButton(QStringLiteral("登录"), QRect(240, 152, 89, 33), this);
    label3_->setObjectName("Label3");
    label4_ = new PictureButton(QStringLiteral("退出"), QRect(352, 152, 89, 33), this);
    label4_->setObjectName("Label4");
    // Tab goes on from 改密码 to 登录 and 退出, and from there back to the user field.
    setTabOrder(checkBox1_, label3_);
    setTabOrder(label3_, label4_);
    connect(label3_, &QAbstractButton::clicked, this,
            [this] { call([this] { login_.Label3Click(); }); });
    connect(label4_, &QAbstractButton::clicked, this,
            [this] { call([this] { login_.Label4Click(); }); });

    // Enter never logs in: it moves to the next field as Tab does.
    new framework::EnterAsTab(this, [this] { onEnter(); });
    // Comes last because it writes to the fields and focuses one of them; their pointers hold
    // nothing valid until created above.
    showModel();
}

// The texts go over as UTF-8. focusedControl is left alone, so a value set by onEnter() isn't
// overwritten from here.
void LoginWindow::collectFields() {
    login_.Edit3 = edit3_->text().toStdString();
    login_.Edit1 = edit1_->text().toStdString();
    login_.CheckBox1 = checkBox1_->isChecked();
}

// Shows what a handler left behind: after a wrong password the model has emptied Edit1 and named
// it as the focus, so the operator can type again at once.
void LoginWindow::showModel() {
    setTextKeepingCursor(edit3_, login_.Edit3);
    setTextKeepingCursor(edit1_, login_.Edit1);
    checkBox1_->setChecked(login_.CheckBox1);
    applyFocus();
}

// Maps the model's control name to a widget; any name other than Edit1 or CheckBox1 lands on the
// user field.
void LoginWindow::applyFocus() {
    QWidget* target = edit3_;
    if (login_.focusedControl == "Edit1")
        target = edit1_;
    else if (login_.focusedControl == "CheckBox1")
        target = checkBox1_;
    target->setFocus(Qt::OtherFocusReason);
}

// Sets the model's starting point, then lets FocusNext() step on. With the cursor in the password
// field, focusedControl becomes Edit1 and FocusNext() turns it into CheckBox1. The two buttons
// count as CheckBox1, whose successor is Edit3.
void LoginWindow::onEnter() {
    // The person may have clicked into another field: start from where the focus really is.
    QWidget* focus = focusWidget();
    if (focus == edit1_)
        login_.focusedControl = "Edit1";
    else if (focus == checkBox1_ || focus == label3_ || focus == label4_)
        // From 登录 or 退出 Enter starts the round of the fields again, pressing nothing.
        login_.focusedControl = "CheckBox1";
    else
        login_.focusedControl = "Edit3";
    call([this] { login_.FocusNext(); });
}

// While the model is open, a request to close goes to its exit handler, so the model records the
// end without OK. Once the model is closed, the base class may really close the dialog.
void LoginWindow::reject() {
    if (login_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { login_.Label4Click(); });
}

// QDialog would answer Esc with reject(), which here means leaving the program's login; the key is
// therefore consumed before the base class sees it.
void LoginWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ScreenDialog::keyPressEvent(event);
}

void LoginWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

// Keeps the distance from the window's corner to the pointer. A window at (100, 100) pressed at
// (130, 120) stores (30, 20); with the pointer at (200, 150) it then moves to (170, 130).
void LoginWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    ScreenDialog::mousePressEvent(event);
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button, so the held ones are read from buttons().
    if ((event->buttons() & Qt::LeftButton) && !dragFrom_.isNull())
        move(event->globalPosition().toPoint() - dragFrom_);
    ScreenDialog::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------------

CpassDialog::CpassDialog(TFCpass& model, QWidget* parent)
    : ScreenDialog(model, parent), cpass_(model) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(300, 156);

    auto* label1 = new QLabel(QStringLiteral("新口令："), this);
    label1->setGeometry(20, 20, 86, 24);
    label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName("Edit1");
    edit1_->setEchoMode(QLineEdit::Password);
    edit1_->setGeometry(110, 20, 160, 24);
    edit1_->setAccessibleName(QStringLiteral("新口令："));
    label1->setBuddy(edit1_);

    auto* label2 = new QLabel(QStringLiteral("确定新口令："), this);
    label2->setGeometry(20, 56, 86, 24);
    label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit2_ = new QLineEdit(this);
    edit2_->setObjectName("Edit2");
    edit2_->setEchoMode(QLineEdit::Password);
    edit2_->setGeometry(110, 56, 160, 24);
    edit2_->setAccessibleName(QStringLiteral("确定新口令："));
    label2->setBuddy(edit2_);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName("BtnOk");
    ok->setGeometry(62, 106, 75, 27);
    // Without this a QDialog makes its push buttons answer Enter, which would compete with Enter
    // moving between the fields; the same holds for the other button.
    ok->setAutoDefault(false);
    ok->setAccessibleName(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName("BtnCancel");
    cancel->setGeometry(162, 106, 75, 27);
    cancel->setAutoDefault(false);
    cancel->setAccessibleName(QStringLiteral("取消"));
    ok_ = ok;
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, [this] { call([this] { cpass_.BtnOkClick(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { call([this] { cpass_.BtnCancelClick(); }); });

    // No callback as in the login window: TFCpass has no FocusNext() to decide the next field.
    new framework::EnterAsTab(this);
    showModel();
}

// Passed on as typed; BtnOkClick() trims both entries before comparing them.
void CpassDialog::collectFields() {
    cpass_.Edit1 = edit1_->text().toStdString();
    cpass_.Edit2 = edit2_->text().toStdString();
}

// A mismatch leaves both texts and focusedControl unchanged in the model, so the entries stay and
// the focus goes to the first field.
void CpassDialog::showModel() {
    setTextKeepingCursor(edit1_, cpass_.Edit1);
    setTextKeepingCursor(edit2_, cpass_.Edit2);
    (cpass_.focusedControl == "Edit2" ? edit2_ : edit1_)->setFocus(Qt::OtherFocusReason);
}

// Closing the window counts as cancelling, so the password stays as it was; a model already
// closed, by either button, goes straight to the base class.
void CpassDialog::reject() {
    if (cpass_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { cpass_.BtnCancelClick(); });
}

}  // namespace korvell::shell
