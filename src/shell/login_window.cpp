#include "shell/login_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"
#include "shell/pictures_window.h"

namespace korvell::shell {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

// Where the login picture leaves room for the fields: right of its band, below its title.
constexpr int kBandWidth = 200;
constexpr int kTitleBottom = 44;

}  // namespace

PictureButton::PictureButton(const QString& caption, bool primary, QWidget* parent)
    : QAbstractButton(parent), primary_(primary) {
    setText(caption);
    setAccessibleName(caption);
    setToolTip(QString());
    // Reached by Tab (Space presses it), never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PictureButton::sizeHint() const {
    // 89 × 33 with the usual font; wider and taller when the caption needs it.
    const QFontMetrics fm(PictureFont(PictureText::Heading));
    return QSize(fm.horizontalAdvance(text()) + fm.height() * 3, fm.height() * 2)
        .expandedTo(QSize(89, 33));
}

void PictureButton::paintEvent(QPaintEvent*) {
    // The face as the picture draws it; the focus shows as a frame inside it.
    QStylePainter painter(this);
    PaintLoginButton(painter, rect(), text(), primary_);
    if (!hasFocus()) return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(3, 3, -3, -3);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

// ---------------------------------------------------------------------------------------------

LoginWindow::LoginWindow(TFLogin& model, QWidget* parent)
    : ScreenDialog(model, parent), login_(model), background_(LoginPicture()) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // Below the picture's title and right of its band: the two fields with their captions,
    // 改密码 under them on the right, and the buttons.
    auto* layout = new QGridLayout(this);
    const int em = fontMetrics().height();
    layout->setContentsMargins(kBandWidth + em, kTitleBottom + em * 2 / 3, em * 3, em * 2);
    layout->setHorizontalSpacing(em / 2);
    layout->setVerticalSpacing(em * 2 / 3);
    const QFont captionFont = PictureFont(PictureText::Heading);
    auto addField = [&](const QString& caption, QLineEdit* edit, int row) {
        auto* label = new QLabel(caption, this);
        label->setFont(captionFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
        label->setPalette(p);
        label->setBuddy(edit);
        edit->setAccessibleName(caption);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1);
    };

    edit3_ = new QLineEdit(this);
    edit3_->setObjectName("Edit3");
    addField(QStringLiteral("用户名"), edit3_, 0);

    edit1_ = new QLineEdit(this);
    edit1_->setObjectName("Edit1");
    edit1_->setEchoMode(QLineEdit::Password);
    addField(QStringLiteral("密  码"), edit1_, 1);

    checkBox1_ = new QCheckBox(QStringLiteral("改密码"), this);
    checkBox1_->setObjectName("CheckBox1");
    checkBox1_->setAccessibleName(QStringLiteral("改密码"));
    layout->addWidget(checkBox1_, 2, 1, Qt::AlignRight);

    setTabOrder(edit3_, edit1_);
    setTabOrder(edit1_, checkBox1_);

    label3_ = new PictureButton(QStringLiteral("登录"), true, this);
    label3_->setObjectName("Label3");
    label4_ = new PictureButton(QStringLiteral("退出"), false, this);
    label4_->setObjectName("Label4");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(em * 3 / 2);
    buttons->addStretch(1);
    buttons->addWidget(label3_);
    buttons->addWidget(label4_);
    buttons->addStretch(1);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
    // Tab goes on from 改密码 to 登录 and 退出, and from there back to the user field.
    setTabOrder(checkBox1_, label3_);
    setTabOrder(label3_, label4_);
    // The picture's size with the usual font; larger when the fields need it.
    framework::FixToContent(this, background_.size() / background_.devicePixelRatio());
    connect(label3_, &QAbstractButton::clicked, this,
            [this] { call([this] { login_.Label3Click(); }); });
    connect(label4_, &QAbstractButton::clicked, this,
            [this] { call([this] { login_.Label4Click(); }); });

    // Enter never logs in: it moves to the next field as Tab does.
    new framework::EnterAsTab(this, [this] { onEnter(); });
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
    p.drawPixmap(rect(), background_);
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(this);
    framework::FormLayout form(page);
    using framework::FormKind;
    edit1_ = form.add<QLineEdit>({FormKind::Password, "新口令：", {}, "Edit1"});
    edit2_ = form.add<QLineEdit>({FormKind::Password, "确定新口令：", {}, "Edit2"});
    form.finish();
    layout->addWidget(page, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName("BtnOk");
    ok->setAutoDefault(false);
    ok->setAccessibleName(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName("BtnCancel");
    cancel->setAutoDefault(false);
    cancel->setAccessibleName(QStringLiteral("取消"));
    QHBoxLayout* buttons = framework::ButtonRow(this, {ok, cancel});
    buttons->addStretch(1);
    layout->addLayout(buttons);
    framework::FixToContent(this, QSize(300, 156));
    ok_ = ok;
    cancel_ = cancel;
    connect(ok, &QPushButton::clicked, this, [this] { call([this] { cpass_.BtnOkClick(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { call([this] { cpass_.BtnCancelClick(); }); });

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
