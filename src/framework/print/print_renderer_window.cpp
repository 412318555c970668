#include "framework/print/print_renderer_window.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

namespace {

constexpr double kMarginMm = 12;
constexpr double kA4WidthMm = 210;

enum FontIndex : std::uint8_t { Body, Bold, Title, Company, Small, FontCount };

struct Fonts {
    QFont font[FontCount];
    Fonts() {
        const QStringList families = PrintFontFamilies();
        const double sizes[FontCount] = {9, 9, 15, 11, 8};
        for (int i = 0; i < FontCount; ++i) {
            font[i].setFamilies(families);
            font[i].setPointSizeF(sizes[i]);
            font[i].setBold(i == Bold || i == Title);
        }
    }
};

struct Op {
    enum Kind : std::uint8_t { Text, Line, Fill, Logo } kind = Text;
    std::uint8_t font = Body;
    bool clip = false;  // the text may be wider than its cell
    int flags = 0;
    QRectF rect;  // a line runs from its top left to its bottom right
    QString text;
};

using PageOps = std::vector<Op>;

Qt::Alignment alignOf(PrintAlign a) {
    switch (a) {
        case PrintAlign::Right:
            return Qt::AlignRight;
        case PrintAlign::Center:
            return Qt::AlignHCenter;
        case PrintAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

// Everything measured for one printer: fonts, heights and each table's natural column widths.
class Measure {
  public:
    Measure(const PrintDocument& doc, QPaintDevice* device) : doc(doc) {
        for (int i = 0; i < FontCount; ++i) metrics.emplace_back(fonts.font[i], device);
        pad = metrics[Body].averageCharWidth() * 0.6;
        rowHeight = metrics[Body].height() * 1.5;
        for (const PrintTable& t : doc.tables) widths.push_back(naturalWidths(t));
        if (!doc.logo.empty())
            logo.loadFromData(reinterpret_cast<const uchar*>(doc.logo.data()),
                              static_cast<int>(doc.logo.size()));
    }

    // The width of each column that shows its widest text in full.
    std::vector<double> naturalWidths(const PrintTable& t) const {
        std::vector<double> w(t.columns.size(), 0);
        for (std::size_t c = 0; c < t.columns.size(); ++c)
            w[c] = metrics[Bold].horizontalAdvance(qs(t.columns[c].caption));
        for (const auto& row : t.rows)
            for (std::size_t c = 0; c < w.size() && c < row.size(); ++c)
                if (!row[c].empty())
                    w[c] = std::max(w[c], metrics[Body].horizontalAdvance(qs(row[c])));
        for (std::size_t c = 0; c < w.size() && c < t.totals.size(); ++c)
            w[c] = std::max(w[c], metrics[Bold].horizontalAdvance(qs(t.totals[c])));
        for (const auto& row : t.totalRows)
            for (std::size_t c = 0; c < w.size() && c < row.size(); ++c)
                w[c] = std::max(w[c], metrics[Bold].horizontalAdvance(qs(row[c])));
        for (double& x : w) x += 2 * pad + 1;
        return w;
    }

    double widestTable() const {
        double widest = 0;
        for (const auto& w : widths) {
            double sum = 0;
            for (double x : w) sum += x;
            widest = std::max(widest, sum);
        }
        return widest;
    }

    const PrintDocument& doc;
    Fonts fonts;
    std::vector<QFontMetricsF> metrics;
    double pad = 0;
    double rowHeight = 0;
    std::vector<std::vector<double>> widths;
    QImage logo;  // null: none, or a picture that does not load
};

// The bands of one table on a page `pageWidth` wide: the row-title columns first in each, then
// as many further columns as fit beside them.
std::vector<std::vector<std::size_t>> bandsOf(const PrintTable& t, const std::vector<double>& w,
                                              double pageWidth) {
    const std::size_t titles = std::min(t.rowTitleColumns, w.size());
    double titleWidth = 0;
    for (std::size_t c = 0; c < titles; ++c) titleWidth += w[c];
    std::vector<std::vector<std::size_t>> bands;
    std::vector<std::size_t> band;
    double used = titleWidth;
    auto start = [&] {
        band.clear();
        for (std::size_t c = 0; c < titles; ++c) band.push_back(c);
        used = titleWidth;
    };
    start();
    for (std::size_t c = titles; c < w.size(); ++c) {
        if (band.size() > titles && used + w[c] > pageWidth) {
            bands.push_back(band);
            start();
        }
        band.push_back(c);
        used += w[c];
    }
    if (band.size() > titles || bands.empty()) bands.push_back(band);
    return bands;
}

class Layout {
  public:
    Layout(const PrintDocument& doc, const Measure& m, QSizeF page)
        : doc_(doc), m_(m), page_(page) {}

    std::vector<PageOps> run() {
        newPage();
        fieldsBlock();
        for (std::size_t i = 0; i < doc_.tables.size(); ++i) table(i);
        notesBlock();
        signaturesBlock();
        return std::move(pages_);
    }

    double footerTop() const { return page_.height() - m_.metrics[Small].height() * 1.6; }

  private:
    PageOps& ops() { return pages_.back(); }

    void text(QRectF r, const QString& s, int font, int flags, bool clip = false) {
        ops().push_back({Op::Text, static_cast<std::uint8_t>(font), clip, flags, r, s});
    }
    void line(QPointF a, QPointF b) { ops().push_back({Op::Line, Body, false, 0, {a, b}, {}}); }

    // A new page with the company name, the title and the number at its top; the first page
    // also has the company's lines and its picture at the left of them.
    void newPage() {
        pages_.emplace_back();
        const bool first = pages_.size() == 1;
        const double w = page_.width();
        y_ = 0;
        // The first page's logo stands at the left; the company's block is centred between
        // margins as wide as the logo, so that it stays in the middle of the page beside it.
        const double lineHeight = m_.metrics[Small].height() * 1.25;
        double logoHeight = 0, logoWidth = 0;
        if (first && !m_.logo.isNull()) {
            logoHeight = m_.metrics[Company].height() * 1.3 + lineHeight * 2;
            logoWidth =
                std::min(logoHeight * m_.logo.width() / std::max(1, m_.logo.height()), w / 5);
            ops().push_back({Op::Logo, Body, false, 0, {0, 0, logoWidth, logoHeight}, {}});
        }
        // Beside the logo the block keeps clear of it; below it, the lines have the width.
        auto side = [&] { return y_ + 1 < logoHeight ? logoWidth + 2 * m_.pad : 0.0; };
        if (!doc_.company.empty()) {
            const double h = m_.metrics[Company].height() * 1.3;
            text({side(), y_, w - 2 * side(), h}, qs(doc_.company), Company, Qt::AlignCenter);
            y_ += h;
        }
        if (first) {
            for (const std::string& line : doc_.companyLines) {
                const QString s = qs(line);
                const double x = side();
                const bool clip = m_.metrics[Small].horizontalAdvance(s) > w - 2 * x;
                text({x, y_, w - 2 * x, lineHeight}, s, Small, Qt::AlignCenter, clip);
                y_ += lineHeight;
            }
            y_ = std::max(y_, logoHeight);
        }
        QString title = qs(doc_.title);
        if (!doc_.number.empty()) title += QStringLiteral("　") + qs(doc_.number);
        const double h = m_.metrics[Title].height() * 1.5;
        text({0, y_, w, h}, title, Title, Qt::AlignCenter);
        y_ += h + m_.rowHeight * 0.3;
    }

    double room() const { return footerTop() - y_; }

    // The header fields, several to a line: "label：value".
    void fieldsBlock() {
        if (doc_.fields.empty()) return;
        double widest = 0;
        std::vector<QString> texts;
        for (const PrintField& f : doc_.fields) {
            texts.push_back(qs(f.label) + QStringLiteral("：") + qs(f.value));
            widest = std::max(widest, m_.metrics[Body].horizontalAdvance(texts.back()));
        }
        const double w = page_.width();
        const int perLine = std::clamp(static_cast<int>(w / (widest + 3 * m_.pad)), 1, 4);
        const double cell = w / perLine;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int col = static_cast<int>(i) % perLine;
            if (col == 0 && i > 0) y_ += m_.rowHeight;
            if (col == 0 && room() < m_.rowHeight) newPage();
            const bool clip = m_.metrics[Body].horizontalAdvance(texts[i]) > cell;
            text({col * cell, y_, cell - m_.pad, m_.rowHeight}, texts[i], Body,
                 Qt::AlignLeft | Qt::AlignVCenter, clip);
        }
        y_ += m_.rowHeight * 1.4;
    }

    void table(std::size_t index) {
        const PrintTable& t = doc_.tables[index];
        const std::vector<double>& natural = m_.widths[index];
        const auto bands = bandsOf(t, natural, page_.width());
        for (std::size_t b = 0; b < bands.size(); ++b) {
            // The widths of this band: natural, stretched to the page when the whole table fits,
            // cut down to the page when one column alone is wider.
            std::vector<double> w;
            double sum = 0;
            for (std::size_t c : bands[b]) {
                w.push_back(natural[c]);
                sum += natural[c];
            }
            const double scale = bands.size() == 1 || sum > page_.width() ? page_.width() / sum : 1;
            for (double& x : w) x *= scale;

            // Each further band starts a page of its own, so that a page holds one band.
            if (b > 0) newPage();
            QString heading = qs(t.heading);
            if (bands.size() > 1)
                heading += QStringLiteral("（第%1段/共%2段）").arg(b + 1).arg(bands.size());
            band(t, bands[b], w, natural, heading);
        }
    }

    void band(const PrintTable& t, const std::vector<std::size_t>& cols,
              const std::vector<double>& w, const std::vector<double>& natural,
              const QString& heading) {
        const double rh = m_.rowHeight;
        const double headingHeight = heading.isEmpty() ? 0 : rh;
        if (room() < headingHeight + 2 * rh) newPage();
        if (!heading.isEmpty()) {
            text({0, y_, page_.width(), rh}, heading, Bold, Qt::AlignLeft | Qt::AlignVCenter);
            y_ += rh;
        }
        std::vector<double> x(cols.size() + 1, 0);
        for (std::size_t i = 0; i < cols.size(); ++i) x[i + 1] = x[i] + w[i];
        std::vector<bool> mayOverflow(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i)
            mayOverflow[i] = w[i] + 0.5 < natural[cols[i]];

        double top = y_;
        auto closeChunk = [&] {
            for (double xi : x) line({xi, top}, {xi, y_});
        };
        auto headerRow = [&] {
            top = y_;
            ops().push_back({Op::Fill, Body, false, 0, {0, y_, x.back(), rh}, {}});
            line({0, y_}, {x.back(), y_});
            for (std::size_t i = 0; i < cols.size(); ++i)
                text({x[i] + m_.pad, y_, w[i] - 2 * m_.pad, rh}, qs(t.columns[cols[i]].caption),
                     Bold, Qt::AlignCenter, mayOverflow[i]);
            y_ += rh;
            line({0, y_}, {x.back(), y_});
        };
        auto row = [&](const std::vector<std::string>& cells, int font) {
            if (room() < rh) {
                closeChunk();
                newPage();
                headerRow();
            }
            for (std::size_t i = 0; i < cols.size(); ++i) {
                const std::size_t c = cols[i];
                if (c >= cells.size() || cells[c].empty()) continue;
                text({x[i] + m_.pad, y_, w[i] - 2 * m_.pad, rh}, qs(cells[c]), font,
                     alignOf(t.columns[c].align) | Qt::AlignVCenter, mayOverflow[i]);
            }
            y_ += rh;
            line({0, y_}, {x.back(), y_});
        };

        headerRow();
        for (const auto& cells : t.rows) row(cells, Body);
        if (!t.totals.empty()) row(t.totals, Bold);
        for (const auto& cells : t.totalRows) row(cells, Bold);
        closeChunk();
        y_ += rh * 0.6;
    }

    // The notes, one paragraph each, wrapped to the page.
    void notesBlock() {
        const double w = page_.width();
        for (const PrintField& note : doc_.notes) {
            const QString s = qs(note.label) + QStringLiteral("：") + qs(note.value);
            const double h = std::max(
                m_.rowHeight,
                m_.metrics[Body]
                        .boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap | Qt::AlignLeft, s)
                        .height() +
                    m_.rowHeight * 0.4);
            if (room() < h) newPage();
            text({0, y_, w, h}, s, Body, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
            y_ += h;
        }
    }

    // The signature lines, side by side: "caption：" and room to sign.
    void signaturesBlock() {
        if (doc_.signatures.empty()) return;
        const double h = m_.rowHeight * 2;
        if (room() < h) newPage();
        y_ += m_.rowHeight * 0.6;
        const double cell = page_.width() / static_cast<double>(doc_.signatures.size());
        for (std::size_t i = 0; i < doc_.signatures.size(); ++i) {
            const QString caption = qs(doc_.signatures[i]) + QStringLiteral("：");
            const double x = cell * static_cast<double>(i);
            text({x, y_, cell, m_.rowHeight}, caption, Body, Qt::AlignLeft | Qt::AlignBottom);
            const double start = x + m_.metrics[Body].horizontalAdvance(caption) + m_.pad;
            line({start, y_ + m_.rowHeight}, {x + cell - 3 * m_.pad, y_ + m_.rowHeight});
        }
        y_ += h;
    }

    const PrintDocument& doc_;
    const Measure& m_;
    QSizeF page_;
    std::vector<PageOps> pages_;
    double y_ = 0;
};

QPageLayout a4(QPageLayout::Orientation orientation) {
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                       QPageLayout::Millimeter);
}

}  // namespace

QStringList PrintFontFamilies() {
    return {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")};
}

DocumentRenderer::DocumentRenderer(const PrintDocument& doc, QDateTime printTime)
    : doc_(doc), printTime_(printTime.isValid() ? printTime : QDateTime::currentDateTime()) {}

void DocumentRenderer::preparePrinter(QPrinter& printer) const {
    printer.setPageLayout(a4(QPageLayout::Portrait));
    printer.setDocName(qs(doc_.title));
    // A slip keeps to its half of a portrait sheet; its table is fitted to the width.
    if (doc_.halfPage) return;
    const Measure m(doc_, &printer);
    const double portraitWidth = (kA4WidthMm - 2 * kMarginMm) / 25.4 * printer.resolution();
    if (m.widestTable() > portraitWidth) printer.setPageLayout(a4(QPageLayout::Landscape));
}

int DocumentRenderer::paint(QPrinter& printer) const {
    const Measure m(doc_, &printer);
    const QSizeF sheet = printer.pageRect(QPrinter::DevicePixel).size();
    // Half a sheet: the upper and the lower half each hold one page, with room for the cut.
    const double halfGap = doc_.halfPage ? printer.resolution() * 16 / 25.4 : 0;
    const QSizeF page =
        doc_.halfPage ? QSizeF(sheet.width(), (sheet.height() - halfGap) / 2) : sheet;
    Layout layout(doc_, m, page);
    const std::vector<PageOps> pages = layout.run();
    const int count = static_cast<int>(pages.size());

    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, printer.resolution() / 150.0));
    painter.setPen(pen);
    const QColor headerFill(0xE8, 0xE8, 0xE8);
    const QString printed =
        QStringLiteral("打印时间：") + printTime_.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const double footerTop = layout.footerTop();
    const double footerHeight = page.height() - footerTop;

    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), count) : count;
    int current = -1;
    for (int p = from; p <= to; ++p) {
        const bool lowerHalf = doc_.halfPage && current != -1 && (p - from) % 2 == 1;
        if (current != -1 && !lowerHalf) printer.newPage();
        current = p;
        painter.resetTransform();
        if (doc_.halfPage && !lowerHalf) {
            // Where the sheet is cut in two.
            QPen dashed = pen;
            dashed.setStyle(Qt::DashLine);
            painter.setPen(dashed);
            const double cut = page.height() + halfGap / 2;
            painter.drawLine(QPointF(0, cut), QPointF(page.width(), cut));
            painter.setPen(pen);
        }
        if (lowerHalf) painter.translate(0, page.height() + halfGap);
        for (const Op& op : pages[static_cast<std::size_t>(p - 1)]) {
            switch (op.kind) {
                case Op::Fill:
                    painter.fillRect(op.rect, headerFill);
                    break;
                case Op::Line:
                    painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
                    break;
                case Op::Logo:
                    painter.drawImage(op.rect, m.logo);
                    break;
                case Op::Text:
                    painter.setFont(m.fonts.font[op.font]);
                    if (op.clip) {
                        const QString elided =
                            m.metrics[op.font].elidedText(op.text, Qt::ElideRight, op.rect.width());
                        painter.drawText(op.rect, op.flags | Qt::TextDontClip, elided);
                    } else {
                        painter.drawText(op.rect, op.flags | Qt::TextDontClip, op.text);
                    }
                    break;
            }
        }
        painter.setFont(m.fonts.font[Small]);
        const QRectF footer(0, footerTop, page.width(), footerHeight);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, printed);
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(p).arg(count));
    }
    painter.end();
    return count;
}

bool WritePdf(const PrintDocument& doc, const QString& path, int* pages, QDateTime printTime) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    DocumentRenderer renderer(doc, printTime);
    renderer.preparePrinter(printer);
    const int n = renderer.paint(printer);
    if (pages) *pages = n;
    return n > 0 && QFileInfo(path).size() > 0;
}

bool PrintWithDialog(const PrintDocument& doc, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    DocumentRenderer renderer(doc);
    renderer.preparePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted) return false;
    return renderer.paint(printer) > 0;
}

void ShowPreview(const PrintDocument& doc, QWidget* parent, const std::function<void()>& writePdf) {
    QPrinter printer(QPrinter::HighResolution);
    DocumentRenderer renderer(doc);
    renderer.preparePrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("预览 - ") + qs(doc.title));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&renderer](QPrinter* p) { renderer.paint(*p); });
    if (QToolBar* bar = preview.findChild<QToolBar*>(); bar && writePdf) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("输出PDF"));
        pdf->setObjectName(QStringLiteral("BtnPrintPdf"));
        pdf->setToolTip(QStringLiteral("输出PDF"));
        QObject::connect(pdf, &QAction::triggered, &preview, writePdf);
        if (QWidget* button = bar->widgetForAction(pdf))
            button->setAccessibleName(QStringLiteral("输出PDF"));
    }
    preview.resize(1000, 720);
    preview.exec();
}

}  // namespace korvell::framework
