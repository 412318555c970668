#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

namespace korvell::shell {

// The program's own pictures, drawn in code.

// The login window's background, 515 × 227: the program's mark in a band 200 pixels wide on the
// left and the title "用户登录" over a line at 44 pixels on the right; the window lays its
// fields and buttons out below the line.
QPixmap LoginPicture();
// A button face of the login window ("登录" primary, "退出" not) filling `area`.
void PaintLoginButton(QPainter& painter, const QRect& area, const QString& caption, bool primary);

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
