#include "bom/bom_editor_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/grid_spec.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::bom {

namespace {

using framework::qs;

class NumberValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Spaces alone count as empty. Any other text is judged by the framework's own check, the
    // counterpart of the parser that value() uses.
    State validate(QString& input, int&) const override {
        // An empty editor is allowed: it stores no allowance.
        if (input.trimmed().isEmpty()) return Acceptable;
        return framework::ValidateShownNumber(input);
    }
};

// Lines tied to colours, sizes or a part are drawn on green: their text in white, so that it
// stays readable on the dark green. The focused line is drawn in the selection colour over
// the green, as any other line, so the person sees where the focus is; a green edge above and
// below keeps it marked as allocated meanwhile.
class AllocatedLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!(option.state & QStyle::State_Selected) || !allocated(index)) return;
        painter->save();
        painter->setPen(QPen(index.data(Qt::BackgroundRole).value<QColor>(), 2));
        const QRect r = option.rect.adjusted(0, 1, 0, -1);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (allocated(index) && !(option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::Text, Qt::white);
    }

  private:
    static bool allocated(const QModelIndex& index) {
        return index.data(Qt::BackgroundRole).isValid();
    }
};

// The buddy link ties the caption to its editor for accessibility tools, so the editor has to
// exist before its caption is made.
QLabel* captionFor(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(buddy);
    return label;
}

// A label that shows a value of the order; it reads as "caption：value" (see showModel).
QLabel* valueLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAccessibleName(name);
    label->setMinimumWidth(90);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
    // could then press one of them, such as the delete button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- numeric editors ----

AllowanceEdit::AllowanceEdit(const QString& caption, QWidget* parent) : QLineEdit(parent) {
    setAccessibleName(caption);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    setMaximumWidth(80);
}

// Nothing is cached: the number is parsed from the text on each call, so it has the precision
// shown. After setValue(1.234) in a two-decimal format the text is 1.23, and 1.23 is what comes
// back.
std::optional<double> AllowanceEdit::value() const {
    return framework::ParseShownNumber(text());
}

// No value gives an empty editor, which is different from zero, shown as 0.00. Equal text is left
// alone because setText moves the cursor to the end and drops the undo history.
void AllowanceEdit::setValue(const std::optional<double>& v) {
    const QString shown =
        v ? qs(framework::FormatNumber(*v, TFbomlredit::kAllowanceFormat)) : QString();
    if (text() != shown) setText(shown);
}

// Reading the value and setting it again rewrites the text in the display format: 2.5 typed
// becomes 2.50. When value() yields nothing, the editor is emptied.
void AllowanceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    setValue(value());
}

// ---- the editor ----

BomEditorWindow::BomEditorWindow(TFbomlredit& model, QWidget* parent)
    : ScreenDialog(model, parent), model_(model) {
    // setWindowFlags replaces the whole set, so the dialog type, title and close box are named
    // again beside the maximize button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(980, 680);
    auto* layout = new QVBoxLayout(this);

    // 基本信息
    auto* header = new QGroupBox(QStringLiteral("基本信息"), this);
    header->setObjectName("GroupBox1");
    header->setAccessibleName(QStringLiteral("基本信息"));
    auto* h = new QVBoxLayout(header);
    orderBox_ = new QLineEdit(header);
    orderBox_->setObjectName(TFbomlredit::kOrderBox);
    orderBox_->setAccessibleName(QStringLiteral("订 单 号"));
    orderBox_->setMinimumWidth(200);
    orderButton_ = new QToolButton(header);
    orderButton_->setText(QStringLiteral("..."));
    orderButton_->setAccessibleName(QStringLiteral("订 单 号 ..."));
    // Without a focus policy the button is passed over by Tab, and clicking it leaves the focus
    // where it was.
    orderButton_->setFocusPolicy(Qt::NoFocus);
    framework::BindPickerKey(orderBox_, orderButton_);
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(captionFor(QStringLiteral("订 单 号"), orderBox_, header));
    auto* box = new QHBoxLayout;
    // No gap, so that the box and its button look like one control.
    box->setSpacing(0);
    box->addWidget(orderBox_, 1);
    box->addWidget(orderButton_);
    orderRow->addLayout(box, 2);
    style_ = valueLabel(QStringLiteral("大货款号"), header);
    product_ = valueLabel(QStringLiteral("品名"), header);
    number_ = valueLabel(QStringLiteral("订单号"), header);
    for (QLabel* l : {style_, product_, number_}) {
        l->setToolTip(l->accessibleName());
        orderRow->addSpacing(16);
        orderRow->addWidget(l, 1);
    }
    h->addLayout(orderRow);
    route_ = valueLabel(QStringLiteral("流程"), header);
    route_->setToolTip(QStringLiteral("流程"));
    // The route can be longer than the window is wide, so it has a row of its own and wraps.
    route_->setWordWrap(true);
    h->addWidget(route_);

    // The index is the link between caption, editor and model member: the value arrays in
    // collectFields and showModel list fc, rs, zs, zb and lsdx in this same order. Index 3, for
    // example, is 织比 here and zb there. Changing one order means changing all three.
    const QString allowanceCaptions[5] = {QStringLiteral("负次"), QStringLiteral("染损"),
                                          QStringLiteral("织损"), QStringLiteral("织比"),
                                          QStringLiteral("落水定型")};
    auto* allowanceRow = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        allowances_[i] = new AllowanceEdit(allowanceCaptions[i], header);
        allowances_[i]->setObjectName(QStringLiteral("Allowance%1").arg(i + 1));
        if (i) allowanceRow->addSpacing(16);
        allowanceRow->addWidget(captionFor(allowanceCaptions[i], allowances_[i], header));
        allowanceRow->addWidget(allowances_[i]);
    }
    allowanceRow->addStretch(1);
    h->addLayout(allowanceRow);
    legend_ = new QLabel(QStringLiteral("绿色代表已经确认对应颜色、尺寸、部位"), header);
    legend_->setObjectName("Legend");
    legend_->setAccessibleName(legend_->text());
    legend_->setStyleSheet(QStringLiteral("color: #008000;"));
    save_ = button(QStringLiteral("保存"), "BitBtn1", header);
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(legend_, 1);
    legendRow->addWidget(save_);
    // No member is kept because nothing else refers to this button; its parent owns it. The
    // preview runs through plain call, as it has no lines to rebuild.
    auto* preview = button(QStringLiteral("预览"), "BtnPrintPreview", header);
    legendRow->addWidget(preview);
    connect(preview, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnPrintPreviewClick(); }); });
    h->addLayout(legendRow);
    layout->addWidget(header);

    // The lines.
    grid_ = new framework::DataGrid(this);
    grid_->setObjectName("cxGrid1");
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(QStringLiteral("材料明细"));
    // Lines are not typed into the grid; they change through the detail group below and its
    // buttons.
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, so the view is also made its parent and
    // deletes it.
    grid_->view()->setItemDelegate(new AllocatedLineDelegate(grid_->view()));
    grid_->setQuery(&model.lines());
    layout->addWidget(grid_, 1);

    // 明细
    auto* detail = new QGroupBox(QStringLiteral("明细"), this);
    detail->setObjectName("GroupBox2");
    detail->setAccessibleName(QStringLiteral("明细"));
    auto* d = new QHBoxLayout(detail);
    auto* tabs = new QTabWidget(detail);
    auto* fabric = new QWidget(tabs);
    fabric->setObjectName("TabSheet1");
    tabs->addTab(fabric, QStringLiteral("面料"));
    auto* f = new QGridLayout(fabric);
    material_ = new framework::CodeNameEditWindow(QStringLiteral("料    号"), fabric);
    material_->lineEdit()->setObjectName(TFbomlredit::kMaterialBox);
    // Wraps the window's call in a function object, so that the handlers of the material editor
    // take the same route into the model as the buttons do.
    auto caller = [this](const std::function<void()>& handler) { call(handler); };
    material_->bind(model.material, model.ctx(), caller);
    material_->setHandlers([this] { model_.RzButtonEdit2Enter(); },
                           [this] { model_.RzButtonEdit2Exit(); },
                           [this] { model_.RzButtonEdit2ButtonClick(); });
    width_ = new QLineEdit(fabric);
    width_->setObjectName("Edit1");
    width_->setAccessibleName(QStringLiteral("门    幅"));
    weight_ = new QLineEdit(fabric);
    weight_->setObjectName("Edit2");
    weight_->setAccessibleName(QStringLiteral("克    重"));
    feature_ = new QComboBox(fabric);
    feature_->setObjectName("ComboBox1");
    // Any text may be typed, not just a listed one, which is why collectFields reads currentText
    // and showModel writes with setEditText.
    feature_->setEditable(true);
    feature_->setAccessibleName(QStringLiteral("面料特征"));
    tubular_ = new QComboBox(fabric);
    tubular_->setObjectName("ComboBox2");
    // The empty entry has to stay first: showModel falls back to index 0 when the model's text is
    // not in the list.
    tubular_->addItems({QString(), QStringLiteral("是"), QStringLiteral("否")});
    tubular_->setAccessibleName(QStringLiteral("是否圆筒"));
    f->addWidget(captionFor(QStringLiteral("料    号"), material_->lineEdit(), fabric), 0, 0);
    f->addWidget(material_, 0, 1);
    f->addWidget(captionFor(QStringLiteral("门    幅"), width_, fabric), 0, 2);
    f->addWidget(width_, 0, 3);
    f->addWidget(captionFor(QStringLiteral("克    重"), weight_, fabric), 0, 4);
    f->addWidget(weight_, 0, 5);
    f->addWidget(captionFor(QStringLiteral("面料特征"), feature_, fabric), 1, 0);
    f->addWidget(feature_, 1, 1);
    f->addWidget(captionFor(QStringLiteral("是否圆筒"), tubular_, fabric), 1, 2);
    f->addWidget(tubular_, 1, 3);
    // Only the columns holding editors stretch, in the ratio 2:1:1, with the larger share for the
    // material box; the caption columns keep their natural width.
    f->setColumnStretch(1, 2);
    f->setColumnStretch(3, 1);
    f->setColumnStretch(5, 1);
    d->addWidget(tabs, 1);

    auto* right = new QGridLayout;
    quantity_ = new framework::NumberBox(TFbomlredit::kQuantityFormat, 3, detail);
    quantity_->setObjectName("RzNumericEdit6");
    quantity_->setAccessibleName(QStringLiteral("标准数量"));
    right->addWidget(captionFor(QStringLiteral("标准数量"), quantity_, detail), 0, 0);
    right->addWidget(quantity_, 0, 1);
    addLine_ = button(QStringLiteral("增行"), "BitBtn2", detail);
    removeLine_ = button(QStringLiteral("删行"), "BitBtn3", detail);
    allocate_ = button(QStringLiteral("颜色、尺寸、部位"), "BitBtn4", detail);
    right->addWidget(addLine_, 1, 0);
    right->addWidget(removeLine_, 1, 1);
    right->addWidget(allocate_, 2, 0, 1, 2);
    d->addLayout(right);
    layout->addWidget(detail);

    // Each call puts its second widget right after its first, so the pairs form one chain and have
    // to stay in this sequence. The loop stops at 3 because it links each editor to the next one,
    // the last pair being 3 and 4. For the material it is the inner line edit that joins the
    // chain.
    setTabOrder(orderBox_, allowances_[0]);
    for (int i = 0; i < 4; ++i) setTabOrder(allowances_[i], allowances_[i + 1]);
    setTabOrder(allowances_[4], material_->lineEdit());
    setTabOrder(material_->lineEdit(), width_);
    setTabOrder(width_, weight_);
    setTabOrder(weight_, feature_);
    setTabOrder(feature_, tubular_);
    setTabOrder(tubular_, quantity_);
    setTabOrder(quantity_, addLine_);

    connect(orderButton_, &QToolButton::clicked, this,
            [this] { call([this] { model_.RzButtonEdit1ButtonClick(); }); });
    connect(addLine_, &QPushButton::clicked, this,
            [this] { callOnLines([this] { model_.BitBtn2Click(); }); });
    connect(removeLine_, &QPushButton::clicked, this,
            [this] { callOnLines([this] { model_.BitBtn3Click(); }); });
    connect(allocate_, &QPushButton::clicked, this,
            [this] { callOnLines([this] { model_.BitBtn4Click(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { callOnLines([this] { model_.BitBtn1Click(); }); });

    // The show step ran before the window was made.
    grid_->rebuild(model.grid);
    // The fields come before the focus: showModel enables or disables the order box, and
    // applyFocus skips a disabled target.
    showModel();
    applyFocus();
}

// A handler may close the screen, as saving can. The grid and the focus are then left alone, since
// there is nothing more to show.
void BomEditorWindow::callOnLines(const std::function<void()>& handler) {
    call(handler);
    if (model_.closed()) return;
    grid_->rebuild(model_.grid);
    applyFocus();
}

// Esc ends up here, and the model's cancel handler decides what closing means. The closed check
// keeps that handler from running on a model that is already closed. The base class's reject is
// not called from here.
void BomEditorWindow::reject() {
    if (!model_.closed()) model_.BtnCancelClick();
    refreshFromModel();
}

void BomEditorWindow::collectFields() {
    model_.OrderBox = orderBox_->text().toStdString();
    // Pointers let one loop write to five separately named members. An editor without a number
    // stores an empty optional, not zero.
    std::optional<double>* values[5] = {&model_.fc, &model_.rs, &model_.zs, &model_.zb,
                                        &model_.lsdx};
    for (int i = 0; i < 5; ++i) *values[i] = allowances_[i]->value();
    // The material editor was bound to model.material in the constructor, so it moves its own text
    // there.
    material_->collect();
    model_.Width = width_->text().toStdString();
    model_.Weight = weight_->text().toStdString();
    model_.Feature = feature_->currentText().toStdString();
    model_.Tubular = tubular_->currentText().toStdString();
    // Text still being typed is turned into a number first; otherwise value() could return the
    // number from before the typing.
    quantity_->interpretText();
    model_.Quantity = quantity_->value();
}

void BomEditorWindow::showModel() {
    // Writes only when the text differs, so a refresh does not disturb the cursor or the undo
    // history of an editor in use.
    auto setText = [](auto* w, const std::string& s) {
        if (w->text() != qs(s)) w->setText(qs(s));
    };
    setText(orderBox_, model_.OrderBox);
    orderBox_->setEnabled(model_.orderEnabled);
    orderButton_->setEnabled(model_.orderEnabled);
    // Each label reads as "caption：value", so that a screen reader hears the value too.
    framework::SetPaneText(style_, QStringLiteral("大货款号"), qs(model_.BulkStyleLabel));
    framework::SetPaneText(product_, QStringLiteral("品名"), qs(model_.ProductLabel));
    framework::SetPaneText(number_, QStringLiteral("订单号"), qs(model_.OrderLabel));
    framework::SetPaneText(route_, QStringLiteral("流程"), qs(model_.RouteLabel));
    const std::optional<double>* values[5] = {&model_.fc, &model_.rs, &model_.zs, &model_.zb,
                                              &model_.lsdx};
    for (int i = 0; i < 5; ++i) allowances_[i]->setValue(*values[i]);
    material_->showModel();
    setText(width_, model_.Width);
    setText(weight_, model_.Weight);
    if (feature_->currentText() != qs(model_.Feature)) feature_->setEditText(qs(model_.Feature));
    // 是 is found at 1 and 否 at 2. Any other text gives -1 and shows as the empty entry.
    const int tubular = tubular_->findText(qs(model_.Tubular));
    tubular_->setCurrentIndex(tubular < 0 ? 0 : tubular);
    if (quantity_->value() != model_.Quantity) quantity_->setValue(model_.Quantity);
}

// A focus request is good for one use. It is cleared even when it names no known control or its
// target is disabled, so that it cannot pull the focus away after a later handler.
void BomEditorWindow::applyFocus() {
    if (model_.closed()) return;
    QWidget* target = nullptr;
    if (model_.focusedControl == TFbomlredit::kOrderBox)
        target = orderBox_;
    else if (model_.focusedControl == TFbomlredit::kMaterialBox)
        target = material_->lineEdit();
    model_.focusedControl.clear();
    if (target && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace korvell::bom
