#include "shell/pictures_window.h"

#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace korvell::shell {

namespace {

const QColor kNavy(0x1d, 0x3d, 0x6b);
const QColor kBlue(0x2f, 0x6f, 0xb3);
const QColor kYarn(0xd9, 0x4f, 0x3d);

using Stops = std::initializer_list<std::pair<qreal, QColor>>;

// The colour at `at` (0 to 1) along the stops.
QRgb blend(Stops stops, qreal at) {
    auto next = stops.begin();
    while (next != stops.end() && next->first < at) ++next;
    if (next == stops.begin()) return next->second.rgb();
    if (next == stops.end()) return (next - 1)->second.rgb();
    const auto& [a, from] = *(next - 1);
    const auto& [b, to] = *next;
    const qreal t = b > a ? (at - a) / (b - a) : 0;
    const QRgb f = from.rgb(), o = to.rgb();
    auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return qRgb(mix(qRed(f), qRed(o)), mix(qGreen(f), qGreen(o)), mix(qBlue(f), qBlue(o)));
}

// The pixels of an opaque picture, written directly.
struct Canvas {
    explicit Canvas(QImage& image)
        : bits(reinterpret_cast<QRgb*>(image.bits())),
          stride(image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
          width(image.width()),
          height(image.height()) {}
    QRgb* line(int y) const { return bits + y * stride; }

    QRgb* bits;
    qsizetype stride;
    int width;
    int height;
};

// Blends `colour` (with its alpha) over one pixel.
void blendPixel(const Canvas& c, int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    QRgb* px = c.line(y) + x;
    const int a = qAlpha(colour);
    auto ch = [a](int under, int over) { return (under * (255 - a) + over * a) / 255; };
    *px = qRgb(ch(qRed(*px), qRed(colour)), ch(qGreen(*px), qGreen(colour)),
               ch(qBlue(*px), qBlue(colour)));
}

// A faint thread drawn over a picture: a cubic curve one pixel wide, without antialiasing.
struct Thread {
    QPointF from, c1, c2, to;
    QColor colour;
};

// Plots `t` (in coordinates from `origin`) pixel by pixel, each pixel it passes once.
void plotThread(const Canvas& canvas, const QPoint& origin, const Thread& t) {
    const qreal reach =
        QLineF(t.from, t.c1).length() + QLineF(t.c1, t.c2).length() + QLineF(t.c2, t.to).length();
    // Steps of at most a pixel along the curve (never longer than its control polygon): the
    // pixels it passes touch at least at a corner.
    const int steps = std::max(1, static_cast<int>(std::ceil(reach)));
    const QRgb colour = t.colour.rgba();
    QPoint last(INT_MIN, INT_MIN);
    for (int i = 0; i <= steps; ++i) {
        const qreal s = qreal(i) / steps, r = 1 - s;
        const QPointF at =
            r * r * r * t.from + 3 * r * r * s * t.c1 + 3 * r * s * s * t.c2 + s * s * s * t.to;
        const QPoint px(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
        if (px == last) continue;
        blendPixel(canvas, origin.x() + px.x(), origin.y() + px.y(), colour);
        last = px;
    }
}

// Fills `area` of `image` (an opaque picture) with colours blending along the given stops, left
// to right or top to bottom, with an optional one-pixel `outline` and faint `threads` (in the
// area's coordinates) over it. Drawn by hand: a large gradient fill or a long translucent stroke
// is handed by Qt to a pool of threads that the start-up would otherwise have to create and wait
// for.
void fillBlend(QImage& image, const QRect& area, Qt::Orientation direction, Stops stops,
               const QColor& outline = QColor(), const std::vector<Thread>& threads = {}) {
    const QRect r = area & image.rect();
    if (r.isEmpty()) return;
    const Canvas canvas(image);
    const int w = r.width(), h = r.height();
    auto line = [&](int y) { return canvas.line(y) + r.left(); };
    if (direction == Qt::Horizontal) {
        QRgb* first = line(r.top());
        for (int x = 0; x < w; ++x) first[x] = blend(stops, w > 1 ? qreal(x) / (w - 1) : 0);
        for (int y = r.top() + 1; y <= r.bottom(); ++y)
            std::memcpy(line(y), first, static_cast<std::size_t>(w) * sizeof(QRgb));
    } else {
        for (int y = 0; y < h; ++y) {
            const QRgb c = blend(stops, h > 1 ? qreal(y) / (h - 1) : 0);
            QRgb* row = line(r.top() + y);
            std::fill(row, row + w, c);
        }
    }
    if (outline.isValid()) {
        const QRgb frame = outline.rgba();
        for (int x = r.left(); x <= r.right(); ++x) {
            blendPixel(canvas, x, r.top(), frame);
            if (h > 1) blendPixel(canvas, x, r.bottom(), frame);
        }
        for (int y = r.top() + 1; y < r.bottom(); ++y) {
            blendPixel(canvas, r.left(), y, frame);
            if (w > 1) blendPixel(canvas, r.right(), y, frame);
        }
    }
    for (const Thread& t : threads) plotThread(canvas, area.topLeft(), t);
}

// The same through a painter, whatever it paints on (a widget, in the banner).
void fillBlend(QPainter& p, const QRect& area, Qt::Orientation direction, Stops stops,
               const QColor& outline = QColor(), const std::vector<Thread>& threads = {}) {
    if (area.isEmpty()) return;
    QImage image(area.size(), QImage::Format_RGB32);
    fillBlend(image, image.rect(), direction, stops, outline, threads);
    p.drawImage(area.topLeft(), image);
}

// A spool of yarn standing in `r`, with a loose thread running off to the right.
void drawSpool(QPainter& p, const QRectF& r, const QColor& yarn, bool thread = true) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = r.width();
    const qreal h = r.height();
    const qreal flange = h * 0.14;
    const QRectF top(r.left(), r.top(), w, flange);
    const QRectF bottom(r.left(), r.bottom() - flange, w, flange);

    // Wood of the spool.
    QLinearGradient wood(r.topLeft(), r.topRight());
    wood.setColorAt(0, QColor(0xb0, 0x7a, 0x45));
    wood.setColorAt(0.5, QColor(0xe3, 0xb5, 0x7c));
    wood.setColorAt(1, QColor(0x9a, 0x66, 0x36));
    p.setPen(QPen(QColor(0x6b, 0x45, 0x20), 1));
    p.setBrush(wood);
    p.drawRoundedRect(bottom, 3, 3);

    // The wound yarn, shaded as a cylinder, with its turns.
    // On whole pixels and without antialiasing: one span a row keeps Qt from handing the fill
    // to its thread pool.
    const QRectF body = QRectF(r.left() + w * 0.1, top.center().y(), w * 0.8,
                               bottom.center().y() - top.center().y())
                            .toRect();
    QLinearGradient shade(body.topLeft(), body.topRight());
    shade.setColorAt(0, yarn.darker(150));
    shade.setColorAt(0.45, yarn.lighter(130));
    shade.setColorAt(1, yarn.darker(170));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(body, shade);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(yarn.darker(200), 1));
    const int turns = std::max(4, static_cast<int>(body.height() / 5));
    for (int i = 1; i < turns; ++i) {
        qreal y = body.top() + body.height() * i / turns;
        p.drawLine(QPointF(body.left(), y + 1.5), QPointF(body.right(), y - 1.5));
    }
    p.setPen(QPen(QColor(0x6b, 0x45, 0x20), 1));
    p.setBrush(wood);
    p.drawRoundedRect(top, 3, 3);

    if (thread) {
        QPainterPath path;
        QPointF start(body.right(), body.center().y());
        path.moveTo(start);
        path.cubicTo(start + QPointF(w * 0.6, -h * 0.35), start + QPointF(w * 0.9, h * 0.45),
                     start + QPointF(w * 1.5, h * 0.05));
        p.setPen(QPen(yarn, std::max<qreal>(1.2, w / 28)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // A needle at the end of the thread.
        QPointF eye = start + QPointF(w * 1.5, h * 0.05);
        p.setPen(QPen(QColor(0xd8, 0xdc, 0xe0), std::max<qreal>(1.5, w / 18), Qt::SolidLine,
                      Qt::RoundCap));
        p.drawLine(eye + QPointF(-w * 0.05, -h * 0.22), eye + QPointF(w * 0.12, h * 0.42));
    }
    p.restore();
}

// A button face drawn into the picture; the click area lies over it.
void drawButtonFace(QPainter& p, const QRect& r, const QString& text, const QColor& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(0.5, base);
    g.setColorAt(1, base.darker(125));
    p.setPen(QPen(base.darker(160), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(QColor(255, 255, 255, 90));
    p.drawLine(r.left() + 6, r.top() + 2, r.right() - 6, r.top() + 2);
    p.setFont(PictureFont(PictureText::Heading));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

}  // namespace

QStringList ProgramFontFamilies() {
    return {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")};
}

QFont PictureFont(PictureText text) {
    QFont f;
    f.setFamilies(ProgramFontFamilies());
    switch (text) {
        case PictureText::Title:
            f.setPixelSize(26);
            break;
        case PictureText::Heading:
            f.setPixelSize(16);
            break;
        case PictureText::Small:
            f.setPixelSize(12);
            break;
    }
    return f;
}

QPixmap LoginPicture() {
    // Drawn on an image that becomes the pixmap without a copy.
    QImage pm(515, 227, QImage::Format_RGB32);
    // Background: a light field for the inputs and a dark band with the program's mark.
    fillBlend(pm, pm.rect(), Qt::Vertical,
              {{0, QColor(0xf4, 0xf8, 0xfc)}, {1, QColor(0xd4, 0xe3, 0xf2)}});
    fillBlend(pm, QRect(0, 0, 200, 227), Qt::Vertical, {{0, kNavy}, {1, kBlue}});
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawSpool(p, QRectF(46, 36, 52, 78), kYarn);
    p.setPen(Qt::white);
    p.setFont(PictureFont(PictureText::Title));
    p.drawText(QRect(0, 128, 200, 34), Qt::AlignCenter, QStringLiteral("Korvell"));
    p.setFont(PictureFont(PictureText::Heading));
    p.drawText(QRect(0, 162, 200, 24), Qt::AlignCenter, QStringLiteral("管理软件"));
    p.setFont(PictureFont(PictureText::Small));
    p.setPen(QColor(255, 255, 255, 180));
    p.drawText(QRect(0, 200, 200, 18), Qt::AlignCenter, QStringLiteral("V0.95"));

    // Heading and field labels.
    p.setPen(kNavy);
    p.setFont(PictureFont(PictureText::Heading));
    p.drawText(QRect(215, 12, 280, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("用户登录"));
    p.setPen(QPen(kBlue, 2));
    p.drawLine(215, 44, 495, 44);

    p.setPen(QColor(0x9a, 0xaa, 0xbc));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    return QPixmap::fromImage(std::move(pm));
}

void PaintLoginButton(QPainter& painter, const QRect& area, const QString& caption, bool primary) {
    drawButtonFace(painter, area, caption, primary ? kBlue : QColor(0x7a, 0x86, 0x94));
}

QPixmap SplashPicture(const std::function<void()>& beforeText) {
    // Drawn on an image that becomes the pixmap without a copy.
    QImage pm(400, 300, QImage::Format_RGB32);
    // Threads across the picture.
    std::vector<Thread> threads;
    for (int i = 0; i < 5; ++i)
        threads.push_back({QPointF(0, 232 + i * 12), QPointF(130, 194 + i * 18),
                           QPointF(260, 288 - i * 12), QPointF(400, 238 + i * 8),
                           QColor(255, 255, 255, 40 + i * 15)});
    fillBlend(pm, pm.rect(), Qt::Vertical, {{0, kNavy}, {1, QColor(0x1f, 0x7a, 0x8c)}},
              QColor(255, 255, 255, 120), threads);
    QPainter p(&pm);
    drawSpool(p, QRectF(152, 34, 60, 96), kYarn);
    if (beforeText) beforeText();
    p.setPen(Qt::white);
    p.setFont(PictureFont(PictureText::Title));
    p.drawText(QRect(0, 146, 400, 44), Qt::AlignCenter, QStringLiteral("Korvell管理软件"));
    p.setFont(PictureFont(PictureText::Small));
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRect(0, 190, 400, 22), Qt::AlignCenter, QStringLiteral("V0.95"));
    p.drawText(QRect(0, 262, 400, 24), Qt::AlignCenter, QStringLiteral("正在启动，请稍候…"));
    p.end();
    return QPixmap::fromImage(std::move(pm));
}

void PaintBanner(QPainter& p, const QRect& area) {
    p.save();
    // Threads running along the banner, faint and thin.
    std::vector<Thread> threads;
    const qreal w = area.width();
    for (int i = 0; i < 4; ++i) {
        const qreal y = 18 + i * 11;
        threads.push_back({QPointF(w * 0.35, y), QPointF(w * 0.55, y - 22),
                           QPointF(w * 0.75, y + 22), QPointF(w - 1, y - 4),
                           QColor(255, 255, 255, 30 + i * 12)});
    }
    fillBlend(p, area, Qt::Horizontal, {{0, kNavy}, {0.6, kBlue}, {1, QColor(0x6f, 0xa8, 0xdc)}},
              QColor(), threads);
    drawSpool(p, QRectF(area.left() + 18, area.top() + 9, 34, 55), kYarn, false);
    p.setPen(Qt::white);
    p.setFont(PictureFont(PictureText::Title));
    p.drawText(QRect(area.left() + 68, area.top(), 400, area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvell管理软件"));
    p.setFont(PictureFont(PictureText::Small));
    p.setPen(QColor(255, 255, 255, 190));
    p.drawText(QRect(area.left() + 290, area.top() + 8, 120, area.height() - 8),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("V0.95"));
    p.restore();
}

QPixmap ProgramIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawSpool(p, QRectF(size * 0.2, size * 0.06, size * 0.6, size * 0.88), kYarn, false);
    return pm;
}

}  // namespace korvell::shell
