#include "masterdata/materials.h"

#include "db/key_lock.h"
#include "db/quoting.h"
#include "masterdata/categories.h"
#include "masterdata/references.h"
#include "state/text_helpers.h"

namespace korvell::masterdata {

using framework::Icon;
using framework::kAddMode;
using framework::kModifyMode;
using framework::OpenWith;

namespace {

std::string before(std::string_view text) {
    return state::SplitAtSlash(text, "/", true);
}

}  // namespace

std::string MaterialFilterClause(std::string_view filter) {
    if (filter == "棉纱") return " and 对应类型='棉纱'";
    if (filter == "非棉纱") return " and 对应类型<>'棉纱'";
    if (filter == "外协面料") return " and 对应类型='外协面料'";
    return {};
}

// ---- list ----

void TFcldaEditlb::FormShow() {
    tree.Refresh(DM().QTree());
    OpenWith(QEdit(), "select * from V_clda");
    FormShowBase();
}

void TFcldaEditlb::TreeClick() {
    if (!tree.hasCurrent()) return;
    OpenWith(QEdit(),
             "select * from V_clda where 大类编码 like " + CodePrefixPattern(tree.currentKey()));
    category_ = tree.currentText();
}

std::string TFcldaEditlb::PrintFilter() const {
    return framework::PrintCondition({{"分类", category_}});
}

std::unique_ptr<framework::ScreenModel> TFcldaEditlb::NewEditor() {
    std::unique_ptr<framework::ScreenModel> editor = framework::CreateScreen("TFcldaEdit", ctx());
    if (!editor) editor = std::make_unique<TFcldaEdit>(ctx());
    return editor;
}

void TFcldaEditlb::AddClick() {
    state().PickResult = tree.currentText();
    AddThroughEditor();
}

void TFcldaEditlb::ModifyClick() {
    ModifyThroughEditor();
}

void TFcldaEditlb::DeleteClick() {
    const std::string id = FocusedOrSay("请选择产品！");
    if (id.empty()) return;
    const std::string code = FocusedValue("材料编码");
    // The key is the material's code, which a bill of materials naming it takes too. Purchase
    // plan entries name the material and the yarn of a stage.
    DeleteUnlessUsed(
        {.question = "您是否确认删除这个产品？",
         .table = "clda",
         .column = "id",
         .value = id,
         .inUse = ReferencesTo(code, {{"boms", "clbm"}, {"mfljh", "clbm"}, {"mfljh", "msbm"}}),
         .usedText = "该存货已经使用，不可删除!!",
         .lockKey = code});
}

// ---- edit dialog ----

TFcldaEdit::TFcldaEdit(framework::AppContext& ctx)
    : TFBaseEdit(ctx), dyms({"V_clda", "材料编码", "材料名称"}, "TFcldasel", "棉纱") {}

db::Query& TFcldaEdit::ADOQuery2() {
    if (!adoQuery2_) adoQuery2_ = std::make_unique<db::Query>(DM().conn());
    return *adoQuery2_;
}

std::string TFcldaEdit::chosenCategory() const {
    if (categoryIndex < 0 || categoryIndex >= static_cast<int>(categoryItems.size())) return {};
    return categoryItems[categoryIndex];
}

void TFcldaEdit::setType(const std::string& type) {
    dylx = type;
    TypeChange();
}

void TFcldaEdit::TypeChange() {
    if (dylx == "辅料" || dylx == "棉纱") {
        fabricPageVisible = false;
        outsourcedPageVisible = false;
        otherPageVisible = true;
        activePage = kPageOther;
    } else if (dylx == "经销面料") {
        fabricPageVisible = true;
        outsourcedPageVisible = false;
        otherPageVisible = false;
        activePage = kPageFabric;
    } else if (dylx == "外协面料") {
        // Outsourced fabrics keep their corresponding yarn and yarn formula here.
        fabricPageVisible = false;
        outsourcedPageVisible = true;
        otherPageVisible = false;
        activePage = kPageOutsourced;
    }
    // Any other text (the empty one among them) leaves the pages as they are.
}

void TFcldaEdit::CategoryDropDown() {
    categoryItems.clear();
    categoryIndex = -1;
    db::Query& q = ADOQuery2();
    OpenWith(q, "select * from chfl order by flbm");
    for (q.first(); !q.eof(); q.next())
        categoryItems.push_back(q.field("flbm").asString() + "/" + q.field("flmc").asString());
}

void TFcldaEdit::CategoryChange() {
    const std::string item = chosenCategory();
    if (item.empty()) return;
    setType(LookupField("chfl", before(item), "flbm", "lx"));
}

// The category the list had selected, as the only item and chosen, with its type.
void TFcldaEdit::startInHandedCategory() {
    if (handedCategory_.empty()) return;
    db::Query& q = ADOQuery2();
    OpenWith(q, "select * from chfl where flbm=" + db::quoteLiteral(handedCategory_));
    if (q.isEmpty()) return;
    categoryItems = {q.field("flbm").asString() + "/" + q.field("flmc").asString()};
    categoryIndex = 0;
    CategoryChange();
}

void TFcldaEdit::clearForNext() {
    clbm.clear();
    codeEnabled = true;
    clmc.clear();
    clgg.clear();
    setType({});
    dyms.clear();
    sfct = false;
    categoryItems.clear();
    categoryIndex = -1;
    msgs = 0;
    focusedControl = "clbm";
}

void TFcldaEdit::FormShow() {
    const std::string& mode = state().EditMode;
    if (mode == kAddMode) {
        const std::string& handed = state().PickResult;
        handedCategory_ = handed.find('/') == std::string::npos ? "" : before(handed);
        clearForNext();
        startInHandedCategory();
    } else if (mode == kModifyMode) {
        codeEnabled = false;
        focusedControl = "clmc";
        db::Query& q = ADOQuery1();
        OpenWith(q, "select * from clda where id=" + db::quoteLiteral(state().PickResult));
        clbm = q.field("clbm").asString();
        clmc = q.field("clmc").asString();
        clgg = q.field("clgg").asString();
        const std::string category = q.field("clddbm").asString();
        const std::string type = q.field("dylx").asString();
        const bool striped = q.field("sfct").asBool();
        const std::string yarn = q.field("dyms").asString();
        const double formula = q.field("msgs").asDouble();
        const std::string unit = q.field("dw").asString();
        // The lookups below run on the data module's query; the row was read first.
        categoryItems.clear();
        categoryIndex = -1;
        if (!category.empty()) {
            categoryItems.push_back(category + "/" + LookupField("chfl", category, "flbm", "flmc"));
            categoryIndex = 0;
        }
        setType(type);
        sfct = striped;
        dyms.text = framework::CodeNameEdit::Display(DM(), {"clda", "clbm", "clmc"}, yarn);
        msgs = formula;
        dw = unit;
    }
}

void TFcldaEdit::refuse(const std::string& text, const std::string& focus) {
    Refuse(text);
    if (focus == "clbm" && !codeEnabled) return;  // a disabled box never gets the focus
    focusedControl = focus;
}

void TFcldaEdit::BtnSaveClick() {
    if (clbm.empty()) return refuse("材料编码不能为空！！", "clbm");
    if (clmc.empty()) return refuse("材料名称不能为空！！", "clmc");
    const std::string category = chosenCategory();
    if (category.empty()) return refuse("大类名称不能为空！！", "clddbm");
    if (dw.empty()) return refuse("单位不能为空！！", "dw");

    db::Query& q = ADOQuery1();
    try {
        // The category the material is filed under is not deleted meanwhile (its delete takes
        // the tree's key), and another workstation adding the same code waits here.
        db::KeyLock lock(DM().conn(), kCategoryTreeLock.scope, kCategoryTreeLock.key);
        db::lockKey(DM().conn(), "clda", clbm);
        // Codes are one code whatever their letter case (the unique index says the same).
        OpenWith(q, "SELECT * FROM clda where lower(clbm) =lower(" + db::quoteLiteral(clbm) + ")");
        if (codeEnabled) {
            if (!q.isEmpty()) return refuse("材料编码已经存在！！", "clbm");
            q.append();
        } else {
            q.edit();
        }
        q.setField("clbm", clbm);
        q.setField("clmc", clmc);
        q.setField("clgg", clgg);
        q.setField("clddbm", before(category));
        q.setField("dylx", dylx);
        q.setField("sfct", sfct);
        q.setField("dyms", dyms.code());
        q.setField("msgs", msgs);
        q.setField("dw", dw);
        q.post();
        lock.commit();
    } catch (const db::DbError& e) {
        // A writer that took no lock still meets the unique index: the screen's own words.
        if (!e.isUniqueViolation()) throw;
        q.cancel();
        return refuse("材料编码已经存在！！", "clbm");
    }

    const std::string& mode = state().EditMode;
    if (mode == kAddMode) {
        // Ready for the next material: the unit is offered again, the category is not. The
        // person chooses it for each material, so none is filed under the last one unseen.
        clearForNext();
    } else if (mode == kModifyMode) {
        Close(true);
    }
}

void TFcldaEdit::DymsEnter() {
    dyms.Enter();
}

void TFcldaEdit::DymsExit() {
    dyms.Exit(DM());
}

void TFcldaEdit::DymsButtonClick() {
    dyms.ButtonClick(ctx());
}

// ---- picker ----

TFcldasel::TFcldasel(framework::AppContext& ctx) : TFBaseSel(ctx) {}

db::Query& TFcldasel::gridQuery() {
    if (!grid_) grid_ = std::make_unique<db::Query>(DM().conn());
    return *grid_;
}

db::Query& TFcldasel::treeQuery() {
    if (!tree_) tree_ = std::make_unique<db::Query>(DM().conn());
    return *tree_;
}

void TFcldasel::FormShow() {
    keyword = state().PickResult;
    tree.Refresh(treeQuery());
    BtnFilterClick();
}

std::string TFcldasel::keywordClause() const {
    // The keyword goes in as typed: "%" and "_" in it act as wildcards.
    const std::string p = db::quoteLiteral("%" + keyword + "%");
    return "(材料编码 like " + p + " or 材料名称 like " + p + ")";
}

void TFcldasel::search(const std::string& sql, const std::string& category) {
    db::Query& q = gridQuery();
    q.close();
    q.clearSql();
    q.addSql(sql);
    const std::string clause = MaterialFilterClause(state().MaterialFilter);
    if (!clause.empty()) q.addSql(clause);
    q.open();
    grid = framework::ListGridColumns(q);
    for (framework::GridColumn& c : grid.columns) c.hidden = false;  // the picker shows id
    grid.multiSelect = false;
    grid.fitToContents = true;
    condition_ = framework::PrintCondition(
        {{"分类", category},
         {"关键字", keyword},
         {"对应类型", clause.empty() ? std::string() : state().MaterialFilter}});
}

void TFcldasel::BtnFilterClick() {
    search("select * from V_clda where " + keywordClause(), {});
}

void TFcldasel::TreeClick() {
    if (!tree.hasCurrent()) return;
    search("select * from V_clda where 大类编码 like " + CodePrefixPattern(tree.currentKey()) +
               " and " + keywordClause(),
           tree.currentText());
}

framework::PrintDocument TFcldasel::GridPrintDocument() {
    return framework::GridDocument(DM().conn(),
                                   framework::ScreenPrintTitle(screenClass(), caption()), grid,
                                   gridQuery(), condition_);
}

void TFcldasel::GridDblClick() {
    db::Query& q = gridQuery();
    if (!q.active() || q.isEmpty()) return;
    state().PickResult = q.field("材料编码").asString();
    Close(true);
}

}  // namespace korvell::masterdata
