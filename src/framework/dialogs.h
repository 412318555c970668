#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvell::framework {

class ScreenModel;
struct PrintDocument;
enum class PrintTarget;

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesCancel, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct FileFilter {
    std::string caption;    // "Excel 97-2003 工作簿 (*.xls)"
    std::string extension;  // "xls"
};

// Long work reports through this; returning false asks the work to stop.
class Progress {
  public:
    virtual ~Progress() = default;
    virtual bool step(std::size_t done, std::size_t total) = 0;
};

// The only way a screen model talks to the person: the Qt layer answers with message boxes
// and real dialogs, the tests with a script that records every message and answers questions.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A message box with an OK button. An empty caption shows the program's title.
    virtual void message(const std::string& text, const std::string& caption = {},
                         Icon icon = Icon::None) = 0;
    // A question; returns the button pressed (closing the box counts as Cancel or No).
    virtual Answer ask(const std::string& text, const std::string& caption, Icon icon,
                       Buttons buttons) = 0;
    // The standard error box: the error's text as it stands.
    virtual void error(const std::string& text) = 0;
    // A save-file prompt; the chosen file name, or nullopt when cancelled. chosenFilter gets
    // the index of the filter the person picked.
    virtual std::optional<std::string> saveFileName(const std::vector<FileFilter>& filters,
                                                    int* chosenFilter) = 0;
    // An open-file prompt (a picture to read, say); the chosen file name, or nullopt when
    // cancelled. A port without one answers nullopt.
    virtual std::optional<std::string> openFileName(const std::vector<FileFilter>& /*filters*/) {
        return std::nullopt;
    }
    // A choice among `items` (a drop-down in a small box); the index picked, or nullopt when
    // cancelled. A port without one picks the first.
    virtual std::optional<int> choose(const std::string& /*text*/, const std::string& /*caption*/,
                                      const std::vector<std::string>& items) {
        return items.empty() ? std::nullopt : std::optional<int>(0);
    }
    // Runs another screen modally: its FormShow first (an error there goes to the error box
    // and the screen does not open: false), then its window until the model is closed
    // (ScreenModel::closed() after a handler). True when it ended with OK (Close(true)).
    virtual bool runModal(ScreenModel& screen) = 0;
    // Progress of long work (a dialog in the GUI); the pointer lives until endProgress().
    virtual Progress* beginProgress(const std::string& text, std::size_t total) = 0;
    virtual void endProgress() = 0;
    // Prints a document on a printer the person picks, shows its preview, or writes it as a
    // PDF to pdfPath (print_document.h). The window layer draws it; a port without a renderer
    // prints nothing. False when nothing was printed (cancelled, or the file not written).
    virtual bool print(const PrintDocument& /*doc*/, PrintTarget /*target*/,
                       const std::string& /*pdfPath*/) {
        return false;
    }
};

}  // namespace korvell::framework
