#include "bom/bom_allocation_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace korvell::bom {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

QPushButton* button(const QString& caption, const QString& description, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAccessibleDescription(description);
    // Auto-default buttons in a dialog take over Enter while focused; switching that off leaves
    // Enter to the 确定 button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

BomAllocationWindow::Group BomAllocationWindow::makeGroup(const QString& caption,
                                                          const QString& what, TitleGroup& model,
                                                          QBoxLayout* into) {
    Group g{};
    auto* box = new QGroupBox(caption, this);
    box->setAccessibleName(caption);
    into->addWidget(box, 1);
    g.ticked = new QCheckBox(caption, box);
    g.ticked->setAccessibleName(caption);
    g.source = new QComboBox(box);
    g.source->addItems(
        {QString::fromUtf8(TFbommxedit::kRows), QString::fromUtf8(TFbommxedit::kColumns)});
    g.source->setCurrentIndex(-1);
    g.source->setAccessibleName(what + QStringLiteral("来源"));
    g.source->setToolTip(QStringLiteral("行：订单的行标题；列：订单的列标题"));
    g.candidates = new QListWidget(box);
    g.candidates->setAccessibleName(QStringLiteral("可选") + what);
    g.right = button(QStringLiteral(">>"), QStringLiteral("选入") + what, box);
    g.left = button(QStringLiteral("<<"), QStringLiteral("退回") + what, box);
    g.chosen = new QListWidget(box);
    g.chosen->setAccessibleName(QStringLiteral("已选") + what);
    g.up =
        button(QStringLiteral("上"), QStringLiteral("已选") + what + QStringLiteral("上移"), box);
    g.up->setAutoRepeat(true);
    g.down =
        button(QStringLiteral("下"), QStringLiteral("已选") + what + QStringLiteral("下移"), box);
    g.down->setAutoRepeat(true);
    g.all = button(QStringLiteral("全选"), QStringLiteral("全部选入") + what, box);

    // The tick and the source over the two lists, the moves between them and the order beside
    // the chosen one.
    auto* grid = new QGridLayout(box);
    auto* top = new QHBoxLayout;
    top->addWidget(g.ticked);
    top->addWidget(g.source);
    top->addStretch(1);
    grid->addLayout(top, 0, 0, 1, 4);
    const int listWidth = box->fontMetrics().horizontalAdvance(QChar(0x4E2D)) * 8;
    g.candidates->setFixedWidth(listWidth);
    g.chosen->setFixedWidth(listWidth);
    grid->addWidget(g.candidates, 1, 0);
    grid->addLayout(framework::ButtonColumn({g.right, g.left, g.all}), 1, 1);
    grid->addWidget(g.chosen, 1, 2);
    grid->addLayout(framework::ButtonColumn({g.up, g.down}), 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    TitleGroup* m = &model;
    connect(g.source, &QComboBox::activated, this, [this, m, g](int) {
        call([this, m, g] {
            m->source = g.source->currentText().toStdString();
            model_.SourceChange(*m);
        });
    });
    connect(g.right, &QPushButton::clicked, this, [this, m] { call([m] { m->MoveRight(); }); });
    connect(g.left, &QPushButton::clicked, this, [this, m] { call([m] { m->MoveLeft(); }); });
    connect(g.up, &QPushButton::clicked, this, [this, m] { call([m] { m->MoveUp(); }); });
    connect(g.down, &QPushButton::clicked, this, [this, m] { call([m] { m->MoveDown(); }); });
    connect(g.all, &QPushButton::clicked, this, [this, m] { call([m] { m->ChooseAll(); }); });
    return g;
}

BomAllocationWindow::BomAllocationWindow(TFbommxedit& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    colours_ = makeGroup(QStringLiteral("颜色"), QStringLiteral("颜色"), model.colours, groups);
    sizes_ = makeGroup(QStringLiteral("尺码"), QStringLiteral("尺码"), model.sizes, groups);
    layout->addLayout(groups, 1);

    partTicked_ = new QCheckBox(QStringLiteral("部位"), this);
    partTicked_->setAccessibleName(QStringLiteral("部位"));
    part_ = new QLineEdit(this);
    part_->setObjectName("Edit1");
    part_->setAccessibleName(QStringLiteral("部位"));
    part_->setFixedWidth(part_->fontMetrics().horizontalAdvance(QChar(0x4E2D)) * 20);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName("BtnOk");
    ok_->setAccessibleName(QStringLiteral("确定"));
    ok_->setAutoDefault(false);
    // Enter confirms, as in every picker; Esc closes without a choice.
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setAutoDefault(false);
    QHBoxLayout* bottom = framework::ButtonRow(this, {ok_, cancel_});
    bottom->insertWidget(0, partTicked_);
    bottom->insertWidget(1, part_);
    bottom->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bottom);
    framework::FixToContent(this, QSize(678, 417));
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

void BomAllocationWindow::reject() {
    // A model that has already closed is not cancelled again, so Esc cannot add a cancel to an
    // earlier outcome.
    if (!model_.closed()) model_.BtnCancelClick();
    refreshFromModel();
}

void BomAllocationWindow::collect(const Group& g, TitleGroup& m) {
    m.ticked = g.ticked->isChecked();
    // currentRow() is -1 when no row is current, so the model's indexes must allow for -1.
    m.candidateIndex = g.candidates->currentRow();
    m.chosenIndex = g.chosen->currentRow();
}

void BomAllocationWindow::show(const Group& g, const TitleGroup& m) {
    g.ticked->setChecked(m.ticked);
    {
        QSignalBlocker block(g.source);
        g.source->setCurrentIndex(g.source->findText(qs(m.source)));
    }
    auto fill = [](QListWidget* list, const std::vector<std::string>& items, int current) {
        QStringList texts;
        for (const std::string& s : items) texts << qs(s);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        if (shown != texts) {
            list->clear();
            list->addItems(texts);
        }
        list->setCurrentRow(current);
    };
    fill(g.candidates, m.candidates, m.candidateIndex);
    fill(g.chosen, m.chosen, m.chosenIndex);
}

void BomAllocationWindow::collectFields() {
    collect(colours_, model_.colours);
    collect(sizes_, model_.sizes);
    model_.partTicked = partTicked_->isChecked();
    model_.PartText = part_->text().toStdString();
}

void BomAllocationWindow::showModel() {
    show(colours_, model_.colours);
    show(sizes_, model_.sizes);
    partTicked_->setChecked(model_.partTicked);
    // A plain setText() would send the cursor to the end whenever the model is shown, even in the
    // middle of typing.
    setTextKeepingCursor(part_, model_.PartText);
}

}  // namespace korvell::bom
