#include "progress/stage_report_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/grid_spec.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/qt_text_window.h"
#include "framework/widgets/record_dialog_window.h"

namespace korvell::progress {

using framework::qs;

namespace {

constexpr int kFiguresRole = Qt::UserRole + 1;
const QDate kNoDate(1900, 1, 1);

QString number(double v) {
    return qs(framework::FormatNumber(v, "#,##0"));
}

QPushButton* button(const QString& caption, const QKeySequence& key, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    if (!key.isEmpty()) {
        b->setShortcut(key);
        framework::ShowKeys(b, caption, {key});
    }
    return b;
}

// Each cell: the three figures small above, this report below it (what is edited).
class StageCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<void()> enterPressed;

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString figures = index.data(kFiguresRole).toString();
        if (figures.isEmpty()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString entry = o.text;
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QRect r = option.rect.adjusted(3, 1, -4, -1);
        QFont small = option.font;
        small.setPixelSize(
            std::max(9, option.font.pixelSize() > 0 ? option.font.pixelSize() - 2 : 10));
        p->save();
        p->setFont(small);
        p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                        : QColor(90, 90, 90));
        p->drawText(r, Qt::AlignLeft | Qt::AlignTop, figures);
        p->setFont(option.font);
        p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                        : option.palette.text().color());
        p->drawText(r, Qt::AlignRight | Qt::AlignBottom, entry);
        p->restore();
    }

    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                auto* w = qobject_cast<QWidget*>(editor);
                emit commitData(w);
                emit closeEditor(w, QAbstractItemDelegate::NoHint);
                if (enterPressed) QTimer::singleShot(0, enterPressed);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }
};

}  // namespace

// The matrix table: Enter moves on to the next cell that takes a report and opens it, Ctrl+V
// pastes.
class StageMatrix : public QTableWidget {
  public:
    explicit StageMatrix(QWidget* parent) : QTableWidget(parent) {}
    std::function<void()> pasted;

    // The next cell after the current one (rightwards, then the next row) that takes a report.
    void editNext() {
        const int rows = rowCount(), columns = columnCount();
        int r = currentRow(), c = currentColumn();
        for (int step = 0; step < rows * columns; ++step) {
            if (++c >= columns) {
                c = 0;
                if (++r >= rows) r = 0;
            }
            QTableWidgetItem* it = item(r, c);
            if (it && (it->flags() & Qt::ItemIsEditable)) {
                setCurrentCell(r, c);
                editItem(it);
                return;
            }
        }
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (state() != EditingState &&
            (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            editNext();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            if (pasted) pasted();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
};

// ---- StageReportWindow ----

StageReportWindow::StageReportWindow(TFzdhb& model, QWidget* parent)
    : ScreenDialog(model, parent), model_(model) {
    setAccessibleName(QStringLiteral("整单汇报"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    order_ = new QLabel(this);
    order_->setAccessibleName(QStringLiteral("订单"));
    order_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    top->addWidget(order_, 1);
    auto* stageLabel = new QLabel(QStringLiteral("对应阶段"), this);
    stage_ = new QComboBox(this);
    stage_->setAccessibleName(QStringLiteral("对应阶段"));
    stage_->setMinimumContentsLength(8);
    stageLabel->setBuddy(stage_);
    auto* dateLabel = new QLabel(QStringLiteral("汇报日期"), this);
    date_ = new framework::DateBox(this);
    date_->setAccessibleName(QStringLiteral("汇报日期"));
    dateLabel->setBuddy(date_);
    for (QWidget* w : std::initializer_list<QWidget*>{stageLabel, stage_, dateLabel, date_})
        top->addWidget(w);
    layout->addLayout(top);

    auto* legend = new QLabel(
        QStringLiteral(
            "每格左上：订单数量 / 本阶段已报 / 上一阶段（首阶段为订单数量）；右下：本次汇报"),
        this);
    legend->setWordWrap(true);
    layout->addWidget(legend);

    matrix_ = new StageMatrix(this);
    matrix_->setObjectName("StageMatrix");
    matrix_->setAccessibleName(QStringLiteral("整单汇报明细"));
    matrix_->setSelectionMode(QAbstractItemView::SingleSelection);
    matrix_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    matrix_->verticalHeader()->setDefaultSectionSize(std::max(38, 2 * fontMetrics().height() + 6));
    matrix_->horizontalHeader()->setMinimumSectionSize(90);
    auto* delegate = new StageCellDelegate(matrix_);
    delegate->enterPressed = [this] { matrix_->editNext(); };
    matrix_->setItemDelegate(delegate);
    matrix_->pasted = [this] { paste(); };
    layout->addWidget(matrix_, 1);

    auto* buttons = new QHBoxLayout;
    fill_ = button(QStringLiteral("填满"), QKeySequence(Qt::CTRL | Qt::Key_D), this);
    save_ = button(QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), this);
    cancel_ = button(QStringLiteral("取消"), {}, this);
    buttons->addWidget(fill_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    connect(fill_, &QPushButton::clicked, this, [this] { call([this] { model_.FillClick(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnSaveClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    connect(stage_, &QComboBox::activated, this,
            [this](int index) { call([this, index] { model_.StageChange(index); }); });
    connect(matrix_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) cellTyped(item->row(), item->column());
    });
    resize(sizeHint());
    showModel();
}

QTableWidget* StageReportWindow::matrix() const {
    return matrix_;
}

void StageReportWindow::reject() {
    if (model_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { model_.BtnCancelClick(); });
}

void StageReportWindow::collectFields() {
    const QDate d = date_->shownDate();
    model_.Date = d.isValid() ? db::DateTime{d.year(), d.month(), d.day()} : db::DateTime{};
}

void StageReportWindow::cellTyped(int row, int column) {
    const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
    if (r >= model_.rowCount() || c >= model_.columnCount()) return;
    const std::string text = matrix_->item(row, column)->text().toStdString();
    call([this, r, c, text] {
        if (!model_.SetCellText(r, c, text)) ++model_.changed;  // the box shows its value again
    });
}

void StageReportWindow::paste() {
    const int row = matrix_->currentRow(), column = matrix_->currentColumn();
    if (row < 0 || column < 0) return;
    const std::string text = QApplication::clipboard()->text().toStdString();
    call([this, row, column, text] {
        model_.PasteCells(static_cast<std::size_t>(row), static_cast<std::size_t>(column), text);
    });
}

void StageReportWindow::showModel() {
    const OrderStages& d = model_.data;
    setWindowTitle(QStringLiteral("整单汇报 - ") + qs(d.order));
    order_->setText(QStringLiteral("订单号 %1    大货款号 %2    品名 %3")
                        .arg(qs(d.order), qs(d.style), qs(d.product)));
    if (stage_->count() != static_cast<int>(d.stages.size())) {
        stage_->clear();
        for (const std::string& s : d.stages) stage_->addItem(qs(s));
    }
    stage_->setCurrentIndex(model_.StageIndex);
    const db::DateTime& date = model_.Date;
    const QDate shown = date.valid() ? QDate(date.year, date.month, date.day) : kNoDate;
    if (date_->shownDate() != shown) date_->setDate(shown);
    if (shown_ == model_.changed) return;
    shown_ = model_.changed;

    filling_ = true;
    const int rows = static_cast<int>(model_.rowCount()),
              columns = static_cast<int>(model_.columnCount());
    matrix_->setRowCount(rows + 1);
    matrix_->setColumnCount(columns + 1);
    QStringList columnTitles, rowTitles;
    for (const std::string& c : d.columns) columnTitles << qs(c);
    for (const std::string& r : d.rows) rowTitles << qs(r);
    matrix_->setHorizontalHeaderLabels(columnTitles << QStringLiteral("合计"));
    matrix_->setVerticalHeaderLabels(rowTitles << QStringLiteral("合计"));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            QTableWidgetItem* it = matrix_->item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                matrix_->setItem(r, c, it);
            }
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const auto ur = static_cast<std::size_t>(r), uc = static_cast<std::size_t>(c);
            if (r == rows || c == columns) {
                const std::int64_t total = r == rows && c == columns ? model_.total()
                                           : r == rows               ? model_.columnTotal(uc)
                                                                     : model_.rowTotal(ur);
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                it->setText(qs(framework::FormatNumber(static_cast<double>(total), "#,##0")));
                it->setData(kFiguresRole, {});
                const QString name = r == rows && c == columns ? QStringLiteral("总计")
                                     : r == rows ? columnTitles[c] + QStringLiteral(" 合计")
                                                 : rowTitles[r] + QStringLiteral(" 合计");
                it->setData(Qt::AccessibleTextRole, name + " " + it->text());
                it->setBackground(QColor(240, 240, 240));
                continue;
            }
            if (!model_.hasCell(ur, uc)) {
                it->setFlags(Qt::ItemIsSelectable);
                it->setText({});
                it->setData(kFiguresRole, {});
                it->setData(Qt::AccessibleTextRole, qs(model_.cellDescription(ur, uc)));
                it->setBackground(QColor(230, 230, 230));
                continue;
            }
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            it->setText(QString::number(model_.entry(ur, uc)));
            QString figures =
                number(model_.orderedAt(ur, uc)) + " / " + number(model_.reportedAt(ur, uc));
            if (model_.StageIndex > 0) figures += " / " + number(model_.previousAt(ur, uc));
            it->setData(kFiguresRole, figures);
            it->setToolTip(qs(model_.cellDescription(ur, uc)));
            it->setData(Qt::AccessibleTextRole, rowTitles[r] + " " + columnTitles[c] +
                                                    QStringLiteral(" 本次 ") + it->text());
            it->setData(Qt::AccessibleDescriptionRole, qs(model_.cellDescription(ur, uc)));
            it->setBackground(model_.reportedAt(ur, uc) +
                                          static_cast<double>(model_.entry(ur, uc)) >
                                      model_.previousAt(ur, uc)
                                  ? QColor(255, 225, 225)
                                  : QColor(Qt::white));
        }
    }
    filling_ = false;
    if (matrix_->currentRow() < 0 && rows > 0 && columns > 0) matrix_->setCurrentCell(0, 0);
}

// ---- OrderProgressWindow ----

QColor OrderProgressWindow::StageColour(std::size_t stage, std::size_t count) {
    // From a light blue to a deep green as the garment moves along its route.
    const double t = count <= 1 ? 1.0 : static_cast<double>(stage) / static_cast<double>(count - 1);
    return QColor::fromHsvF(0.58 - 0.25 * t, 0.25 + 0.55 * t, 0.98 - 0.3 * t);
}

OrderProgressWindow::OrderProgressWindow(TFddjd& model, QWidget* parent)
    : ScreenDialog(model, parent), model_(model) {
    setAccessibleName(QStringLiteral("订单进度"));
    auto* layout = new QVBoxLayout(this);
    order_ = new QLabel(this);
    order_->setAccessibleName(QStringLiteral("订单"));
    order_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(order_);
    auto* group = new QGroupBox(QStringLiteral("各阶段完成情况（已报 ÷ 订单数量）"), this);
    barsPane_ = new QWidget(group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(barsPane_);
    layout->addWidget(group);
    auto* cellsLabel = new QLabel(QStringLiteral("各格最近阶段（已报/订单）"), this);
    layout->addWidget(cellsLabel);
    matrix_ = new QTableWidget(this);
    matrix_->setObjectName("ProgressMatrix");
    matrix_->setAccessibleName(QStringLiteral("各格最近阶段"));
    matrix_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(matrix_, 1);
    legend_ = new QWidget(this);
    layout->addWidget(legend_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    print_ = button(QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), this);
    close_ = button(QStringLiteral("关闭"), {}, this);
    buttons->addWidget(print_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(print_, &QPushButton::clicked, this, [this] { call([this] { model_.PrintClick(); }); });
    connect(close_, &QPushButton::clicked, this, [this] { call([this] { model_.Close(); }); });
    resize(sizeHint());
    showModel();
}

void OrderProgressWindow::showModel() {
    const OrderStages& d = model_.data;
    setWindowTitle(QStringLiteral("订单进度 - ") + qs(d.order));
    order_->setText(QStringLiteral("订单号 %1    大货款号 %2    品名 %3    总数 %4")
                        .arg(qs(d.order), qs(d.style), qs(d.product), number(d.orderedTotal())));
    if (built_ || d.order.empty()) return;
    built_ = true;

    auto* grid = new QGridLayout(barsPane_);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::size_t count = d.stages.size();
    for (std::size_t s = 0; s < count; ++s) {
        const int row = static_cast<int>(s);
        auto* name = new QLabel(qs(d.stages[s]), barsPane_);
        auto* bar = new QProgressBar(barsPane_);
        bar->setRange(0, 1000);
        const double share = model_.stageShare(s);
        bar->setValue(static_cast<int>(std::lround(std::min(share, 1.0) * 1000)));
        bar->setFormat(QStringLiteral("%1 / %2（%3%）")
                           .arg(number(d.stageTotal(s)), number(d.orderedTotal()),
                                qs(framework::FormatNumber(share * 100, "0.0"))));
        bar->setAccessibleName(qs(d.stages[s]));
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }")
                               .arg(StageColour(s, count).name()));
        name->setBuddy(bar);
        grid->addWidget(name, row, 0);
        grid->addWidget(bar, row, 1);
        bars_.push_back(bar);
    }
    grid->setColumnStretch(1, 1);

    auto* legend = new QHBoxLayout(legend_);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->addWidget(new QLabel(QStringLiteral("颜色："), legend_));
    for (std::size_t s = 0; s < count; ++s) {
        auto* chip = new QLabel(qs(d.stages[s]), legend_);
        chip->setStyleSheet(QStringLiteral("QLabel { background: %1; padding: 2px 6px; }")
                                .arg(StageColour(s, count).name()));
        legend->addWidget(chip);
    }
    legend->addStretch(1);

    const int rows = static_cast<int>(d.rows.size()), columns = static_cast<int>(d.columns.size());
    matrix_->setRowCount(rows);
    matrix_->setColumnCount(columns);
    QStringList columnTitles, rowTitles;
    for (const std::string& c : d.columns) columnTitles << qs(c);
    for (const std::string& r : d.rows) rowTitles << qs(r);
    matrix_->setHorizontalHeaderLabels(columnTitles);
    matrix_->setVerticalHeaderLabels(rowTitles);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto ur = static_cast<std::size_t>(r), uc = static_cast<std::size_t>(c);
            auto* it = new QTableWidgetItem(qs(model_.cellText(ur, uc)));
            it->setTextAlignment(Qt::AlignCenter);
            const std::optional<std::size_t> last = d.lastStage(d.cell(ur, uc));
            if (last) it->setBackground(StageColour(*last, count));
            it->setData(Qt::AccessibleTextRole,
                        rowTitles[r] + " " + columnTitles[c] + "：" + it->text());
            matrix_->setItem(r, c, it);
        }
    matrix_->resizeColumnsToContents();
}

}  // namespace korvell::progress
