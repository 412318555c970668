#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "framework/base_screens.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "framework/widgets/tool_icons_window.h"

class QAction;
class QDateEdit;
class QShortcut;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace korvell::framework {

class DataGrid;
class GridSearchBar;

// Enter in any control of `window` is swallowed and moves the focus to the next control in tab
// order, as Tab does (editors, the login, TFCpass). With onEnter set, that is called instead.
class EnterAsTab : public QObject {
  public:
    explicit EnterAsTab(QWidget* window, std::function<void()> onEnter = {});
    ~EnterAsTab() override;
    // The next control after `from` in tab order within its window.
    static QWidget* nextInTabOrder(QWidget* from);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    std::function<void()> onEnter_;
};

// The tool bar of a child screen, built from the model's list of buttons: 60 × 40 buttons with
// the picture above the caption, separators where the list has them. With two rows the second
// starts at the second separator; a row wider than the bar passes its last buttons on to the
// start of the next row, so that the commands keep their order and every one shows. A click
// calls back with the button's name. Each command has
// its key (framework/widgets/keys_window.h) anywhere in the bar's screen while its button is enabled
// and shown, and the buttons are in the Tab chain.
class ToolButtonBar : public QWidget {
    Q_OBJECT

  public:
    ToolButtonBar(PictureList pictures, int rows, QWidget* parent = nullptr);

    // Rebuilds the bar when the buttons changed in order, names or captions; applies visible
    // and enabled either way.
    void setButtons(const std::vector<ToolButton>& buttons);
    QToolButton* button(const std::string& name) const;
    // Clicks the button `name` when it is shown and enabled, as its key does; false otherwise.
    bool press(const std::string& name);
    // Any widget a derived window wants after the buttons (in the last row).
    void addWidget(QWidget* widget);

    std::function<void(const std::string& name)> clicked;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build(const std::vector<ToolButton>& buttons);
    // Puts every item into its row for the bar's width (see the class comment).
    void reflow();

    PictureList pictures_;
    std::vector<QToolBar*> rows_;
    // Buttons, separators and added widgets in reading order, each with the row it starts in.
    struct Item {
        QAction* action;
        std::size_t row;
    };
    std::vector<Item> items_;
    std::vector<QAction*> extras_;
    std::vector<std::vector<QAction*>> placed_;
    std::vector<ToolButton> shape_;
    struct Entry {
        std::string name;
        QToolButton* button;
        QAction* action;
        std::vector<QShortcut*> shortcuts;
    };
    std::vector<Entry> buttons_;
};

// TFBase's window: a child window in the main frame, 688 × 453 before it is maximised. Enter is
// left to the focused control.
class ChildWindow : public QWidget, public ScreenWindow {
    Q_OBJECT

  public:
    explicit ChildWindow(TFBase& model, QWidget* parent = nullptr);
    ~ChildWindow() override;

    ScreenModel& screenModel() override { return *model_; }
    TFBase& model() { return *model_; }
    void refreshFromModel() override;

    // Calls a handler of the model through the one wrapper (fields collected first), then shows
    // the model's state.
    void call(const std::function<void()>& handler);

    // The frame frees the model right after this: nothing of it is touched again, and the
    // window goes as soon as control returns to the event loop.
    virtual void detach();
    bool detached() const { return model_ == nullptr; }

    // Before the screen goes (退出, the close box, a re-login, the program's end): a cell still
    // being typed in is posted and the model asks about unsaved edits (ConfirmClose). False:
    // the screen stays open as it is.
    bool confirmClose();

    QSize sizeHint() const override { return {688, 453}; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Copies what the person typed into the model's fields (before every handler).
    virtual void collectFields() {}
    // Shows the model's state (after every handler).
    virtual void showModel() {}

  private:
    TFBase* model_;
};

// TFBaseEditlb's window: the tool bar (44 pixels) over the read-only, multi-select grid of QEdit.
class ListWindow : public ChildWindow {
    Q_OBJECT

  public:
    explicit ListWindow(TFBaseEditlb& model, QWidget* parent = nullptr);
    ~ListWindow() override;

    TFBaseEditlb& listModel() { return *list_; }
    DataGrid* grid() const { return grid_; }
    ToolButtonBar* toolBar() const { return toolBar_; }
    // The "查找" box between the tool bar and the grid; null once a screen with a search of its
    // own took it away (setSearchBoxShown(false)).
    GridSearchBar* searchBar() const { return searchBar_; }
    // A list with its own search hides the generic box (its filter is cleared).
    void setSearchBoxShown(bool shown);
    void detach() override;

    // Said instead of a command on a row while the search shows no row.
    static constexpr const char* kNoRowShown = "没有符合查找条件的行！";

  protected:
    void showModel() override;

  private:
    // A command of the tool bar; one that acts on the focused row is refused while the search
    // hides every row (the dataset's cursor is then on a row nobody sees).
    void command(const std::string& name);

    TFBaseEditlb* list_;
    ToolButtonBar* toolBar_;
    GridSearchBar* searchBar_ = nullptr;
    DataGrid* grid_;
};

// TFBaseOperation's window: the two-row tool bar (84 pixels), the header (41 pixels) with 单据号
// and 日  期, and the body panel in which the document screen places its lines.
class DocumentWindow : public ChildWindow {
    Q_OBJECT

  public:
    explicit DocumentWindow(TFBaseOperation& model, QWidget* parent = nullptr);

    TFBaseOperation& documentModel() { return *document_; }
    ToolButtonBar* toolBar() const { return toolBar_; }
    QWidget* header() const { return header_; }
    QWidget* body() const { return body_; }
    QLineEdit* numberEdit() const { return edit1_; }
    QDateEdit* dateEdit() const { return date_; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFBaseOperation* document_;
    ToolButtonBar* toolBar_;
    QWidget* header_;
    QWidget* body_;
    QLineEdit* edit1_;
    QDateEdit* date_;
};

// Common part of the modal screens' dialogs: the handler wrapper and the end of the dialog when
// the model closes.
class ScreenDialog : public QDialog, public ScreenWindow {
    Q_OBJECT

  public:
    ScreenDialog(ScreenModel& model, QWidget* parent);
    ~ScreenDialog() override;

    ScreenModel& screenModel() override { return model_; }
    void refreshFromModel() override;
    void call(const std::function<void()>& handler);

    // Every way the dialog ends (its own buttons, Esc, the close box) comes here: with unsaved
    // edits the model asks first, and 取消 keeps the dialog open.
    void done(int result) override;

  protected:
    virtual void collectFields() {}
    virtual void showModel() {}
    void showEvent(QShowEvent* event) override;

  private:
    ScreenModel& model_;
    bool centred_ = false;
    bool confirming_ = false;
};

// TFBaseEdit's window: 627 × 480 (larger when its fields need more room), centred; the tab page
// "基本信息" for the fields (laid out by framework/widgets/form_layout_window.h), and 保存 and 取消
// right-aligned below. Enter moves like Tab; Esc presses 取消.
class EditorDialog : public ScreenDialog {
    Q_OBJECT

  public:
    explicit EditorDialog(TFBaseEdit& model, QWidget* parent = nullptr);

    TFBaseEdit& editorModel() { return editor_; }
    QTabWidget* tabs() const { return tabs_; }
    // The page "基本信息": derived editors lay their fields out on it (FormLayout).
    QWidget* page() const { return page_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Esc and the close box press 取消.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TFBaseEdit& editor_;
    QTabWidget* tabs_;
    QWidget* page_;
    QPushButton* save_;
    QPushButton* cancel_;
};

// TFBaseSel's window: a fixed 678 × 417 dialog, centred, with nothing of its own.
class PickerDialog : public ScreenDialog {
    Q_OBJECT

  public:
    explicit PickerDialog(TFBaseSel& model, QWidget* parent = nullptr);
    // Esc and the close box end the picker without a choice.
    void reject() override;

  private:
    TFBaseSel& picker_;
};

// A picker that is the "查找" box over one read-only grid over the model's query, its rows and
// columns ready from the show step. A double click (or Enter) on a row makes it the query's
// current row and runs `pick`. It can be made larger than its first size. 打印 (Ctrl+P) under
// the grid prints the rows it shows (TFBaseSel::PrintClick).
class GridPickerDialog : public PickerDialog {
    Q_OBJECT

  public:
    GridPickerDialog(TFBaseSel& model, db::Query& query, const GridSpec& columns,
                     const QString& accessibleName, std::function<void()> pick,
                     QWidget* parent = nullptr);
    ~GridPickerDialog() override;

    DataGrid* grid() const { return grid_; }
    QPushButton* printButton() const { return print_; }
    GridSearchBar* searchBar() const { return searchBar_; }

  private:
    TFBaseSel& gridPicker_;
    GridSearchBar* searchBar_;
    DataGrid* grid_;
    QPushButton* print_;
};

}  // namespace korvell::framework
