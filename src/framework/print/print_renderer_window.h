#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "framework/print/print_document.h"

class QPrinter;
class QWidget;

namespace korvell::framework {

// The one renderer of printed documents (print_document.h): it lays a document out on the
// printer's page and paints it. Every page carries the company name, the title and number,
// "第 x 页 / 共 y 页" and the print time; the header fields open the first page; a table runs
// over as many pages as it needs, repeating its header row, and a table wider than the page is
// printed in column bands that each repeat the row-title columns.
class DocumentRenderer {
  public:
    explicit DocumentRenderer(const PrintDocument& doc, QDateTime printTime = {});

    // A4 with the margins of every document, portrait, or landscape when the widest table
    // does not fit across a portrait page.
    void preparePrinter(QPrinter& printer) const;
    // Lays the document out on the printer's current page and paints every page (or the
    // printer's page range). Returns the number of pages of the document.
    int paint(QPrinter& printer) const;

  private:
    const PrintDocument& doc_;
    QDateTime printTime_;
};

// Writes the document as an A4 PDF; false when the file cannot be written. `pages` gets the
// page count.
bool WritePdf(const PrintDocument& doc, const QString& path, int* pages = nullptr,
              QDateTime printTime = {});
// The printer dialog, then the document on the printer picked. False when cancelled.
bool PrintWithDialog(const PrintDocument& doc, QWidget* parent);
// The preview window (page set-up, zoom, print from it). With writePdf, its tool bar has
// "输出PDF" too, which calls it.
void ShowPreview(const PrintDocument& doc, QWidget* parent,
                 const std::function<void()>& writePdf = {});

// The typefaces documents print in: the program's CJK faces, embedded in a PDF.
QStringList PrintFontFamilies();

}  // namespace korvell::framework
