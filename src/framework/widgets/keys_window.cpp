#include "framework/widgets/keys_window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace korvell::framework {

const std::vector<ToolShortcut>& ToolShortcuts() {
    // The keys desktop programs use for these commands. A list's 删除 and a document's 删除
    // share the name BtnDelete and the key Del: a text box or a grid with the focus keeps Del
    // for itself (they take the key before a shortcut sees it), so Del deletes the document or
    // the row only from elsewhere, and both ask first.
    static const std::vector<ToolShortcut> table = {
        // List screens and the category editor's bar.
        {"BtnAdd", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {"BtnModify", {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {"BtnDelete", {QKeySequence(Qt::Key_Delete)}},
        {"BtnRefresh", {QKeySequence(Qt::Key_F5)}},
        {"BtnExport", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
        // Document screens.
        {"BtnPrint", {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {"BtnPrintPreview", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}},
        // A list's printout of the focused order (打印记要, 打印计划) opens in the preview.
        {"BtnBomSheet", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}},
        {"BtnPlanSheet", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}},
        {"BtnInsertRecord", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        // The order screen's 复制新单: a new order from the one on screen.
        {"BtnCopyRecord", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}},
        {"BtnEdit", {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {"BtnSave", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {"BtnUndo", {QKeySequence(Qt::Key_Escape)}},
        {"BtnDeleteRecord", {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
        // The order screen's review, withdrawal and route.
        {"BtnSecurity", {QKeySequence(Qt::CTRL | Qt::Key_R)}},
        {"BtnError", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}},
        {"BtnDateView", {QKeySequence(Qt::CTRL | Qt::Key_L)}},
        // Browsing documents: Alt with Home, PgUp, PgDn and End, which no text box, date box
        // or grid takes, so they work wherever the focus is. The plain keys stay as second
        // keys for the places that leave them alone (a text box keeps Ctrl+Home and Ctrl+End,
        // a grid or a date box its PgUp and PgDn).
        {"BtnFirstRecord",
         {QKeySequence(Qt::ALT | Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)}},
        {"BtnPreviousRecord",
         {QKeySequence(Qt::ALT | Qt::Key_PageUp), QKeySequence(Qt::Key_PageUp)}},
        {"BtnNextRecord",
         {QKeySequence(Qt::ALT | Qt::Key_PageDown), QKeySequence(Qt::Key_PageDown)}},
        {"BtnLastRecord",
         {QKeySequence(Qt::ALT | Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)}},
        // The order overview opens the focused order in order entry.
        {"BtnOpenOrder", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        // 订单一览's 进度: where the focused order stands.
        {"BtnOrderProgress", {QKeySequence(Qt::CTRL | Qt::Key_G)}},
        // 库存查询: per order or over all orders.
        {"BtnStockPerOrder", {QKeySequence(Qt::CTRL | Qt::Key_T)}},
        // Every bar's 退出 closes its screen. Not Ctrl+W or Ctrl+F4: the frame's child windows
        // close on those already, and a second owner would make the key do nothing.
        {"BtnExit", {QKeySequence(Qt::ALT | Qt::Key_X)}},
    };
    return table;
}

QKeySequence SearchBoxKey() {
    return QKeySequence(Qt::CTRL | Qt::Key_F);
}

QKeySequence SortColumnKey() {
    return QKeySequence(Qt::Key_F7);
}

QString GridLeaveKeysText(bool edits) {
    QString text = QStringLiteral(
        "Tab 在最后一格后、Shift+Tab 在第一格前离开表格；Ctrl+Tab、Ctrl+Shift+Tab 随时离开表格");
    if (edits) text += QStringLiteral("；Enter 确认本格并移到下一格");
    return text;
}

QKeySequence NavigationFoldKey() {
    return QKeySequence(Qt::Key_F9);
}

QKeySequence PanelsFoldKey() {
    return QKeySequence(Qt::SHIFT | Qt::Key_F9);
}

QList<QKeySequence> ToolShortcutKeys(const std::string& name) {
    for (const ToolShortcut& s : ToolShortcuts())
        if (name == s.name) return s.keys;
    return {};
}

QString KeyText(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& k : keys) texts << k.toString(QKeySequence::NativeText);
    return texts.join(QStringLiteral(" / "));
}

void ShowKeys(QAbstractButton* button, const QString& caption, const QList<QKeySequence>& keys) {
    if (keys.isEmpty()) return;
    const QString text = KeyText(keys);
    button->setToolTip(caption + QStringLiteral(" (") + text + QStringLiteral(")"));
    button->setAccessibleDescription(QStringLiteral("快捷键：") + text);
    // Read back by the button's accessible interface as the keys of its Press.
    button->setProperty("keys", text);
}

namespace {

class PickerKey : public QObject {
  public:
    PickerKey(QWidget* box, QAbstractButton* button) : QObject(box), button_(button) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool f4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        if (!f4 && !altDown) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // The key is the box's, not a shortcut of the window's.
            event->accept();
            return true;
        }
        if (button_ && button_->isEnabled() && button_->isVisibleTo(button_->window()))
            button_->click();
        return true;
    }

  private:
    QPointer<QAbstractButton> button_;
};

class SearchTyping : public QObject {
  public:
    SearchTyping(QWidget* list, QWidget* box) : QObject(list), box_(box) {
        list->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !box_ || !box_->isEnabled()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace()) return false;
        box_->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), text);
        QCoreApplication::sendEvent(box_, &copy);
        return true;
    }

  private:
    QPointer<QWidget> box_;
};

}  // namespace

void TypeIntoSearchBox(QWidget* list, QWidget* box) {
    new SearchTyping(list, box);
}

void BindPickerKey(QWidget* box, QAbstractButton* button) {
    new PickerKey(box, button);
    ShowKeys(button, button->accessibleName().isEmpty() ? button->text() : button->accessibleName(),
             {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)});
}

}  // namespace korvell::framework
