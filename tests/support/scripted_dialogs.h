#pragma once

// Test doubles of the ports a screen model talks through: ScriptedDialogs answers like a person
// following a script and records everything shown; FakeScreenHost opens child screens the way
// the main window does and records every call. Header-only, so that any test can use it
// without a change to the test build.

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/child_screens.h"
#include "framework/dialogs.h"
#include "framework/screen.h"

namespace korvell::test {

// One thing the program showed the person.
struct Shown {
    enum class Kind { Message, Question, Error };
    Kind kind = Kind::Message;
    std::string text;
    std::string caption;
    framework::Icon icon = framework::Icon::None;
    framework::Buttons buttons = framework::Buttons::Ok;  // questions only
};

class ScriptedDialogs : public framework::Dialogs {
  public:
    // Everything shown, in order.
    std::vector<Shown> shown;
    // The texts of `shown` alone (messages, questions and errors alike).
    std::vector<std::string> texts() const;
    std::vector<std::string> messages() const;  // Kind::Message only
    std::vector<std::string> errors() const;    // Kind::Error only
    void clear() { shown.clear(); }

    // The next ask() answers this; an ask() with nothing queued fails the test and answers
    // Cancel.
    void answer(framework::Answer a) { answers_.push_back(a); }
    // The next saveFileName() returns this (nullopt: cancelled) with that filter chosen; none
    // queued fails the test and cancels.
    void saveAs(std::optional<std::string> name, int filter = 0) {
        files_.push_back({std::move(name), filter});
    }
    // The next openFileName() returns this (nullopt: cancelled); none queued fails the test.
    void openFile(std::optional<std::string> name) { opens_.push_back(std::move(name)); }
    // The next choose() picks this index (nullopt: cancelled); none queued fails the test.
    void pick(std::optional<int> index) { picks_.push_back(index); }
    // The questions choose() was asked, with their items joined by "|".
    std::vector<std::string> choices;

    // The next runModal() of that screen class calls fn after the screen's FormShow (fn sets
    // fields and calls handlers, e.g. through call()). None queued fails the test.
    using ModalScript = std::function<void(framework::ScreenModel&)>;
    void onModal(const std::string& screenClass, ModalScript fn) {
        modal_[screenClass].push_back(std::move(fn));
    }
    // Screen classes runModal() was asked to run, in order.
    std::vector<std::string> modalRuns;

    // Calls a handler the way the window layer does: an exception is shown as an error.
    // Returns false when the handler raised.
    bool call(const std::function<void()>& handler);

    // How far the last progress went (beginProgress/step/endProgress count).
    std::size_t progressBegun = 0;
    std::size_t progressEnded = 0;
    std::size_t progressSteps = 0;

    // Unused answers left at the end of a test usually mean the script went wrong.
    std::size_t pendingAnswers() const { return answers_.size(); }
    std::size_t pendingFiles() const { return files_.size(); }

    // framework::Dialogs
    void message(const std::string& text, const std::string& caption,
                 framework::Icon icon) override;
    framework::Answer ask(const std::string& text, const std::string& caption, framework::Icon icon,
                          framework::Buttons buttons) override;
    void error(const std::string& text) override;
    std::optional<std::string> saveFileName(const std::vector<framework::FileFilter>& filters,
                                            int* chosenFilter) override;
    std::optional<std::string> openFileName(
        const std::vector<framework::FileFilter>& filters) override {
        lastFilters = filters;
        if (opens_.empty()) {
            ADD_FAILURE() << "open-file prompt without a scripted answer";
            return std::nullopt;
        }
        std::optional<std::string> name = opens_.front();
        opens_.pop_front();
        return name;
    }
    std::optional<int> choose(const std::string& text, const std::string&,
                              const std::vector<std::string>& items) override {
        std::string joined = text;
        for (const std::string& item : items) joined += "|" + item;
        choices.push_back(joined);
        if (picks_.empty()) {
            ADD_FAILURE() << "choice without a scripted answer: " << joined;
            return std::nullopt;
        }
        const std::optional<int> index = picks_.front();
        picks_.pop_front();
        return index;
    }
    // FormShow (an error there is recorded and the screen does not open), then the scripted
    // callback; true when the screen ended with OK.
    bool runModal(framework::ScreenModel& screen) override;
    framework::Progress* beginProgress(const std::string& text, std::size_t total) override;
    void endProgress() override;

    // The filters the last saveFileName() offered.
    std::vector<framework::FileFilter> lastFilters;

  private:
    class CountingProgress : public framework::Progress {
      public:
        explicit CountingProgress(ScriptedDialogs& d) : d_(d) {}
        bool step(std::size_t, std::size_t) override {
            ++d_.progressSteps;
            return true;
        }

      private:
        ScriptedDialogs& d_;
    };
    struct File {
        std::optional<std::string> name;
        int filter = 0;
    };
    std::deque<framework::Answer> answers_;
    std::deque<File> files_;
    std::deque<std::optional<std::string>> opens_;
    std::deque<std::optional<int>> picks_;
    std::map<std::string, std::deque<ModalScript>> modal_;
    CountingProgress progress_{*this};
};

// The main window's host without windows: ChildScreens (one instance per class, errors of a
// new screen swallowed) plus a record of every call as "show X", "show X on ORDER", "close X",
// "modal X", "closeAll", "terminate".
class FakeScreenHost : public framework::ScreenHost {
  public:
    explicit FakeScreenHost(framework::AppContext& ctx) : screens(ctx) {}

    framework::ChildScreens screens;
    std::vector<std::string> calls;
    int terminated = 0;

    void showScreen(const std::string& screenClass) override;
    void showScreenOnOrder(const std::string& screenClass, const std::string& order) override;
    void closeScreen(const std::string& screenClass) override;
    void showModal(const std::string& screenClass) override;
    void closeAllScreens() override;
    void terminate() override;
    framework::ScreenModel* findScreen(const std::string& screenClass) override {
        return screens.find(screenClass);
    }
};

// Registers a stand-in factory for a screen class for the life of the object, unless a real
// one is registered already; puts the registry back afterwards.
class ScopedScreen {
  public:
    ScopedScreen(std::string screenClass, framework::ScreenFactory factory);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;
    // False when a real screen of that class was registered already (the stand-in is unused).
    bool active() const { return active_; }

  private:
    std::string class_;
    bool active_ = false;
};

// ---- implementation ----

inline std::vector<std::string> ScriptedDialogs::texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown) out.push_back(s.text);
    return out;
}

inline std::vector<std::string> ScriptedDialogs::messages() const {
    std::vector<std::string> out;
    for (const Shown& s : shown)
        if (s.kind == Shown::Kind::Message) out.push_back(s.text);
    return out;
}

inline std::vector<std::string> ScriptedDialogs::errors() const {
    std::vector<std::string> out;
    for (const Shown& s : shown)
        if (s.kind == Shown::Kind::Error) out.push_back(s.text);
    return out;
}

inline bool ScriptedDialogs::call(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        error(e.what());
    } catch (...) {
        error("unknown error");
    }
    return false;
}

inline void ScriptedDialogs::message(const std::string& text, const std::string& caption,
                                     framework::Icon icon) {
    shown.push_back({Shown::Kind::Message, text, caption, icon, framework::Buttons::Ok});
}

inline framework::Answer ScriptedDialogs::ask(const std::string& text, const std::string& caption,
                                              framework::Icon icon, framework::Buttons buttons) {
    shown.push_back({Shown::Kind::Question, text, caption, icon, buttons});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return framework::Answer::Cancel;
    }
    framework::Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

inline void ScriptedDialogs::error(const std::string& text) {
    shown.push_back({Shown::Kind::Error, text, {}, framework::Icon::Error, framework::Buttons::Ok});
}

inline std::optional<std::string> ScriptedDialogs::saveFileName(
    const std::vector<framework::FileFilter>& filters, int* chosenFilter) {
    lastFilters = filters;
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
    File f = files_.front();
    files_.pop_front();
    if (chosenFilter) *chosenFilter = f.filter;
    return f.name;
}

inline bool ScriptedDialogs::runModal(framework::ScreenModel& screen) {
    const std::string cls = screen.screenClass();
    modalRuns.push_back(cls);
    screen.reopen();
    if (!call([&] { screen.FormShow(); })) return false;
    auto it = modal_.find(cls);
    if (it == modal_.end() || it->second.empty()) {
        ADD_FAILURE() << "no script for the modal screen " << cls;
        return false;
    }
    ModalScript fn = std::move(it->second.front());
    it->second.pop_front();
    fn(screen);
    return screen.closed() && screen.modalOk();
}

inline framework::Progress* ScriptedDialogs::beginProgress(const std::string&, std::size_t) {
    ++progressBegun;
    return &progress_;
}

inline void ScriptedDialogs::endProgress() {
    ++progressEnded;
}

inline void FakeScreenHost::showScreen(const std::string& screenClass) {
    calls.push_back("show " + screenClass);
    screens.showScreen(screenClass);
}

inline void FakeScreenHost::showScreenOnOrder(const std::string& screenClass,
                                              const std::string& order) {
    calls.push_back("show " + screenClass + " on " + order);
    screens.showScreenOnOrder(screenClass, order);
}

inline void FakeScreenHost::closeScreen(const std::string& screenClass) {
    calls.push_back("close " + screenClass);
    screens.closeScreen(screenClass);
}

inline void FakeScreenHost::showModal(const std::string& screenClass) {
    calls.push_back("modal " + screenClass);
    screens.showModal(screenClass);
}

inline void FakeScreenHost::closeAllScreens() {
    calls.push_back("closeAll");
    screens.closeAllScreens();
}

inline void FakeScreenHost::terminate() {
    calls.push_back("terminate");
    ++terminated;
}

inline ScopedScreen::ScopedScreen(std::string screenClass, framework::ScreenFactory factory)
    : class_(std::move(screenClass)) {
    if (framework::IsScreenRegistered(class_)) return;
    framework::RegisterScreen(class_, std::move(factory));
    active_ = true;
}

inline ScopedScreen::~ScopedScreen() {
    if (active_) framework::UnregisterScreen(class_);
}

}  // namespace korvell::test
