#pragma once

#include <QDoubleSpinBox>
#include <QString>
#include <QValidator>
#include <optional>
#include <string>

namespace korvell::framework {

// Numbers as a display format like "0.00;(0.00)" writes them, negative ones in brackets:
// "(1.5)" reads as -1.5. Nothing for empty text or text that is not a number.
std::optional<double> ParseShownNumber(QString text);
// Whether a partly typed text can become such a number ("", "-", "(" are on their way).
QValidator::State ValidateShownNumber(QString input);

// A numeric box without arrows that shows its value in a display format and takes numbers typed
// either way (plain or bracketed).
class NumberBox : public QDoubleSpinBox {
    Q_OBJECT

  public:
    NumberBox(std::string format, int decimals, QWidget* parent = nullptr);

  protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

  private:
    std::string format_;
};

}  // namespace korvell::framework
