#pragma once

#include <string>

#include "framework/base_screens.h"

namespace korvell::test {

// The order picker (TFddSel), which has windows and tests of its own, as the other screens'
// tests need it: without a window it answers `answer` at once, as a double click on that
// order's row would, or with no answer set leaves the choice empty, as a closed picker does.
// It keeps the search text it was opened with.
class OrderPickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    std::string screenClass() const override { return "TFddSel"; }
    void FormShow() override {
        searchText = state().PickResult;
        state().PickResult = answer;
        if (!answer.empty()) Close(true);
    }
    static inline std::string answer;
    static inline std::string searchText;
};

}  // namespace korvell::test
