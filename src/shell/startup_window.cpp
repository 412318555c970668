#include "shell/startup_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

#include <fontconfig/fontconfig.h>

#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/handler_window.h"
#include "shell/login.h"
#include "shell/login_window.h"
#include "shell/pictures_window.h"
#include "shell/splash_window.h"

namespace korvell::shell {

namespace {

// Tells once when the watched window has been painted for the first time.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* window, std::function<void()> then)
        : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            auto then = std::move(then_);
            then_ = nullptr;
            watched->removeEventFilter(this);
            // After this paint has reached the screen.
            QTimer::singleShot(0, this, then);
        }
        return false;
    }

  private:
    std::function<void()> then_;
};

// The benchmark's login: the login model without its window, as a person would press 登录.
bool benchLogin(Application& app) {
    TFLogin login(app.context());
    login.FormShow();
    const char* password = std::getenv("KORVELL_BENCH_PASSWORD");
    login.Edit1 = password ? password : "";
    login.Label3Click();
    return login.closed() && login.modalOk() && !app.context().terminateRequested;
}

// The platform's style, with the menu bar's overflow button drawn here: the style loads its
// picture from a file, and to read it Qt first loads every image-format plugin it has (GIF,
// ICO, JPEG and the JPEG library) — in each start-up, for a button that one menu never shows.
class ProgramStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton ||
            icon == SP_ToolBarVerticalExtensionButton)
            return QIcon(chevron(icon == SP_ToolBarVerticalExtensionButton));
        return QProxyStyle::standardIcon(icon, option, widget);
    }

  private:
    // "»", or pointing down for a vertical bar.
    static QPixmap chevron(bool down) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        for (int offset : {0, 5}) {
            QPolygonF arrow;
            if (down)
                arrow << QPointF(4, 3.5 + offset) << QPointF(8, 7.5 + offset)
                      << QPointF(12, 3.5 + offset);
            else
                arrow << QPointF(3.5 + offset, 4) << QPointF(7.5 + offset, 8)
                      << QPointF(3.5 + offset, 12);
            p.drawPolyline(arrow);
        }
        return pm;
    }
};

// The thread that reads the font configuration and then, once the QApplication exists, fills
// Qt's font database from it. Joined at the latest when the program ends.
struct FontConfigurationReader {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    enum class Next { Undecided, FillDatabase, Stop } next = Next::Undecided;

    ~FontConfigurationReader() { wait(); }

    void decide(Next what) {
        {
            std::lock_guard lock(mutex);
            if (next != Next::Undecided) return;
            next = what;
        }
        changed.notify_all();
    }
    void wait() {
        decide(Next::Stop);
        if (thread.joinable()) thread.join();
    }
    void run() {
        FcInit();
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return next != Next::Undecided; });
        if (next != Next::FillDatabase) return;
        lock.unlock();
        // The font database's functions may be called from any thread; the first one lists
        // every installed font into it.
        QFontDatabase::families();
    }
};

FontConfigurationReader& fontConfigurationReader() {
    static FontConfigurationReader reader;
    return reader;
}

// Starts `body` on a thread that begins on another processor than this one, where the machine
// has one. A new thread is otherwise queued on its creator's processor and, with the start-up
// keeping that one busy, may wait milliseconds for its first turn while the other stands idle.
// Once running, the thread may go anywhere again.
std::thread startBeside(std::function<void()> body) {
#ifdef __linux__
    cpu_set_t all;
    CPU_ZERO(&all);
    const int here = sched_getcpu();
    if (sched_getaffinity(0, sizeof all, &all) == 0 && here >= 0 && CPU_ISSET(here, &all) &&
        CPU_COUNT(&all) > 1) {
        cpu_set_t others = all;
        CPU_CLR(here, &others);
        std::thread t([body = std::move(body), all] {
            pthread_setaffinity_np(pthread_self(), sizeof all, &all);
            body();
        });
        pthread_setaffinity_np(t.native_handle(), sizeof others, &others);
        return t;
    }
#endif
    return std::thread(std::move(body));
}

}  // namespace

void StartReadingFontConfiguration() {
    FontConfigurationReader& reader = fontConfigurationReader();
    if (reader.thread.joinable()) return;
    // FcInit is safe to call from any thread; Qt's own call later finds the work done.
    reader.thread = startBeside([&reader] { reader.run(); });
}

void StartFillingFontDatabase() {
    fontConfigurationReader().decide(FontConfigurationReader::Next::FillDatabase);
}

void WaitForFontConfiguration() {
    fontConfigurationReader().wait();
}

void PrepareApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("korvell"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    QApplication::setWindowIcon(QIcon(ProgramIcon(64)));
    QApplication::setStyle(new ProgramStyle);
    framework::InstallBusyCursor();

    QFont font;
    font.setFamilies(ProgramFontFamilies());
    font.setPixelSize(12);
    QApplication::setFont(font);

    // Qt's own texts (OK, Cancel, Yes, No, the file dialog) in Chinese, as the rest of the
    // program, whatever the system's language; so are the dates and sizes Qt writes itself.
    // The translations come from Debian's qt6-translations-l10n (scripts/install-deps.sh).
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;

    framework::InstallAccessibility();

    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

void RegisterShellWindows() {
    framework::RegisterWindowFor<LoginWindow, TFLogin>("TFLogin");
    framework::RegisterWindowFor<CpassDialog, TFCpass>("TFCpass");
}

std::unique_ptr<MainFrameWindow> OpenMainWindow(Application& app, bool withSplash) {
    TFMain& model = app.createMainWindow();
    // The show steps' statements run on a thread beside the splash's words and the building of
    // the window, which use no database; what they read is applied below, where the show steps
    // stand. Nothing else uses the connection until then. The thread starts once the font
    // thread is done, which would otherwise share its processor.
    std::packaged_task<TFMain::ShowData()> read([&model] { return model.ReadShowData(); });
    std::future<TFMain::ShowData> reading = read.get_future();
    std::thread reader;
    const auto joinReader = qScopeGuard([&reader] {
        if (reader.joinable()) reader.join();
    });
    auto fontsThenReading = [&] {
        WaitForFontConfiguration();
        if (!reader.joinable()) reader = startBeside([&read] { read(); });
    };

    std::unique_ptr<SplashWindow> splash;
    if (withSplash) {
        // The picture's background is drawn while the font thread may still be at work; its
        // words wait for the fonts.
        splash = std::make_unique<SplashWindow>(fontsThenReading);
        splash->showNow();
    }
    fontsThenReading();
    auto window = std::make_unique<MainFrameWindow>(model);
    splash.reset();

    // The show steps: a failing statement is reported and ends the run; a database of another
    // version has shown its message and asked the run to end.
    framework::AppContext& ctx = app.context();
    bool shown = false;
    try {
        model.ApplyShowData(reading.get());
        shown = true;
    } catch (...) {
        ctx.dialogs.error(framework::CurrentErrorText());
    }
    if (!shown || ctx.terminateRequested) return nullptr;
    window->refreshFromModel();
    // The side panels fill as soon as the window has been painted (and every minute after):
    // the window comes up without waiting for their statements and their texts.
    MainFrameWindow* w = window.get();
    new FirstPaint(w, [w] { w->refreshPanels(); });
    return window;
}

int RunProgram(QApplication& qapp, const RunOptions& options) {
    QElapsedTimer started;
    started.start();
    framework::QtDialogs dialogs;
    Application app(dialogs);
    if (!options.iniPath.empty()) app.context().iniPath = options.iniPath;

    // The benchmark's login draws nothing; the login window does.
    if (!options.benchStartup) WaitForFontConfiguration();
    const bool loggedIn = options.benchStartup ? benchLogin(app) : app.runLogin();
    if (!loggedIn) {
        app.end();
        return options.benchStartup ? 2 : 0;
    }
    std::unique_ptr<MainFrameWindow> window = OpenMainWindow(app, true);
    if (!window) {
        app.end();
        return 1;
    }
    if (options.benchStartup) {
        new FirstPaint(window.get(), [&] {
            // Wall-clock time of the paint, for run.sh to subtract the moment it started us.
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("painted_at_us=%lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
            std::fprintf(stderr, "main window painted %lld ms after QApplication\n",
                         static_cast<long long>(started.elapsed()));
            std::fflush(stdout);
            window->terminate();
        });
    }
    window->showAsRemembered();
    int rc = 0;
    if (!app.context().terminateRequested) rc = qapp.exec();
    window.reset();
    app.end();
    return rc;
}

}  // namespace korvell::shell
