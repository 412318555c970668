#include "bom/bom_allocation_window.h"
#include "framework/qt_text_window.h"

#include <QCheckBox>
#include <QComboBox>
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
    b->setAutoDefault(false);
    return b;
}

}  // namespace

BomAllocationWindow::Group BomAllocationWindow::makeGroup(const QString& caption,
                                                          const QString& what, TitleGroup& model,
                                                          int left) {
    Group g{};
    auto* box = new QGroupBox(caption, this);
    box->setAccessibleName(caption);
    box->setGeometry(left, 8, 327, 330);
    g.ticked = new QCheckBox(caption, box);
    g.ticked->setAccessibleName(caption);
    g.ticked->setGeometry(10, 22, 80, 22);
    g.source = new QComboBox(box);
    g.source->addItems(
        {QString::fromUtf8(TFbommxedit::kRows), QString::fromUtf8(TFbommxedit::kColumns)});
    g.source->setCurrentIndex(-1);
    g.source->setAccessibleName(what + QStringLiteral("来源"));
    g.source->setToolTip(QStringLiteral("行：订单的行标题；列：订单的列标题"));
    g.source->setGeometry(96, 22, 80, 22);
    g.candidates = new QListWidget(box);
    g.candidates->setAccessibleName(QStringLiteral("可选") + what);
    g.candidates->setGeometry(10, 52, 112, 266);
    g.right = button(QStringLiteral(">>"), QStringLiteral("选入") + what, box);
    g.right->setGeometry(128, 120, 40, 26);
    g.left = button(QStringLiteral("<<"), QStringLiteral("退回") + what, box);
    g.left->setGeometry(128, 160, 40, 26);
    g.chosen = new QListWidget(box);
    g.chosen->setAccessibleName(QStringLiteral("已选") + what);
    g.chosen->setGeometry(174, 52, 112, 266);
    g.up =
        button(QStringLiteral("上"), QStringLiteral("已选") + what + QStringLiteral("上移"), box);
    g.up->setGeometry(290, 120, 30, 26);
    g.up->setAutoRepeat(true);
    g.down =
        button(QStringLiteral("下"), QStringLiteral("已选") + what + QStringLiteral("下移"), box);
    g.down->setGeometry(290, 160, 30, 26);
    g.down->setAutoRepeat(true);
    g.all = button(QStringLiteral("全选"), QStringLiteral("全部选入") + what, box);
    g.all->setGeometry(128, 200, 40, 26);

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
    colours_ = makeGroup(QStringLiteral("颜色"), QStringLiteral("颜色"), model.colours, 8);
    sizes_ = makeGroup(QStringLiteral("尺码"), QStringLiteral("尺码"), model.sizes, 343);

    partTicked_ = new QCheckBox(QStringLiteral("部位"), this);
    partTicked_->setAccessibleName(QStringLiteral("部位"));
    partTicked_->setGeometry(18, 356, 56, 24);
    part_ = new QLineEdit(this);
    part_->setObjectName("Edit1");
    part_->setAccessibleName(QStringLiteral("部位"));
    part_->setGeometry(78, 356, 240, 24);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName("BtnOk");
    ok_->setAccessibleName(QStringLiteral("确定"));
    ok_->setGeometry(470, 356, 80, 27);
    ok_->setAutoDefault(false);
    // Enter confirms, as in every picker; Esc closes without a choice.
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setGeometry(570, 356, 80, 27);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

void BomAllocationWindow::reject() {
    if (!model_.closed()) model_.BtnCancelClick();
    refreshFromModel();
}

void BomAllocationWindow::collect(const Group& g, TitleGroup& m) {
    m.ticked = g.ticked->isChecked();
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
    setTextKeepingCursor(part_, model_.PartText);
}

}  // namespace korvell::bom
