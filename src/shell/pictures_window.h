#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <functional>

class QPainter;

namespace korvell::shell {

// The program's own pictures, drawn in code.

// The login window's background, 515 × 227: the title, the labels "用户名" and "密  码" beside
// the fields, and the faces of the buttons "登录" (240, 152, 89 × 33) and "退出" (352, 152).
QPixmap LoginPicture();

// The splash picture, 400 × 300. `beforeText` runs once the picture is drawn but for its words
// (the start-up waits there for its fonts).
QPixmap SplashPicture(const std::function<void()>& beforeText = {});

// The main window's banner across `area` (73 pixels high).
void PaintBanner(QPainter& painter, const QRect& area);

// The program's icon (a spool of yarn), also used as the windows' icon.
QPixmap ProgramIcon(int size);

// The program's typeface, first choice first: WenQuanYi Zen Hei (fonts-wqy-zenhei), a sans-serif
// CJK face whose TrueType glyphs Qt loads several times faster than the CFF outlines of Noto Sans
// CJK, which follows it. The main window draws a few hundred glyphs before it can be seen.
QStringList ProgramFontFamilies();

// The three kinds of words in the pictures. Every size and weight is a font engine that Qt
// builds, with its own glyphs, before it can draw (and a bold weight a second font file to
// read); the pictures share these three sizes of the regular weight (Small is the windows' own
// size), so the banner draws from what the splash has already built.
enum class PictureText { Title, Heading, Small };
QFont PictureFont(PictureText text);

}  // namespace korvell::shell
