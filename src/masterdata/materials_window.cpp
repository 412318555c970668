#include "masterdata/materials_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/grid_spec.h"
#include "framework/print/print_button_window.h"
#include "framework/widgets/category_tree_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

namespace {

// "1.50", "(1.50)" (the format's negative form), "-1.5" or "1,234.5" as a number; nullopt for
// anything else. An empty box is zero.
std::optional<double> parseNumber(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) return 0.0;
    bool negative = false;
    if (text.startsWith('(') && text.endsWith(')')) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    }
    text.remove(',');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !framework::AdmissibleNumber(value)) return std::nullopt;
    return negative ? -value : value;
}

// Finds a tab by its caption, so the order in which pages are added does not matter. Hidden tabs
// are counted too; -1 means no caption matched.
int pageIndex(QTabWidget* pages, const std::string& caption) {
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == qs(caption)) return i;
    return -1;
}

}  // namespace

// The hook runs before Qt opens the list, so it can still change the items the popup will offer.
void DropDownList::showPopup() {
    if (aboutToDropDown) aboutToDropDown();
    QComboBox::showPopup();
}

// ---- list ----

MaterialListWindow::MaterialListWindow(TFcldaEditlb& model, QWidget* parent)
    : ListWindow(model, parent), model_(&model) {
    // The tree goes to the left of the base's grid.
    auto* box = static_cast<QVBoxLayout*>(layout());
    // removeWidget() only ends the layout's hold on the grid; the splitter becomes its parent
    // below. The cast above relies on the base window using a QVBoxLayout.
    box->removeWidget(grid());
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    tree_ = new framework::CategoryTreeWindow(splitter);
    tree_->setObjectName("cxDBTreeList1");
    tree_->setAccessibleName(QStringLiteral("材料分类"));
    splitter->addWidget(tree_);
    splitter->addWidget(grid());
    // Extra width goes to the grid, and the tree keeps its size when the window grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 488});
    box->addWidget(splitter, 1);
    // The clicked node must be current before TreeClick(), which builds its filter from the tree's
    // current key and returns at once when there is none.
    tree_->nodeClicked = [this](int node) {
        call([this, node] {
            model_->tree.setCurrent(node);
            model_->TreeClick();
        });
    };
    tree_->showTree(model.tree);
}

// Clears the pointer that showModel() tests, so a refresh after detaching leaves the tree alone.
void MaterialListWindow::detach() {
    ListWindow::detach();
    model_ = nullptr;
}

void MaterialListWindow::showModel() {
    ListWindow::showModel();
    if (model_) tree_->showTree(model_->tree);
}

// ---- edit dialog ----

MaterialEditWindow::MaterialEditWindow(TFcldaEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    using framework::FormKind;
    using framework::FormWidth;
    QWidget* p = page();
    framework::FormLayout form(p);
    clbm_ = form.add<QLineEdit>({FormKind::Text, "材料编码", {}, "clbm"});
    clmc_ = form.add<QLineEdit>({FormKind::Text, "材料名称", {}, "clmc"});
    dw_ = form.add<QLineEdit>({FormKind::Text, "单    位", {}, "dw"});
    clgg_ = form.add<QLineEdit>({FormKind::Text, "材料规格", {}, "clgg"});
    category_ = new DropDownList(p);
    category_->setObjectName("clddbm");
    category_->setEditable(false);
    form.place(QStringLiteral("大类名称"), category_);
    dylx_ = form.add<QLineEdit>({FormKind::Text, "对应类型", {}, "dylx"});
    dylx_->setEnabled(false);

    // The pages of the material's kind, under the common fields.
    pages_ = new QTabWidget(p);
    pages_->setObjectName("PageControl2");
    auto* fabric = new QWidget(pages_);
    framework::FormLayout fabricForm(fabric);
    sfct_ = fabricForm.add<QCheckBox>({FormKind::Check, "是否彩条", {}, "sfct"});
    fabricForm.finish();
    pages_->addTab(fabric, qs(kPageFabric));
    auto* outsourced = new QWidget(pages_);
    framework::FormLayout outsourcedForm(outsourced);
    dyms_ = new framework::CodeNameEditWindow(QStringLiteral("对应棉纱"), outsourced);
    dyms_->setObjectName("dyms");
    outsourcedForm.place(QStringLiteral("对应棉纱"), dyms_, dyms_->lineEdit());
    msgs_ = new QLineEdit(outsourced);
    msgs_->setObjectName("msgs");
    msgs_->setAlignment(Qt::AlignRight);
    msgs_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(\(?-?[0-9,]*\.?[0-9]*\)?)")), msgs_));
    outsourcedForm.place(QStringLiteral("棉纱公式"), msgs_, msgs_, FormWidth::Short);
    outsourcedForm.finish();
    pages_->addTab(outsourced, qs(kPageOutsourced));
    pages_->addTab(new QWidget(pages_), qs(kPageOther));
    form.addBlock(pages_, true);
    form.finish();

    setTabOrder(dylx_, sfct_);
    setTabOrder(sfct_, dyms_->lineEdit());

    category_->aboutToDropDown = [this] { call([this] { model_.CategoryDropDown(); }); };
    connect(category_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        call([this, index] {
            model_.categoryIndex = index;
            model_.CategoryChange();
        });
    });
    dyms_->bind(model.dyms, model.ctx(), [this](const std::function<void()>& h) { call(h); });
    dyms_->setHandlers([this] { model_.DymsEnter(); }, [this] { model_.DymsExit(); },
                       [this] { model_.DymsButtonClick(); });
    showModel();
}

// The category is absent because it is a drop-down, not a line edit; showModel() handles "clddbm"
// itself. An empty or unknown name gives nullptr, which leaves the focus where it is.
QLineEdit* MaterialEditWindow::box(const std::string& column) const {
    if (column == "clbm") return clbm_;
    if (column == "clmc") return clmc_;
    if (column == "dw") return dw_;
    if (column == "clgg") return clgg_;
    if (column == "dylx") return dylx_;
    if (column == "msgs") return msgs_;
    return nullptr;
}

// The category goes back as an index only. It points to the right item as long as the drop-down
// holds the same list as categoryItems, which showModel() takes care of.
void MaterialEditWindow::collectFields() {
    model_.clbm = clbm_->text().toStdString();
    model_.clmc = clmc_->text().toStdString();
    model_.dw = dw_->text().toStdString();
    model_.clgg = clgg_->text().toStdString();
    model_.categoryIndex = category_->currentIndex();
    model_.sfct = sfct_->isChecked();
    dyms_->collect();
    // Unreadable text such as "(" keeps the model's last value, while an emptied box stores 0.
    if (std::optional<double> v = parseNumber(msgs_->text())) model_.msgs = *v;
}

void MaterialEditWindow::showModel() {
    setTextKeepingCursor(clbm_, model_.clbm);
    setTextKeepingCursor(clmc_, model_.clmc);
    setTextKeepingCursor(dw_, model_.dw);
    setTextKeepingCursor(clgg_, model_.clgg);
    setTextKeepingCursor(dylx_, model_.dylx);
    {
        const QSignalBlocker block(category_);
        QStringList items;
        for (const std::string& item : model_.categoryItems) items << qs(item);
        QStringList shown;
        for (int i = 0; i < category_->count(); ++i) shown << category_->itemText(i);
        // Items are replaced only when they differ, so an ordinary refresh leaves the list in
        // place.
        if (items != shown) {
            category_->clear();
            category_->addItems(items);
        }
        // Needed after a refill too: Qt selects the first item added to an empty drop-down, which
        // would look like a category the person chose. -1 shows no choice.
        category_->setCurrentIndex(model_.categoryIndex);
    }
    sfct_->setChecked(model_.sfct);
    dyms_->showModel();
    // A focused box keeps what was typed, so "1.5" does not turn into "1.50" during entry.
    // Otherwise -1.5 shows as "(1.50)", which parseNumber() reads back as -1.5.
    if (!msgs_->hasFocus())
        setTextKeepingCursor(msgs_, framework::FormatNumber(model_.msgs, TFcldaEdit::kMsgsFormat));

    // For the types it knows, TypeChange() shows one page and names the same one in activePage;
    // "外协面料", for example, shows the yarn and formula page. Visibility is set first, so the page
    // selected afterwards is already showing.
    pages_->setTabVisible(pageIndex(pages_, kPageFabric), model_.fabricPageVisible);
    pages_->setTabVisible(pageIndex(pages_, kPageOutsourced), model_.outsourcedPageVisible);
    pages_->setTabVisible(pageIndex(pages_, kPageOther), model_.otherPageVisible);
    pages_->setCurrentIndex(pageIndex(pages_, model_.activePage));

    // The code box: white while it takes a new code, button-face grey while it is fixed.
    clbm_->setEnabled(model_.codeEnabled);
    QPalette palette = clbm_->palette();
    palette.setColor(QPalette::Base, model_.codeEnabled ? QColor(Qt::white)
                                                        : this->palette().color(QPalette::Button));
    clbm_->setPalette(palette);

    // A focus request is carried out once; the model never names a disabled box.
    QWidget* focus = nullptr;
    if (model_.focusedControl == "clddbm")
        focus = category_;
    else
        focus = box(model_.focusedControl);
    // The code box's enabled state was updated above, so a box just released for a new code can
    // take the focus here.
    if (focus && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
    // If the request stayed, later refreshes would pull the focus back to this control.
    model_.focusedControl.clear();
}

// ---- picker ----

MaterialPickerWindow::MaterialPickerWindow(TFcldasel& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(8, 4, 8, 4);
    auto* label = new QLabel(QStringLiteral("关键字"), top);
    row->addWidget(label);
    keyword_ = new QLineEdit(top);
    keyword_->setObjectName("Edit1");
    keyword_->setAccessibleName(QStringLiteral("关键字"));
    keyword_->setFixedWidth(label->fontMetrics().horizontalAdvance(QChar(0x4E2D)) * 17);
    label->setBuddy(keyword_);
    row->addWidget(keyword_);
    filter_ = new QPushButton(QStringLiteral("过滤"), top);
    filter_->setObjectName("BtnFilter");
    filter_->setAccessibleName(QStringLiteral("过滤"));
    // Enter in the keyword box filters.
    filter_->setDefault(true);
    row->addWidget(filter_);
    print_ =
        framework::NewPrintButton(top, this, [this] { call([this] { model_.PrintClick(); }); });
    row->addWidget(print_);
    row->addStretch(1);
    layout->addWidget(top);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    tree_ = new framework::CategoryTreeWindow(splitter);
    tree_->setObjectName("cxDBTreeList1");
    tree_->setAccessibleName(QStringLiteral("材料分类"));
    splitter->addWidget(tree_);
    grid_ = new framework::DataGrid(splitter);
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(qs(model.caption()));
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Enter on a row picks it (the grid's own); typing in the grid goes to the keyword.
    framework::TypeIntoSearchBox(grid_->view(), keyword_);
    splitter->addWidget(grid_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 498});
    layout->addWidget(splitter, 1);

    connect(filter_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnFilterClick(); }); });
    tree_->nodeClicked = [this](int node) {
        call([this, node] {
            model_.tree.setCurrent(node);
            model_.TreeClick();
        });
    };
    connect(grid_, &framework::DataGrid::rowActivated, this, [this](int row) {
        call([this, row] {
            model_.gridQuery().moveTo(row);
            model_.GridDblClick();
        });
    });
    // The show step ran before the window was made: its rows and columns are ready.
    grid_->setQuery(&model.gridQuery());
    showModel();
}

void MaterialPickerWindow::collectFields() {
    // An empty keyword becomes the pattern "%%", which matches any code or name.
    model_.keyword = keyword_->text().toStdString();
}

void MaterialPickerWindow::showModel() {
    // On opening, this is the text the caller left in PickResult.
    setTextKeepingCursor(keyword_, model_.keyword);
    tree_->showTree(model_.tree);
    // Every search reopens the grid's dataset with columns of its own.
    grid_->rebuild(model_.grid);
}

}  // namespace korvell::masterdata
