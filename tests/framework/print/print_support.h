#pragma once

// What the printout tests share: rows put straight into the tables a document reads, and a PDF
// written by the program's renderer and read back as text with pdftotext.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/quoting.h"
#include "framework/dialogs.h"
#include "framework/print/print_document.h"
#include "framework/print/print_renderer_window.h"

namespace korvell::test {

// Runs reading statements only: anything else fails the test, so a document that writes (or
// locks) shows at once.
class ReadOnlyConnection : public db::Connection {
  public:
    explicit ReadOnlyConnection(db::Connection& inner) : inner_(inner) {}
    db::Backend backend() const override { return inner_.backend(); }
    std::string placeholder(int index) const override { return inner_.placeholder(index); }
    db::ResultSet execNative(std::string_view sql, std::span<const db::Value> params) override {
        std::size_t i = 0;
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        std::string word;
        while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
        if (word != "select" && word != "with") {
            ADD_FAILURE() << "a printout ran: " << sql;
            throw db::DbError("read only");
        }
        return inner_.execNative(sql, params);
    }

  protected:
    db::TableInfo describeTable(std::string_view name) override { return inner_.tableInfo(name); }

  private:
    db::Connection& inner_;
};

// Answers the save dialog with a queued name and records what was printed.
class RecordingDialogs : public framework::Dialogs {
  public:
    std::vector<std::string> messages;
    std::optional<std::string> fileName;
    std::vector<framework::FileFilter> filtersOffered;
    struct Printed {
        framework::PrintTarget target;
        std::string path;
        std::string title;
        std::string number;
        std::string columns;  // the first table's captions, joined by " "
    };
    std::vector<Printed> printed;
    // What choose() was asked ("question|item|item..."), and what it answers (nullopt: cancel).
    std::vector<std::string> choices;
    std::optional<int> choice = 0;

    void message(const std::string& text, const std::string&, framework::Icon) override {
        messages.push_back(text);
    }
    framework::Answer ask(const std::string&, const std::string&, framework::Icon,
                          framework::Buttons) override {
        return framework::Answer::Cancel;
    }
    void error(const std::string& text) override { messages.push_back("error: " + text); }
    std::optional<std::string> saveFileName(const std::vector<framework::FileFilter>& filters,
                                            int* chosen) override {
        filtersOffered = filters;
        if (chosen) *chosen = 0;
        return fileName;
    }
    bool runModal(framework::ScreenModel&) override { return false; }
    framework::Progress* beginProgress(const std::string&, std::size_t) override { return nullptr; }
    void endProgress() override {}
    bool print(const framework::PrintDocument& doc, framework::PrintTarget target,
               const std::string& path) override {
        std::string columns;
        if (!doc.tables.empty())
            for (const framework::PrintColumn& c : doc.tables.front().columns)
                columns += (columns.empty() ? "" : " ") + c.caption;
        printed.push_back({target, path, doc.title, doc.number, columns});
        return true;
    }
    std::optional<int> choose(const std::string& text, const std::string&,
                              const std::vector<std::string>& items) override {
        std::string asked = text;
        for (const std::string& item : items) asked += "|" + item;
        choices.push_back(asked);
        return choice;
    }
};

// Inserts rows (texts quoted, the string "NULL" left as it is) in chunks of one statement each.
inline void insertRows(db::Connection& conn, const std::string& table, const std::string& columns,
                       const std::vector<std::vector<std::string>>& rows) {
    constexpr std::size_t kChunk = 400;
    for (std::size_t at = 0; at < rows.size(); at += kChunk) {
        std::string sql = "insert into " + table + " (" + columns + ") values ";
        for (std::size_t r = at; r < rows.size() && r < at + kChunk; ++r) {
            sql += r == at ? "(" : ", (";
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (c) sql += ", ";
                sql += rows[r][c] == "NULL" ? "NULL" : db::quoteLiteral(rows[r][c]);
            }
            sql += ")";
        }
        conn.exec(sql);
    }
}

// A PDF read back: its text (pages end with a form feed) and the page count the renderer gave.
struct PdfText {
    std::string text;
    int pages = 0;
    // The text of page n (1-based).
    std::string page(int n) const {
        std::size_t from = 0;
        for (int i = 1; i < n && from != std::string::npos; ++i) {
            from = text.find('\f', from);
            if (from != std::string::npos) ++from;
        }
        if (from == std::string::npos) return {};
        const std::size_t to = text.find('\f', from);
        return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    // Pages pdftotext found (each ends with a form feed).
    int pagesRead() const {
        int n = 0;
        for (char c : text) n += c == '\f';
        return n;
    }
    bool has(const std::string& s) const { return text.find(s) != std::string::npos; }
};

inline std::string runPdfToText(const std::filesystem::path& pdf) {
    const std::string cmd = "pdftotext -layout '" + pdf.string() + "' -";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[8192];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Renders `doc` to a PDF in the temporary folder and reads it back.
inline PdfText renderAndRead(const framework::PrintDocument& doc, const std::string& name) {
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() /
        ("korvell-print-" + std::to_string(::getpid()) + "-" + name + ".pdf");
    PdfText r;
    EXPECT_TRUE(framework::WritePdf(doc, QString::fromStdString(pdf.string()), &r.pages));
    r.text = runPdfToText(pdf);
    // KORVELL_PRINT_KEEP names a folder to keep the PDFs in, to look at them.
    if (const char* keep = std::getenv("KORVELL_PRINT_KEEP"); keep && *keep)
        std::filesystem::copy_file(pdf, std::filesystem::path(keep) / (name + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(pdf);
    return r;
}

// Texts as pdftotext -layout gives them back, every run of blanks made one blank, so that a
// row can be compared whatever the column widths.
inline std::string squeezeBlanks(const std::string& s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ') {
            if (!blank) out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    return out;
}

// The text without any blank (pdftotext spaces CJK runs as it likes).
inline std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

}  // namespace korvell::test
