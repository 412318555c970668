#include "framework/widgets/tool_icons_window.h"

#include <QApplication>
#include <QStyle>

namespace korvell::framework {

namespace {

struct Picture {
    int index;
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// The list screens: 增加 0, 修改 1, 删除 2, 刷新 4, 退出 5, 输出 6, 打印 7; a grouping of the
// rows 8 (库存查询's 合并订单), a progress 9 (订单一览's 进度).
constexpr Picture kListPictures[] = {
    {0, "document-new", QStyle::SP_FileIcon},
    {1, "document-properties", QStyle::SP_FileDialogDetailedView},
    {2, "edit-delete", QStyle::SP_TrashIcon},
    {4, "view-refresh", QStyle::SP_BrowserReload},
    {5, "application-exit", QStyle::SP_DialogCloseButton},
    {6, "document-save-as", QStyle::SP_DialogSaveButton},
    {7, "document-print", QStyle::SP_FileDialogContentsView},
    {8, "view-list-details", QStyle::SP_FileDialogListView},
    {9, "x-office-spreadsheet", QStyle::SP_FileDialogInfoView},
};

// The document screens: even indexes; the odd one after each was the disabled look, which Qt
// derives from the icon itself.
constexpr Picture kDocumentPictures[] = {
    {34, "document-print", QStyle::SP_FileDialogContentsView},
    {36, "document-print-preview", QStyle::SP_FileDialogInfoView},
    {38, "document-new", QStyle::SP_FileIcon},
    {40, "list-remove", QStyle::SP_DialogDiscardButton},
    {42, "document-properties", QStyle::SP_FileDialogDetailedView},
    {44, "document-save", QStyle::SP_DialogSaveButton},
    {46, "edit-undo", QStyle::SP_DialogCancelButton},
    {48, "edit-delete", QStyle::SP_TrashIcon},
    {50, "go-first", QStyle::SP_MediaSkipBackward},
    {52, "go-previous", QStyle::SP_ArrowBack},
    {54, "go-next", QStyle::SP_ArrowForward},
    {56, "go-last", QStyle::SP_MediaSkipForward},
    {58, "application-exit", QStyle::SP_DialogCloseButton},
    // The order screen's 审核, 弃审 and 流程.
    {60, "emblem-ok", QStyle::SP_DialogApplyButton},
    {62, "edit-clear", QStyle::SP_DialogResetButton},
    {64, "view-list-details", QStyle::SP_FileDialogListView},
    // 输出PDF.
    {66, "document-export", QStyle::SP_DriveFDIcon},
    // The order screen's 复制新单.
    {68, "edit-copy", QStyle::SP_FileLinkIcon},
};

QIcon lookup(const Picture* begin, const Picture* end, int index) {
    // Odd document indexes are the disabled pictures of the even one before them.
    for (const Picture* p = begin; p != end; ++p) {
        if (p->index != index) continue;
        if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("Adwaita");
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(p->themeName));
        if (!themed.isNull()) return themed;
        return QApplication::style()->standardIcon(p->fallback);
    }
    return {};
}

}  // namespace

QIcon ToolPicture(PictureList list, int index) {
    if (list == PictureList::List)
        return lookup(std::begin(kListPictures), std::end(kListPictures), index);
    if (index % 2 == 1) --index;
    return lookup(std::begin(kDocumentPictures), std::end(kDocumentPictures), index);
}

}  // namespace korvell::framework
