#include "shell/panel_grid_window.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <algorithm>

#include "framework/widgets/qt_text_window.h"

namespace korvell::shell {

PanelGrid::PanelGrid(const QString& first, const QString& second, QWidget* parent)
    : QTableView(parent), model_(new QStandardItemModel(0, 2, this)), captions_{first, second} {
    model_->setHorizontalHeaderLabels({first, second});
    setModel(model_);
    setAccessibleName(first + QStringLiteral("/") + second);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // As wide as its widest text (setRows), measured here rather than by the header.
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    fitValueColumn();
    horizontalHeader()->setHighlightSections(false);
}

int PanelGrid::rowCount() const {
    return model_->rowCount();
}

void PanelGrid::setRows(const std::vector<PanelRow>& rows) {
    const int count = static_cast<int>(rows.size());
    if (model_->rowCount() != count) model_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const QString name = framework::qs(rows[r].name);
        const QString value = framework::qs(rows[r].value);
        const QString spokenName = name.isEmpty() ? captions_[0] : name;
        const QString spokenValue =
            value.isEmpty() ? spokenName : spokenName + QStringLiteral("：") + value;
        const QString texts[2] = {name, value};
        const QString spoken[2] = {spokenName, spokenValue};
        for (int c = 0; c < 2; ++c) {
            QStandardItem* cell = model_->item(r, c);
            if (!cell) {
                cell = new QStandardItem;
                cell->setEditable(false);
                if (c == 1) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                model_->setItem(r, c, cell);
            }
            // Only what changed, so that a screen reader is told of those cells alone.
            if (cell->text() != texts[c]) cell->setText(texts[c]);
            if (cell->data(Qt::AccessibleTextRole).toString() != spoken[c])
                cell->setData(spoken[c], Qt::AccessibleTextRole);
        }
    }
    fitValueColumn();
}

void PanelGrid::fitValueColumn() {
    const QFontMetrics fm = fontMetrics();
    int widest = fm.horizontalAdvance(captions_[1]);
    for (int r = 0; r < model_->rowCount(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(model_->item(r, 1)->text()));
    horizontalHeader()->resizeSection(1, widest + 12);
}

QString PanelGrid::text(int row, int column) const {
    if (column < 0 || column > 1) return {};
    if (row == -1) return captions_[column];
    if (row < 0 || row >= rowCount()) return {};
    return model_->item(row, column)->text();
}

}  // namespace korvell::shell
