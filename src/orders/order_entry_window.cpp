#include "orders/order_entry_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/grid_spec.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/handler_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/number_box_window.h"
#include "framework/widgets/qt_text_window.h"
#include "framework/widgets/read_only_look_window.h"

namespace korvell::orders {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* textBox(const char* name, const QString& accessible, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    return box;
}

// The matrix header draws its titles wrapped onto as many lines as the header is high,
// never elided: a colour title (colour number, name, English and Japanese names) must read
// whole.
class WrappingHeaderStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_HeaderLabel) {
            // The alignment goes to the text drawing as its flags.
            auto wrap = [](QStyleOptionHeader& o) {
                o.textAlignment =
                    Qt::Alignment::fromInt(o.textAlignment.toInt() | Qt::TextWordWrap);
            };
            if (const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option)) {
                QStyleOptionHeaderV2 wrapped(*v2);
                wrap(wrapped);
                wrapped.textElideMode = Qt::ElideNone;
                QProxyStyle::drawControl(element, &wrapped, painter, widget);
                return;
            }
            if (const auto* v1 = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                QStyleOptionHeader wrapped(*v1);
                wrap(wrapped);
                QProxyStyle::drawControl(element, &wrapped, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The narrowest width at which `text` wraps onto at most two lines (or one line when it
// cannot be broken).
int twoLineWidth(const QFontMetrics& fm, const QString& text) {
    const int single = fm.horizontalAdvance(text);
    auto fitsTwoLines = [&](int width) {
        return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() <=
               2 * fm.lineSpacing();
    };
    int low = single / 2, high = single;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (fitsTwoLines(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

}  // namespace

// The callback runs before the base call because the popup is laid out from the items present at
// that moment.
void DropDownList::showPopup() {
    if (aboutToDropDown) aboutToDropDown();
    QComboBox::showPopup();
}

// The range replaces the spin box default of 0 to 99.99, which would clamp larger amounts and
// refuse negative ones. Values are rounded to the two decimals when they are set.
NumericEdit::NumericEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setDecimals(2);
    setRange(-1e12, 1e12);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
}

QString NumericEdit::textFromValue(double value) const {
    return qs(framework::FormatNumber(value, "0.00;(0.00)"));
}

// Undoes textFromValue: the sign is taken from a leading bracket or minus before those characters
// and the thousands commas are stripped. "(1,234.50)" becomes "1234.50" and is returned as
// -1234.5. A text that is no number would give 0.
double NumericEdit::valueFromText(const QString& text) const {
    QString t = text.trimmed();
    bool negative = t.startsWith('(') || t.startsWith('-');
    t.remove('(').remove(')').remove('-').remove(',');
    const double v = t.toDouble();
    return negative ? -v : v;
}

QValidator::State NumericEdit::validate(QString& input, int&) const {
    QString t = input.trimmed();
    t.remove('(').remove(')').remove('-').remove(',');
    if (t.isEmpty()) return QValidator::Intermediate;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && framework::AdmissibleNumber(v) ? QValidator::Acceptable : QValidator::Invalid;
}

namespace {

class ShownNumberValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return framework::ValidateShownNumber(input);
    }
};

}  // namespace

OptionalNumberEdit::OptionalNumberEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    setValidator(new ShownNumberValidator(this));
}

std::optional<double> OptionalNumberEdit::value() const {
    return framework::ParseShownNumber(text());
}

void OptionalNumberEdit::setValue(const std::optional<double>& v) {
    const QString shown = v ? qs(framework::FormatNumber(*v, "0.00;(0.00)")) : QString();
    if (text() != shown) setText(shown);
}

OrderEntryWindow::OrderEntryWindow(TFddlr& model, QWidget* parent)
    : DocumentWindow(model, parent), entry_(&model) {
    // The order screen spells its two header captions with blanks.
    for (QLabel* l : header()->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("单据号")) l->setText(QStringLiteral("单 据 号"));
        if (l->text() == QStringLiteral("日  期")) l->setText(QStringLiteral("日    期"));
        l->adjustSize();
    }
    numberEdit()->setAccessibleName(QStringLiteral("单 据 号"));
    dateEdit()->setAccessibleName(QStringLiteral("日    期"));

    // The number search box at the right end of the tool bar.
    auto* searchArea = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchArea);
    searchLayout->setContentsMargins(6, 0, 0, 0);
    searchLayout->setSpacing(0);
    search_ = textBox(TFddlr::kSearch, QStringLiteral("单据号查找"), searchArea);
    search_->setFixedWidth(130);
    searchButton_ = new QToolButton(searchArea);
    searchButton_->setText(QStringLiteral("..."));
    searchButton_->setAccessibleName(QStringLiteral("单据号查找 ..."));
    framework::BindPickerKey(search_, searchButton_);
    searchLayout->addWidget(search_);
    searchLayout->addWidget(searchButton_);
    searchArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    toolBar()->addWidget(searchArea);
    connect(searchButton_, &QToolButton::clicked, this,
            [this] { call([this] { entry_->RzButtonEdit2ButtonClick(); }); });
    connect(search_, &QLineEdit::returnPressed, this,
            [this] { call([this] { entry_->RzButtonEdit2ButtonClick(); }); });

    QWidget* b = body();
    auto* bodyLayout = new QVBoxLayout(b);
    bodyLayout->setContentsMargins(4, 0, 4, 0);
    bodyLayout->setSpacing(4);

    auto* fields = new QWidget(b);
    auto* g = new QGridLayout(fields);
    g->setContentsMargins(4, 0, 4, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);

    status_ = new QLabel(fields);
    status_->setObjectName("LabelStatus");
    framework::SetPaneText(status_, QStringLiteral("审核状态"), QString());
    QFont bold = status_->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    status_->setFont(bold);
    QPalette red = status_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    status_->setPalette(red);
    status_->setMinimumWidth(120);

    sampleStyle_ = textBox(TFddlr::kSampleStyle, QStringLiteral("样品款号"), fields);
    customer_ = new framework::CodeNameEditWindow(QStringLiteral("客    户"), fields);
    customer_->setObjectName(TFddlr::kCustomer);
    customer_->setReadOnlyWhenDisabled(true);
    bulkStyle_ = textBox(TFddlr::kBulkStyle, QStringLiteral("大货款号"), fields);
    productName_ = textBox(TFddlr::kProductName, QStringLiteral("品    名"), fields);
    inspect_ = new QCheckBox(QStringLiteral("是否检品"), fields);
    inspect_->setObjectName(TFddlr::kInspect);
    inspect_->setAccessibleName(QStringLiteral("是否检品"));
    framework::KeepTextReadableWhenDisabled(inspect_);
    reviewer_ = new DropDownList(fields);
    reviewer_->setObjectName(TFddlr::kReviewer);
    reviewer_->setAccessibleName(QStringLiteral("待审人"));
    // No read-only state of its own: disabled outside new and edit mode, its value readable.
    framework::KeepTextReadableWhenDisabled(reviewer_);
    technician_ = textBox(TFddlr::kTechnician, QStringLiteral("工艺员"), fields);
    expand_ = new QPushButton(QStringLiteral("二维表展开"), fields);
    expand_->setObjectName(TFddlr::kExpand);
    expand_->setAccessibleName(QStringLiteral("二维表展开"));
    // 配码 beside it: the cells from a total per colour and a size ratio.
    ratio_ = new QPushButton(QStringLiteral("配码"), fields);
    ratio_->setObjectName(TFddlr::kRatio);
    ratio_->setAccessibleName(QStringLiteral("配码"));
    ratio_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    framework::ShowKeys(ratio_, QStringLiteral("配码"), {ratio_->shortcut()});
    quantity_ = new NumericEdit(fields);
    quantity_->setObjectName(TFddlr::kQuantity);
    quantity_->setAccessibleName(QStringLiteral("数    量"));
    price_ = new OptionalNumberEdit(fields);
    price_->setObjectName(TFddlr::kPrice);
    price_->setAccessibleName(QStringLiteral("单    价"));
    amount_ = new OptionalNumberEdit(fields);
    amount_->setObjectName(TFddlr::kAmount);
    amount_->setAccessibleName(QStringLiteral("金    额"));

    // Three pairs of caption and box a row, so the header fits the narrowest child window;
    // 客    户 spans two of them, so that a long customer name shows whole beside its code.
    g->addWidget(status_, 0, 0, 1, 2);
    g->addWidget(caption(QStringLiteral("工艺员"), technician_, fields), 0, 2);
    g->addWidget(technician_, 0, 3);
    g->addWidget(inspect_, 0, 4);
    auto* matrixButtons = new QHBoxLayout;
    matrixButtons->setContentsMargins(0, 0, 0, 0);
    matrixButtons->addWidget(expand_, 1);
    matrixButtons->addWidget(ratio_);
    g->addLayout(matrixButtons, 0, 5);
    g->addWidget(caption(QStringLiteral("客    户"), customer_->lineEdit(), fields), 1, 0);
    g->addWidget(customer_, 1, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("大货款号"), bulkStyle_, fields), 1, 4);
    g->addWidget(bulkStyle_, 1, 5);
    g->addWidget(caption(QStringLiteral("样品款号"), sampleStyle_, fields), 2, 0);
    g->addWidget(sampleStyle_, 2, 1);
    g->addWidget(caption(QStringLiteral("品    名"), productName_, fields), 2, 2);
    g->addWidget(productName_, 2, 3);
    g->addWidget(caption(QStringLiteral("待审人"), reviewer_, fields), 2, 4);
    g->addWidget(reviewer_, 2, 5);
    g->addWidget(caption(QStringLiteral("数    量"), quantity_, fields), 3, 0);
    g->addWidget(quantity_, 3, 1);
    g->addWidget(caption(QStringLiteral("单    价"), price_, fields), 3, 2);
    g->addWidget(price_, 3, 3);
    g->addWidget(caption(QStringLiteral("金    额"), amount_, fields), 3, 4);
    g->addWidget(amount_, 3, 5);
    for (int c : {1, 3, 5}) g->setColumnStretch(c, 1);
    for (QWidget* box :
         std::initializer_list<QWidget*>{sampleStyle_, customer_, bulkStyle_, productName_,
                                         reviewer_, technician_, quantity_, price_, amount_})
        box->setMinimumWidth(70);
    reviewer_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    reviewer_->setMinimumContentsLength(6);
    // Long texts must not widen the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bodyLayout->addWidget(fields);

    grid_ = new framework::DataGrid(b);
    grid_->setObjectName("cxGrid1");
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(QStringLiteral("订单数量明细"));
    grid_->view()->installEventFilter(this);
    {
        QHeaderView* h = grid_->view()->horizontalHeader();
        auto* style = new WrappingHeaderStyle(h->style()->name());
        style->setParent(h);
        h->setStyle(style);
    }
    if (QLayoutItem* item = grid_->layout()->itemAt(1)) footer_ = item->widget();
    if (footer_) footer_->setAccessibleName(QStringLiteral("合计行"));
    bodyLayout->addWidget(grid_, 1);

    auto* statusBar = new QStatusBar(b);
    statusBar->setSizeGripEnabled(false);
    const QString paneNames[3] = {QStringLiteral("行标题类别"), QStringLiteral("列标题"),
                                  QStringLiteral("行标题")};
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QLabel(statusBar);
        panes_[i]->setObjectName(QStringLiteral("StatusPane%1").arg(i + 1));
        panes_[i]->setAccessibleName(paneNames[i]);
        panes_[i]->setFrameShape(QFrame::StyledPanel);
        panes_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panes_[i]->setMinimumWidth(20);
        statusBar->addWidget(panes_[i], i == 0 ? 1 : 3);
    }
    bodyLayout->addWidget(statusBar);

    // Handlers.
    customer_->bind(model.Customer, model.ctx(),
                    [this](const std::function<void()>& h) { call(h); });
    customer_->setHandlers([this] { entry_->RzButtonEdit1Enter(); },
                           [this] { entry_->RzButtonEdit1Exit(); },
                           [this] { entry_->RzButtonEdit1ButtonClick(); });
    reviewer_->aboutToDropDown = [this] { call([this] { entry_->ComboBox1DropDown(); }); };
    connect(expand_, &QPushButton::clicked, this,
            [this] { call([this] { entry_->BitBtn1Click(); }); });
    connect(price_, &QLineEdit::editingFinished, this,
            [this] { call([this] { entry_->UnitPriceChanged(); }); });
    connect(ratio_, &QPushButton::clicked, this,
            [this] { call([this] { entry_->SizeRatioClick(); }); });

    // Every committed cell edit is posted at once and the row total and footer follow.
    auto footerSums = grid_->model()->afterWrite;
    grid_->model()->afterWrite = [this, footerSums](int row) {
        cellCommitted(row);
        if (footerSums) footerSums(row);
        updateFooterSummary();
    };
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current) {
                if (!entry_) return;
                entry_->focusedColumn = current.column();
                entry_->cxGrid1DBTableView1FocusedItemChanged();
            });

    showModel();
}

// The matrix query belongs to the model, so the grid lets go of it while the model is still
// attached. Once entry_ is null, late signals and refreshes return early.
void OrderEntryWindow::detach() {
    grid_->setQuery(nullptr);
    entry_ = nullptr;
    DocumentWindow::detach();
}

void OrderEntryWindow::cellCommitted(int row) {
    if (!entry_) return;
    framework::CallHandler(entry_->dialogs(), [this] { entry_->MatrixCellEdited(); });
    quantity_->setValue(entry_->Quantity);
    amount_->setValue(entry_->Amount);
    QAbstractItemModel* m = grid_->model();
    emit m->dataChanged(m->index(row, 0), m->index(row, m->columnCount() - 1));
}

// Joins caption and footer text of the visible summed columns; with 10 and 5 in two columns A and
// B it gives "A 10.00；B 5.00". Column positions in the grid spec must match those of the grid,
// since one index serves both.
QString OrderEntryWindow::footerSummary() const {
    QStringList parts;
    const framework::GridSpec& grid = grid_->gridSpec();
    for (int c = 0; c < static_cast<int>(grid.columns.size()); ++c) {
        if (!grid.columns[c].footerSum || grid_->isColumnHidden(c)) continue;
        parts << qs(grid.columns[c].caption) + QStringLiteral(" ") + grid_->footerText(c);
    }
    return parts.join(QStringLiteral("；"));
}

// A column as wide as its figures and its title on at most two lines, a quantity column never
// narrower than the grid gave it; the header two lines high when a title wraps. Five colours
// with long names then fit beside the sizes at 1024 pixels.
void OrderEntryWindow::fitMatrixColumns() {
    QHeaderView* h = grid_->view()->horizontalHeader();
    const QFontMetrics headFm = h->fontMetrics();
    const QFontMetrics cellFm = grid_->view()->fontMetrics();
    const std::vector<framework::GridColumn>& cols = grid_->gridSpec().columns;
    const int rows = std::min(grid_->model()->rowCount(), 200);
    constexpr int kHeaderMargin = 10;
    constexpr int kCellMargin = 12;
    bool wraps = false;
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        if (grid_->isColumnHidden(c)) continue;
        const QString title = qs(cols[static_cast<std::size_t>(c)].caption);
        // A quantity column keeps the grid's width at least; the row titles take what they need.
        const bool quantity = cols[static_cast<std::size_t>(c)].footerSum;
        int width = std::max(quantity ? grid_->columnWidth(c) : 0,
                             cellFm.horizontalAdvance(grid_->footerText(c)) + kCellMargin);
        for (int r = 0; r < rows; ++r)
            width = std::max(
                width, cellFm.horizontalAdvance(grid_->model()->displayText(r, c)) + kCellMargin);
        if (headFm.horizontalAdvance(title) + kHeaderMargin > width) {
            width = std::max(width, twoLineWidth(headFm, title) + kHeaderMargin);
            wraps |= headFm.horizontalAdvance(title) + kHeaderMargin > width;
        }
        if (width != grid_->columnWidth(c)) grid_->view()->setColumnWidth(c, width);
    }
    h->setMinimumHeight(wraps ? 2 * headFm.lineSpacing() + 8 : 0);
}

void OrderEntryWindow::updateFooterSummary() {
    const QString summary = footerSummary();
    grid_->view()->setAccessibleDescription(QStringLiteral("合计：") + summary +
                                            QStringLiteral("。") +
                                            framework::GridLeaveKeysText(true));
    if (footer_) footer_->setAccessibleDescription(summary);
}

// Does nothing in view mode. The cell and the clipboard text are read before the handler runs, so
// the paste works from the state at the moment of the key press.
void OrderEntryWindow::paste() {
    if (!entry_ || !entry_->gridEditable()) return;
    const QModelIndex current = grid_->view()->currentIndex();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    call([this, current, text] {
        if (current.isValid()) {
            // PasteCells starts from the query's current record and focusedColumn, so both are
            // first set to the focused cell; grid rows and record positions count alike.
            entry_->MatrixQuery().moveTo(current.row());
            entry_->focusedColumn = current.column();
        }
        entry_->PasteCells(text);
    });
    // Puts the focus back on the starting cell. The index is made anew from row and column,
    // because an index kept from before the handler may no longer be valid if the grid was reset.
    if (current.isValid())
        grid_->view()->setCurrentIndex(grid_->model()->index(current.row(), current.column()));
}

// Takes the paste key from the grid view; returning true keeps the view from handling it a second
// time. Other events go on to the base window.
bool OrderEntryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    return DocumentWindow::eventFilter(watched, event);
}

// Maps the model's control names to widgets, for enabling and focus. The customer name gives the
// inner line edit, so that the cursor lands in the text. Names without a branch, such as the
// technician or the search box, return null.
QWidget* OrderEntryWindow::control(const std::string& name) const {
    if (name == TFddlr::kNumber) return numberEdit();
    if (name == TFddlr::kDate) return dateEdit();
    if (name == TFddlr::kSampleStyle) return sampleStyle_;
    if (name == TFddlr::kCustomer) return customer_->lineEdit();
    if (name == TFddlr::kBulkStyle) return bulkStyle_;
    if (name == TFddlr::kProductName) return productName_;
    if (name == TFddlr::kInspect) return inspect_;
    if (name == TFddlr::kReviewer) return reviewer_;
    if (name == TFddlr::kExpand) return expand_;
    if (name == TFddlr::kPrice) return price_;
    return nullptr;
}

// The counterpart of showModel. Quantity, amount and technician are left out because the user
// cannot edit them.
void OrderEntryWindow::collectFields() {
    if (!entry_) return;
    DocumentWindow::collectFields();
    entry_->SampleStyle = sampleStyle_->text().toStdString();
    customer_->collect();
    entry_->BulkStyle = bulkStyle_->text().toStdString();
    entry_->ProductName = productName_->text().toStdString();
    entry_->Inspect = inspect_->isChecked();
    // An index of -1 means that no item is chosen, and the model then gets an empty reviewer.
    entry_->Reviewer =
        reviewer_->currentIndex() >= 0 ? reviewer_->currentText().toStdString() : std::string();
    entry_->UnitPrice = price_->value();
    entry_->SearchNumber = search_->text().toStdString();
    // Without a current cell the last known column is kept instead of being overwritten with -1.
    if (grid_->view()->currentIndex().isValid())
        entry_->focusedColumn = grid_->view()->currentIndex().column();
}

void OrderEntryWindow::showModel() {
    if (!entry_) return;
    DocumentWindow::showModel();
    TFddlr& m = *entry_;
    framework::SetPaneText(status_, QStringLiteral("审核状态"), qs(m.StatusLabel));
    setTextKeepingCursor(sampleStyle_, m.SampleStyle);
    customer_->showModel();
    setTextKeepingCursor(bulkStyle_, m.BulkStyle);
    setTextKeepingCursor(productName_, m.ProductName);
    inspect_->setChecked(m.Inspect);
    {
        QSignalBlocker block(reviewer_);
        reviewer_->clear();
        for (const std::string& item : m.ReviewerItems) reviewer_->addItem(qs(item));
        reviewer_->setCurrentIndex(reviewer_->findText(qs(m.Reviewer)));
    }
    setTextKeepingCursor(technician_, m.Technician);
    quantity_->setValue(m.Quantity);
    price_->setValue(m.UnitPrice);
    amount_->setValue(m.Amount);
    setTextKeepingCursor(search_, m.SearchNumber);
    for (int i = 0; i < 3; ++i) {
        panes_[i]->setText(qs(m.Panes[static_cast<std::size_t>(i)]));
        panes_[i]->setToolTip(panes_[i]->text());
    }

    // Boxes the mode keeps from changing are read-only, not disabled, so that the values of
    // an order being looked at read as clearly as those being typed.
    for (QLineEdit* box : {numberEdit(), sampleStyle_, bulkStyle_, productName_, technician_})
        framework::ShowEditable(box, m.enabled(box->objectName().toStdString()));
    framework::ShowEditable(dateEdit(), m.enabled(TFddlr::kDate));
    framework::ShowEditable(quantity_, m.enabled(TFddlr::kQuantity));
    for (QLineEdit* box : {static_cast<QLineEdit*>(price_), static_cast<QLineEdit*>(amount_)})
        framework::ShowEditable(box, m.enabled(box->objectName().toStdString()));
    for (const char* name : {TFddlr::kInspect, TFddlr::kReviewer, TFddlr::kExpand})
        control(name)->setEnabled(m.enabled(name));
    ratio_->setEnabled(m.enabled(TFddlr::kRatio));

    if (m.layoutCount != shownLayout_) {
        shownLayout_ = m.layoutCount;
        grid_->setQuery(&m.MatrixQuery());
        grid_->rebuild(m.grid);
        fitMatrixColumns();
    }
    updateFooterSummary();

    if (!m.focusedControl.empty()) {
        if (QWidget* w = control(m.focusedControl); w && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
        m.focusedControl.clear();
    }
}

}  // namespace korvell::orders
