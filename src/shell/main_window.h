#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/screen.h"

namespace korvell::shell {

// The program's title as the operating system shows it (the gap is one U+3000).
inline constexpr const char* kApplicationTitle = "Korvell管理软件　V0.95";
// The only database version this program runs against (xtsz "版本").
inline constexpr const char* kRequiredVersion = "0.95";

// One group of the navigation bar and its items, in the order the rights view returned them.
struct NavigationGroup {
    std::string caption;
    std::vector<std::string> items;
};

// One row of a side panel: "项目"/"金额" of zjmtj or "预警项"/"预警数" of zjmyjxx, as text.
struct PanelRow {
    std::string name;
    std::string value;
};

// How a navigation caption opens its screen.
enum class OpenKind {
    Child,      // ShowScreen: one instance per class inside the frame
    Modal,      // a dialog run modally
    PlanChild,  // close the open instance, set PlanKind, then ShowScreen
};

struct NavigationTarget {
    const char* caption;
    const char* screenClass;
    OpenKind kind;
    const char* planKind;  // PlanChild only
};

// The dispatch table: every caption the navigation opens something for.
const std::vector<NavigationTarget>& NavigationTargets();
// The row for exactly this caption (no trimming), or null.
const NavigationTarget* FindNavigationTarget(const std::string& caption);

// TFMain, the main window: the frame of the child screens. FormShow completes the shared state,
// checks the database version and builds the navigation from the operator's rights.
class TFMain : public framework::ScreenModel {
  public:
    explicit TFMain(framework::AppContext& ctx) : ScreenModel(ctx) {}

    std::string screenClass() const override { return "TFMain"; }
    std::string caption() const override { return "FMain"; }

    // What the window shows.
    std::string operatorPane;  // CurrentUserCode + "/" + CurrentUserName
    std::string companyPane;   // CompanyName
    std::vector<NavigationGroup> navigation;
    std::vector<PanelRow> statistics;  // 统计信息: 项目, 金额
    std::vector<PanelRow> warnings;    // 预警信息: 预警项, 预警数

    // The show steps. A database of another version shows its message and ends the program
    // (AppContext::terminate(), no exit question); the navigation is then not built. A failing
    // statement raises: the caller reports it and ends the program.
    void FormShow() override;
    // The show steps in two halves, for a caller that runs their statements beside other work:
    // what they read (their statements in their order, nothing else: no state is changed and
    // nothing is shown, so it may run on another thread while nothing else uses the
    // connection) and what they then do with it. FormShow() is ApplyShowData(ReadShowData()).
    struct ShowData {
        std::string userName;
        std::string companyName;
        bool currentVersion = false;
        std::vector<NavigationGroup> navigation;  // read for a database of this version only
    };
    ShowData ReadShowData();
    void ApplyShowData(ShowData data);
    // Steps 4 and 5: the navigation bar from V_yhqx (replaces what was there).
    void BuildNavigation();
    std::vector<NavigationGroup> ReadNavigation();

    // A click on a navigation item: acts on the dispatch-table row of exactly this caption.
    // Unknown captions and captions whose screen is not built (not registered) do nothing.
    void OpenNavigationItem(const std::string& caption);

    // The exit question; true when the person confirmed (the window may close).
    bool CloseQuery();

    // Menu 系统/重注册: closes every child screen, runs TFLogin modally and, on OK, the show
    // steps again for the new operator. A login that ends without OK ends the program.
    void ReLoginClick();

    // Fills the two side panels from zjmtj and zjmyjxx; a panel whose statement fails keeps
    // its rows and nothing is shown. RefreshPanels() reads them on the window's connection;
    // the window reads them on another thread instead (PanelTask) on show and once a minute,
    // since with years of data they take longer than a frame.
    void RefreshPanels();
    struct PanelData {
        std::optional<std::vector<PanelRow>> statistics;  // empty: the statement failed
        std::optional<std::vector<PanelRow>> warnings;
    };
    static PanelData ReadPanels(db::Connection& conn);
    void ApplyPanels(PanelData data);
    // The reading of both panels as work for another thread, on a connection of its own to
    // the window's database (opened and closed by the work itself; a database that cannot be
    // opened gives no rows, so both panels keep theirs). Empty when the connection cannot be
    // opened twice: the caller then uses RefreshPanels().
    std::function<PanelData()> PanelTask();

    // True once the show steps decided that the program ends (version mismatch).
    bool ended() { return ctx().terminateRequested; }
};

}  // namespace korvell::shell
