#include "framework/child_screens.h"

#include <algorithm>

namespace korvell::framework {

ChildScreens::~ChildScreens() {
    // The windows go first, then the models they show.
    try {
        // The hook called in here may throw, and an exception leaving a destructor would end the
        // program.
        closeAllScreens();
    } catch (...) {
    }
}

ScreenModel* ChildScreens::find(const std::string& screenClass) const {
    // A screen that has closed but is not purged yet does not count as open, so the class can be
    // shown anew.
    for (const auto& s : open_)
        if (!s->closed() && s->screenClass() == screenClass) return s.get();
    return nullptr;
}

std::vector<ScreenModel*> ChildScreens::screens() const {
    std::vector<ScreenModel*> out;
    for (const auto& s : open_) out.push_back(s.get());
    return out;
}

void ChildScreens::showScreen(const std::string& screenClass) {
    // Nothing that goes wrong while opening a child screen reaches the person: the screen
    // simply does not open.
    try {
        purgeClosed();
        if (ScreenModel* existing = find(screenClass)) {
            if (onActivate) onActivate(*existing);
            return;
        }
        std::unique_ptr<ScreenModel> screen = CreateScreen(screenClass, ctx_);
        if (!screen) return;
        screen->FormShow();
        // The screen joins the list only after its show step and this hook have returned; if
        // either throws, the unique_ptr frees it.
        if (onOpened) onOpened(*screen);
        open_.push_back(std::move(screen));
    } catch (...) {
    }
}

void ChildScreens::showScreenOnOrder(const std::string& screenClass, const std::string& order) {
    purgeClosed();
    ctx_.state.CurrentOrder = order;
    if (ScreenModel* existing = find(screenClass)) {
        // Raised first, so that its unsaved-edits question is asked over it.
        if (onActivate) onActivate(*existing);
        existing->ShowOrder(order);
        existing->notifyChanged();
        return;
    }
    try {
        std::unique_ptr<ScreenModel> screen = CreateScreen(screenClass, ctx_);
        if (!screen) return;
        screen->FormShowOnOrder(order);
        if (onOpened) onOpened(*screen);
        open_.push_back(std::move(screen));
    } catch (...) {
    }
}

void ChildScreens::closeScreen(const std::string& screenClass) {
    purgeClosed();
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (open_[i]->screenClass() != screenClass) continue;
        std::unique_ptr<ScreenModel> screen = std::move(open_[i]);
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
        if (onClosing) onClosing(*screen);
        return;
    }
}

void ChildScreens::showModal(const std::string& screenClass) {
    std::unique_ptr<ScreenModel> screen = CreateScreen(screenClass, ctx_);
    if (!screen) return;
    ctx_.dialogs.runModal(*screen);
}

void ChildScreens::closeAllScreens() {
    // Newest first. The list is looked at again on each pass, so a hook may itself remove screens.
    while (!open_.empty()) {
        std::unique_ptr<ScreenModel> screen = std::move(open_.back());
        open_.pop_back();
        if (onClosing) onClosing(*screen);
    }
}

void ChildScreens::terminate() {
    if (onTerminate) onTerminate();
}

void ChildScreens::forget(ScreenModel* screen) {
    auto it =
        std::find_if(open_.begin(), open_.end(), [&](const auto& s) { return s.get() == screen; });
    if (it == open_.end()) return;
    // The window is on its way already: no onClosing.
    open_.erase(it);
}

void ChildScreens::purgeClosed() {
    // The index stays put after an erase, because the next screen has moved into slot i.
    for (std::size_t i = 0; i < open_.size();) {
        if (!open_[i]->closed()) {
            ++i;
            continue;
        }
        std::unique_ptr<ScreenModel> screen = std::move(open_[i]);
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
        if (onClosing) onClosing(*screen);
    }
}

}  // namespace korvell::framework
