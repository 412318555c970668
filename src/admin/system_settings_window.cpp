#include "admin/system_settings_window.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/widgets/qt_text_window.h"

namespace korvell::admin {

using framework::qs;

namespace {

// The profile's parts after the name: which are texts of several lines.
bool severalLines(std::size_t part) {
    return part == 10 || part == 11;  // 采购条款, 交货条款
}

constexpr std::size_t kLogoPart = 8;

}  // namespace

SystemSettingsDialog::SystemSettingsDialog(TFxtsz& model, QWidget* parent)
    : ScreenDialog(model, parent), settings_(model) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(QStringLiteral("选项"), this);
    group->setObjectName("GroupBox1");
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit1_ = new QLineEdit(group);
    edit1_->setObjectName("Edit1");
    edit1_->setAccessibleName(QStringLiteral("单位名称"));
    edit1_->setMinimumWidth(360);
    form->addRow(QStringLiteral("单位名称"), edit1_);

    const std::vector<std::string>& captions = TFxtsz::ProfileCaptions();
    lines_.assign(captions.size() + 1, nullptr);
    texts_.assign(captions.size() + 1, nullptr);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const std::size_t part = i + 1;
        const QString caption = qs(captions[i]);
        if (part == kLogoPart) {
            auto* row = new QHBoxLayout;
            logoView_ = new QLabel(group);
            logoView_->setObjectName("LogoView");
            logoView_->setAccessibleName(QStringLiteral("单位标志"));
            logoView_->setFixedSize(160, 60);
            logoView_->setFrameShape(QFrame::StyledPanel);
            logoView_->setAlignment(Qt::AlignCenter);
            logo_ = new QPushButton(QStringLiteral("选择图片"), group);
            logo_->setObjectName("BtnLogo");
            logo_->setAccessibleName(QStringLiteral("选择图片"));
            logo_->setAutoDefault(false);
            logo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
            logo_->setToolTip(QStringLiteral("选择图片 (Ctrl+L)"));
            logoClear_ = new QPushButton(QStringLiteral("清除图片"), group);
            logoClear_->setObjectName("BtnLogoClear");
            logoClear_->setAccessibleName(QStringLiteral("清除图片"));
            logoClear_->setAutoDefault(false);
            logoClear_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
            logoClear_->setToolTip(QStringLiteral("清除图片 (Ctrl+Shift+L)"));
            row->addWidget(logoView_);
            row->addWidget(logo_);
            row->addWidget(logoClear_);
            row->addStretch();
            form->addRow(QStringLiteral("单位标志"), row);
            continue;
        }
        if (severalLines(part)) {
            auto* text = new QPlainTextEdit(group);
            text->setAccessibleName(caption.simplified().remove(QLatin1Char(' ')));
            text->setTabChangesFocus(true);
            text->setFixedHeight(text->fontMetrics().lineSpacing() * 4 + 12);
            texts_[part] = text;
            form->addRow(caption, text);
        } else {
            auto* line = new QLineEdit(group);
            line->setAccessibleName(caption.simplified().remove(QLatin1Char(' ')));
            lines_[part] = line;
            form->addRow(caption, line);
        }
    }

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName("BtnOk");
    ok_->setAccessibleName(QStringLiteral("确定"));
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addSpacing(60);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { settings_.BtnOkClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { settings_.BtnCancelClick(); }); });
    connect(logo_, &QPushButton::clicked, this,
            [this] { call([this] { settings_.BtnLogoClick(); }); });
    connect(logoClear_, &QPushButton::clicked, this,
            [this] { call([this] { settings_.BtnLogoClearClick(); }); });
    showModel();
}

QWidget* SystemSettingsDialog::profileBox(const QString& caption) const {
    const std::vector<std::string>& captions = TFxtsz::ProfileCaptions();
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (qs(captions[i]).remove(QLatin1Char(' ')) == QString(caption).remove(QLatin1Char(' '))) {
            if (lines_[i + 1]) return lines_[i + 1];
            return texts_[i + 1];
        }
    return nullptr;
}

void SystemSettingsDialog::reject() {
    // A model still open is closed through its cancel handler; once it reports closed, a reject
    // goes to the base class instead of running that handler again.
    if (settings_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { settings_.BtnCancelClick(); });
}

void SystemSettingsDialog::collectFields() {
    settings_.Edit1 = edit1_->text().toStdString();
    const std::vector<std::string*> values = framework::CompanyProfileValues(settings_.Profile);
    for (std::size_t part = 1; part < values.size() && part < lines_.size(); ++part) {
        if (lines_[part]) *values[part] = lines_[part]->text().toStdString();
        if (texts_[part]) *values[part] = texts_[part]->toPlainText().toStdString();
    }
}

void SystemSettingsDialog::showModel() {
    const QString text = QString::fromStdString(settings_.Edit1);
    if (edit1_->text() != text) edit1_->setText(text);
    const std::vector<std::string*> values = framework::CompanyProfileValues(settings_.Profile);
    for (std::size_t part = 1; part < values.size() && part < lines_.size(); ++part) {
        const QString v = qs(*values[part]);
        if (lines_[part] && lines_[part]->text() != v) lines_[part]->setText(v);
        if (texts_[part] && texts_[part]->toPlainText() != v) texts_[part]->setPlainText(v);
    }
    const std::string bytes = framework::Base64Decode(settings_.Profile.logo);
    QPixmap picture;
    if (!bytes.empty())
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<uint>(bytes.size()));
    if (picture.isNull()) {
        logoView_->setPixmap({});
        logoView_->setText(bytes.empty() ? QStringLiteral("（无）")
                                         : QStringLiteral("（无法显示）"));
    } else {
        logoView_->setPixmap(
            picture.scaled(logoView_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    logoClear_->setEnabled(!settings_.Profile.logo.empty());
}

}  // namespace korvell::admin
