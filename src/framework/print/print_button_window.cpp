#include "framework/print/print_button_window.h"

#include <QPushButton>
#include <QShortcut>

#include "framework/base_screens.h"
#include "framework/widgets/keys_window.h"

namespace korvell::framework {

QPushButton* NewPrintButton(QWidget* parent, QWidget* scope, std::function<void()> print) {
    const QString caption = QStringLiteral("打印");
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(TFBaseEditlb::kPrint);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    // Wide enough for the caption and no more: it sits beside a grid at 1024 × 768.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(caption) + 28);
    QObject::connect(button, &QPushButton::clicked, button, std::move(print));
    const QList<QKeySequence> keys = ToolShortcutKeys(TFBaseEditlb::kPrint);
    ShowKeys(button, caption, keys);
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisibleTo(button->window())) button->click();
        });
    }
    return button;
}

}  // namespace korvell::framework
