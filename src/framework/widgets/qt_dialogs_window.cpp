#include "framework/widgets/qt_dialogs_window.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <map>

#include "framework/export/workbook.h"
#include "framework/print/print_renderer_window.h"
#include "framework/widgets/handler_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

namespace {

std::map<std::string, WindowFactory>& windowRegistry() {
    static std::map<std::string, WindowFactory> r;
    return r;
}

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString captionOrTitle(const std::string& caption) {
    return caption.empty() ? ApplicationTitle() : qs(caption);
}

}  // namespace

void RegisterWindow(const std::string& screenClass, WindowFactory factory) {
    windowRegistry()[screenClass] = std::move(factory);
}

void UnregisterWindow(const std::string& screenClass) {
    windowRegistry().erase(screenClass);
}

bool IsWindowRegistered(const std::string& screenClass) {
    return windowRegistry().count(screenClass) > 0;
}

QWidget* CreateScreenWindow(ScreenModel& model, QWidget* parent) {
    auto it = windowRegistry().find(model.screenClass());
    if (it == windowRegistry().end()) return nullptr;
    return it->second(model, parent);
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = window->frameGeometry().size();
    if (!window->isVisible()) size = window->size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QString ApplicationTitle() {
    QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QWidget* DialogParent() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// ---------------------------------------------------------------------------------------------

class QtDialogs::QtProgress : public Progress {
  public:
    QtProgress(const QString& text, std::size_t total)
        : dialog_(new QProgressDialog(text, QStringLiteral("取消"), 0, kScale, DialogParent())),
          total_(total) {
        dialog_->setWindowTitle(ApplicationTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(300);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setValue(0);
    }
    ~QtProgress() override { delete dialog_; }

    bool step(std::size_t done, std::size_t total) override {
        if (!dialog_) return true;
        if (total == 0) total = total_;
        int value = total ? static_cast<int>(static_cast<double>(done) / total * kScale) : 0;
        dialog_->setValue(std::min(value, kScale));
        // Keep the windows painted while the work runs on this thread.
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    }

  private:
    static constexpr int kScale = 1000;
    QPointer<QProgressDialog> dialog_;
    std::size_t total_;
};

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

void QtDialogs::message(const std::string& text, const std::string& caption, Icon icon) {
    QMessageBox box(toQt(icon), captionOrTitle(caption), qs(text), QMessageBox::Ok, DialogParent());
    box.exec();
}

Answer QtDialogs::ask(const std::string& text, const std::string& caption, Icon icon,
                      Buttons buttons) {
    QMessageBox::StandardButtons qb;
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (buttons) {
        case Buttons::Ok:
            qb = QMessageBox::Ok;
            escape = QMessageBox::Ok;
            break;
        case Buttons::OkCancel:
            qb = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::YesNo:
            qb = QMessageBox::Yes | QMessageBox::No;
            escape = QMessageBox::No;
            break;
        case Buttons::YesCancel:
            qb = QMessageBox::Yes | QMessageBox::Cancel;
            break;
        case Buttons::YesNoCancel:
            qb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(toQt(icon), captionOrTitle(caption), qs(text), qb, DialogParent());
    box.setEscapeButton(escape);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            break;
    }
    return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

void QtDialogs::error(const std::string& text) {
    // The backend's own text (English, for whoever looks into the failure) behind the details
    // button, the clerk's message in the box.
    const std::size_t details = text.find(kErrorDetailsMarker);
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), qs(text.substr(0, details)),
                    QMessageBox::Ok, DialogParent());
    if (details != std::string::npos)
        box.setDetailedText(
            qs(text.substr(details + std::string_view(kErrorDetailsMarker).size())));
    box.exec();
}

std::optional<std::string> QtDialogs::saveFileName(const std::vector<FileFilter>& filters,
                                                   int* chosenFilter) {
    QStringList list;
    for (const FileFilter& f : filters) list << qs(f.caption);
    QString selected = list.isEmpty() ? QString() : list.front();
    QString name = QFileDialog::getSaveFileName(DialogParent(), QString(), QString(),
                                                list.join(QStringLiteral(";;")), &selected);
    if (name.isEmpty()) return std::nullopt;
    if (chosenFilter) *chosenFilter = std::max(0, static_cast<int>(list.indexOf(selected)));
    return name.toStdString();
}

std::optional<std::string> QtDialogs::openFileName(const std::vector<FileFilter>& filters) {
    QStringList list;
    for (const FileFilter& f : filters) list << qs(f.caption);
    const QString name = QFileDialog::getOpenFileName(DialogParent(), QString(), QString(),
                                                      list.join(QStringLiteral(";;")));
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::optional<int> QtDialogs::choose(const std::string& text, const std::string& caption,
                                     const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) list << qs(item);
    bool ok = false;
    const QString picked =
        QInputDialog::getItem(DialogParent(), caption.empty() ? ApplicationTitle() : qs(caption),
                              qs(text), list, 0, false, &ok);
    if (!ok) return std::nullopt;
    return static_cast<int>(list.indexOf(picked));
}

bool QtDialogs::runModal(ScreenModel& screen) {
    screen.reopen();
    // The show step first: when it fails the error box reports it and nothing opens.
    if (!CallHandler(*this, [&] { screen.FormShow(); })) return false;
    if (screen.closed()) return screen.modalOk();

    std::unique_ptr<QWidget> window(CreateScreenWindow(screen, DialogParent()));
    if (!window) {
        error("界面 " + screen.screenClass() + " 不存在");
        return false;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
        dialog->exec();
    } else {
        // Not a dialog: run it modally until it closes.
        window->setAttribute(Qt::WA_ShowModal, true);
        window->show();
        while (window->isVisible() && !screen.closed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    screen.changed = nullptr;
    return screen.modalOk();
}

Progress* QtDialogs::beginProgress(const std::string& text, std::size_t total) {
    progress_ = std::make_unique<QtProgress>(qs(text), total);
    return progress_.get();
}

void QtDialogs::endProgress() {
    progress_.reset();
}

bool QtDialogs::print(const PrintDocument& doc, PrintTarget target, const std::string& pdfPath) {
    switch (target) {
        case PrintTarget::Preview:
            // 输出PDF from the preview: the shared save dialog, as the screens' command asks.
            ShowPreview(doc, DialogParent(), [this, &doc] {
                int chosen = 0;
                const std::optional<std::string> typed =
                    saveFileName({{std::string(kPdfFilterCaption), "pdf"}}, &chosen);
                if (!typed || typed->empty()) return;
                const std::string path = ExportFileName(*typed, "pdf");
                if (!WritePdf(doc, qs(path))) error("无法写入文件：" + path);
            });
            return true;
        case PrintTarget::Printer:
            return PrintWithDialog(doc, DialogParent());
        case PrintTarget::Pdf:
            if (WritePdf(doc, qs(pdfPath))) return true;
            error("无法写入文件：" + pdfPath);
            return false;
    }
    return false;
}

}  // namespace korvell::framework
