// korvell-pdf: writes the PDF of one document without opening the program's window, for mailing
// a document and for checking the printouts: the same renderer as the program's 打印 and 预览,
// under Qt's offscreen platform. It reads the database path.ini names and writes nothing to it.

#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bom/bom_sheet.h"
#include "db/connection.h"
#include "flow/flow_documents.h"
#include "framework/print/print_renderer_window.h"
#include "orders/order_sheet.h"
#include "plans/plan_sheet.h"
#include "state/data_module.h"
#include "state/passwords.h"
#include "state/settings.h"

namespace fs = std::filesystem;
using namespace korvell;

namespace {

constexpr const char* kUsage =
    "usage: korvell-pdf [--ini FILE] DOCUMENT ARGS... FILE\n"
    "  order NUMBER [LANGUAGE] FILE   the order sheet; LANGUAGE en or ja prints the colours'\n"
    "                                 English or Japanese names (the customer's copy)\n"
    "  bom NUMBER FILE                the order's bill of materials\n"
    "  plan NUMBER KIND FILE          the order's plan of that kind (面料, 染色, ...)\n"
    "  purchase CGNUMBER FILE         the purchase order of that number (CG...)\n"
    "  purchase NUMBER SUPPLIER FILE  the order's purchase order to one supplier\n"
    "  receipt RKNUMBER|ID FILE       the slip of one receipt (入库), by its number or id\n"
    "  issue LYNUMBER|ID FILE         the slip of one issue (领用), by its number or id\n"
    "The database is the one path.ini names (beside the program unless --ini says); on a\n"
    "server the program logs in as the operator path.ini names (用户), his password read as\n"
    "one line of standard input.\n";

// Exit statuses let a calling script tell a failure, a bad command line and an empty document
// apart.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;
// A document without data: nothing is written.
constexpr int kNoData = 3;

std::unique_ptr<db::Connection> openConfigured(const fs::path& ini) {
    const state::ConnectionSettings s = state::readConnectionSettings(ini);
    if (s.server.empty()) throw std::runtime_error(ini.string() + " names no database");
    if (state::namesSqliteFile(s.server))
        return state::openDatabase(s.server, std::string(), ini.parent_path());
    // A server: as the operator path.ini names, his password one line of standard input.
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return state::openDatabase(s.server, s.user, password, ini.parent_path());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path ini = state::defaultIniPath();
    if (args.size() >= 2 && args[0] == "--ini") {
        ini = fs::absolute(fs::path(args[1])).lexically_normal();
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::string command = args.empty() ? std::string() : args[0];
    const bool known = command == "plan" || command == "purchase" || command == "order" ||
                       command == "bom" || command == "receipt" || command == "issue";
    const bool fits = command == "plan" ? args.size() == 4
                      : command == "purchase" || command == "order"
                          ? args.size() == 3 || args.size() == 4
                          : args.size() == 3;
    orders::ColourLanguage language = orders::ColourLanguage::Chinese;
    bool languageKnown = true;
    if (command == "order" && args.size() == 4) {
        if (args[2] == "en")
            language = orders::ColourLanguage::English;
        else if (args[2] == "ja")
            language = orders::ColourLanguage::Japanese;
        else
            languageKnown = args[2] == "zh";
    }
    if (!known || !fits || !languageKnown) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    // Fonts and printing need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    try {
        std::unique_ptr<db::Connection> conn = openConfigured(ini);
        framework::PrintDocument doc;
        const std::string& what = args[0];
        auto startsWith = [](const std::string& s, const char* prefix) {
            return s.rfind(prefix, 0) == 0;
        };
        if (what == "order")
            doc = orders::OrderSheet(*conn, args[1], language);
        else if (what == "bom")
            doc = bom::BomSheet(*conn, args[1]);
        else if (what == "plan")
            doc = plans::PlanSheet(*conn, args[1], args[2]);
        else if (what == "purchase" && args.size() == 3)
            doc = flow::PurchaseOrderByNumber(*conn, args[1]);
        else if (what == "purchase")
            doc = flow::PurchaseOrder(*conn, args[1], args[2]);
        else {
            const flow::StockMovementKind& kind = what == "receipt" ? flow::kStockIn : flow::kIssue;
            doc = startsWith(args[1], flow::SlipPrefix(kind))
                      ? flow::StockSlipByNumber(*conn, kind, args[1])
                      : flow::StockSlip(*conn, kind, args[1]);
        }
        if (doc.noData) {
            std::fprintf(stderr, "korvell-pdf: %s\n", framework::kNothingToPrint);
            return kNoData;
        }
        int pages = 0;
        const std::string& file = args.back();
        if (!framework::WritePdf(doc, QString::fromStdString(file), &pages)) {
            std::fprintf(stderr, "korvell-pdf: 无法写入文件：%s\n", file.c_str());
            return kFailed;
        }
        std::printf("%s: %d\n", file.c_str(), pages);
        return kOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvell-pdf: %s\n", e.what());
        return kFailed;
    }
}
