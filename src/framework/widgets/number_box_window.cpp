#include "framework/widgets/number_box_window.h"

#include <utility>

#include "framework/grid_spec.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

std::optional<double> ParseShownNumber(QString t) {
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    if (t.startsWith(QLatin1Char('('))) {
        negative = true;
        t.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return negative ? -v : v;
}

QValidator::State ValidateShownNumber(QString input) {
    QString t = input.trimmed();
    if (t.startsWith(QLatin1Char('('))) {
        t.remove(0, 1);
        if (t.endsWith(QLatin1Char(')'))) t.chop(1);
        if (t.startsWith(QLatin1Char('-'))) return QValidator::Invalid;
    }
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral(".") ||
        t == QStringLiteral("-."))
        return QValidator::Intermediate;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && AdmissibleNumber(v) ? QValidator::Acceptable : QValidator::Invalid;
}

NumberBox::NumberBox(std::string format, int decimals, QWidget* parent)
    : QDoubleSpinBox(parent), format_(std::move(format)) {
    setDecimals(decimals);
    setRange(-1e12, 1e12);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString NumberBox::textFromValue(double value) const {
    return qs(FormatNumber(value, format_));
}

double NumberBox::valueFromText(const QString& text) const {
    return ParseShownNumber(text).value_or(0);
}

QValidator::State NumberBox::validate(QString& input, int&) const {
    return ValidateShownNumber(input);
}

}  // namespace korvell::framework
