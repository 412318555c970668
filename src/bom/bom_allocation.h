#pragma once

// The allocation dialog (TFbommxedit): the colours, sizes and garment part a bill-of-materials
// line applies to, chosen from the titles of the order's quantity matrix.

#include <string>
#include <vector>

#include "framework/base_screens.h"

namespace korvell::bom {

// One of the two groups "颜色" and "尺码": where its candidates come from ("行": the order's row
// titles, "列": its column titles), the candidates and the chosen titles, each list with its
// selected entry (-1: none).
struct TitleGroup {
    bool ticked = true;
    std::string source;  // "行", "列" or empty before a choice
    std::vector<std::string> candidates;
    int candidateIndex = -1;
    std::vector<std::string> chosen;
    int chosenIndex = -1;

    // ">>": the selected candidate to the end of the chosen list.
    void MoveRight();
    // "<<": the selected chosen title back to the end of the candidates.
    void MoveLeft();
    // "上"/"下": the selected chosen title one place up or down, staying selected.
    void MoveUp();
    void MoveDown();
    // "全选": every candidate to the end of the chosen list, in the candidates' order.
    void ChooseAll();
};

// TFbommxedit. Reads the order number from PickResult; leaves the chosen colours, sizes and part
// in MatrixCategory, MatrixColumns and MatrixRows, "sunder" for each one to leave unchanged.
class TFbommxedit : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;

    std::string screenClass() const override { return "TFbommxedit"; }
    std::string caption() const override { return "Fbommxedit"; }

    TitleGroup colours;  // "颜色"
    TitleGroup sizes;    // "尺码"
    bool partTicked = true;
    std::string PartText;    // 部位
    std::string OrderLabel;  // the hidden label with the order number

    // The drop-down items of both groups.
    static constexpr const char* kRows = "行";
    static constexpr const char* kColumns = "列";

    // Besides the show's own steps, offers the order's titles at once: its colours (the
    // matrix's colour axis) in the colour group, its other axis (the sizes) in the size group,
    // each in the order's own order; a group's drop-down still switches its source.
    void FormShow() override;
    // A group's drop-down changed to group.source: its candidates are read again; what was
    // chosen stays.
    void SourceChange(TitleGroup& group);
    // 确定 and 取消.
    void BtnOkClick();
    void BtnCancelClick();
};

}  // namespace korvell::bom
