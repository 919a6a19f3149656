#include "shell/ToolbarIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>
#include <utility>

namespace zq {

namespace {

// Width and height of the icon canvas in pixels. The drawings use literal coordinates laid out for
// 24, so a larger value here adds empty margin at the right and bottom instead of scaling the
// pictures.
constexpr int kSide = 24;

// The shared palette. QColor is a plain value that needs no application object, so unlike a pixmap
// these can be built during static initialisation.
const QColor kInk(40, 40, 48);
const QColor kGround(96, 150, 72);
const QColor kWater(64, 120, 200);
const QColor kAccent(200, 70, 50);
const QColor kPaper(250, 250, 240);

// Runs `draw` on a fresh canvas before returning. Each drawing starts with antialiasing on, an ink
// pen 1.5 wide and no brush, so a shape is an outline until the lambda sets a fill.
QIcon Paint(const std::function<void(QPainter&)>& draw) {
    QPixmap pm(kSide, kSide);
    // A new pixmap has undefined contents; without this fill, stray pixels would show around the
    // drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.5));
    draw(p);
    // Painting ends before the icon takes the pixmap, so the icon holds the finished drawing.
    p.end();
    return QIcon(pm);
}

// A small hill profile used by the terrain tools.
QPainterPath Hill(double baseY, double peakY) {
    // Y grows downward, so a smaller peakY means a higher hill: Hill(18, 8) climbs from y 18 at
    // the left edge to y 8 at x 12 and back. The control points lie level with the curve ends,
    // which makes the foot and the summit flat. The shape is closed along y 22 so it can be
    // filled.
    QPainterPath path;
    path.moveTo(2, baseY);
    path.cubicTo(7, baseY, 8, peakY, 12, peakY);
    path.cubicTo(16, peakY, 17, baseY, 22, baseY);
    path.lineTo(22, 22);
    path.lineTo(2, 22);
    path.closeSubpath();
    return path;
}

// Draws a shaft and two head strokes of 5 pixels at `to`. The coloured pen stays on the painter
// afterwards.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Runs backward from the tip because setLength and setAngle keep the first point fixed, so
    // both head strokes stay attached to the tip. For an arrow from (12, 9) to (12, 2) this line
    // points down at 270 degrees, and the strokes go to 300 and 240.
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(5);
    a.setAngle(line.angle() + 30);
    QLineF b = line;
    b.setLength(5);
    b.setAngle(line.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
}

// The two directions are mirror images about x 12: an x in one branch is 24 minus the x in the
// other, such as 5 and 19.
void Curl(QPainter& p, bool redo) {
    QPainterPath path;
    if (redo) {
        path.moveTo(5, 18);
        path.cubicTo(3, 8, 14, 4, 19, 11);
    } else {
        path.moveTo(19, 18);
        path.cubicTo(21, 8, 10, 4, 5, 11);
    }
    p.setPen(QPen(kWater, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // Must equal the end point of the curve chosen above, or the head comes off the line.
    const QPointF tip = redo ? QPointF(19, 11) : QPointF(5, 11);
    p.setBrush(kWater);
    p.setPen(Qt::NoPen);
    // Mirrors the arrow head. At the redo tip (19, 11) the corners are (19, 7), (14, 13) and (21,
    // 14); at the undo tip (5, 11) they are (5, 7), (10, 13) and (3, 14).
    const double dir = redo ? -1 : 1;
    p.drawPolygon(QPolygonF({tip + QPointF(0, -4), tip + QPointF(dir * 5, 2), tip + QPointF(-dir * 2, 3)}));
}

// A rail curve over four posts of fixed height. It leaves a thin ink pen and no brush behind, so
// callers set their own colours after it.
void Coaster(QPainter& p) {
    QPainterPath rail;
    rail.moveTo(2, 18);
    rail.cubicTo(7, 2, 11, 2, 13, 12);
    rail.cubicTo(15, 20, 19, 18, 22, 8);
    p.setPen(QPen(kAccent, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rail);
    p.setPen(QPen(kInk, 1.0));
    for (int x : {5, 10, 16, 20}) p.drawLine(QPointF(x, 22), QPointF(x, 14));
}

// Centred on (12, 12) with sides of 2 * half. The fill is the ground colour at alpha 120, so the
// button shows through.
void Square(QPainter& p, double half, bool dashed) {
    p.setPen(QPen(kInk, 1.5, dashed ? Qt::DashLine : Qt::SolidLine));
    p.setBrush(QColor(kGround.red(), kGround.green(), kGround.blue(), 120));
    p.drawRect(QRectF(12 - half, 12 - half, 2 * half, 2 * half));
}

// The strip's pictures by the names of the actions they stand for.
using Picture = void (*)(QPainter&);
const std::pair<const char*, Picture> kToolbarPictures[] = {
    {"mnuNew",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPath(Hill(18, 8));
         p.setPen(QPen(kAccent, 2.0));
         p.drawLine(QPointF(18, 2), QPointF(18, 10));
         p.drawLine(QPointF(14, 6), QPointF(22, 6));
     }},
    {"mnuOpen",
     [](QPainter& p) {
         p.setBrush(QColor(230, 190, 90));
         p.drawPolygon(QPolygonF({{2, 7}, {9, 7}, {11, 9}, {21, 9}, {21, 20}, {2, 20}}));
         p.setBrush(QColor(245, 215, 120));
         p.drawPolygon(QPolygonF({{4, 12}, {23, 12}, {20, 20}, {2, 20}}));
     }},
    {"mnuSave",
     [](QPainter& p) {
         p.setBrush(kWater);
         p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(7, 3, 10, 7));
         p.setBrush(kInk);
         p.drawRect(QRectF(8, 14, 8, 7));
     }},
    {"mnuUndo", [](QPainter& p) { Curl(p, false); }},
    {"mnuRedo", [](QPainter& p) { Curl(p, true); }},
    {"mnuCopy",
     [](QPainter& p) {
         p.setBrush(kPaper);
         p.drawRect(QRectF(3, 3, 11, 13));
         p.setBrush(QColor(kGround.lighter(130)));
         p.drawRect(QRectF(9, 8, 11, 13));
     }},
    {"mnuPaste",
     [](QPainter& p) {
         p.setBrush(QColor(190, 140, 80));
         p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(8, 2, 8, 4));
         p.setBrush(QColor(kGround.lighter(130)));
         p.drawRect(QRectF(8, 9, 10, 10));
     }},
    {"mnuFlip",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawRect(QRectF(5, 10, 14, 4));
         Arrow(p, {12, 9}, {12, 2}, kAccent);
         Arrow(p, {12, 15}, {12, 22}, kAccent);
     }},
    {"mnuMirror",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawRect(QRectF(10, 5, 4, 14));
         Arrow(p, {9, 12}, {2, 12}, kAccent);
         Arrow(p, {15, 12}, {22, 12}, kAccent);
     }},
    {"mnuInvert",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPath(Hill(20, 10));
         p.setPen(QPen(kAccent, 1.5, Qt::DashLine));
         p.setBrush(Qt::NoBrush);
         QPainterPath valley;
         valley.moveTo(2, 4);
         valley.cubicTo(7, 4, 8, 14, 12, 14);
         valley.cubicTo(16, 14, 17, 4, 22, 4);
         p.drawPath(valley);
     }},
    {"mnuFlattenToGround",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawRect(QRectF(2, 14, 20, 8));
         Arrow(p, {12, 2}, {12, 12}, kInk);
     }},
    {"mnuFlattenToWater",
     [](QPainter& p) {
         p.setBrush(kWater);
         p.drawRect(QRectF(2, 16, 20, 6));
         Arrow(p, {12, 2}, {12, 14}, kInk);
     }},
    {"mnuFilter",
     [](QPainter& p) {
         p.setBrush(kPaper);
         for (int r = 0; r < 3; ++r)
             for (int c = 0; c < 3; ++c) p.drawRect(QRectF(3 + 6 * c, 3 + 6 * r, 6, 6));
         p.setBrush(kAccent);
         p.drawRect(QRectF(9, 9, 6, 6));
     }},
    {"actRideTrack",
     [](QPainter& p) {
         Coaster(p);
         p.setBrush(kAccent);
         p.setPen(Qt::NoPen);
         p.drawEllipse(QPointF(6, 9), 2.5, 2.5);
     }},
    {"mnuFlatten",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPath(Hill(18, 12));
         p.setPen(QPen(kAccent, 2.0));
         p.drawLine(QPointF(2, 12), QPointF(22, 12));
     }},
    // The Pointer option and the brushes.
    {"actPointer",
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPath(Hill(20, 16));
         p.setBrush(kPaper);
         p.drawPolygon(QPolygonF({{8, 2}, {8, 15}, {11, 12}, {13, 17}, {15, 16}, {13, 11}, {17, 11}}));
     }},
    {"actBrush0",  // raise/lower
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPath(Hill(20, 12));
         Arrow(p, {12, 10}, {12, 2}, kAccent);
     }},
    {"actBrush1",  // smooth
     [](QPainter& p) {
         p.setPen(QPen(kInk, 1.2, Qt::DotLine));
         p.drawPolyline(QPolygonF({{2, 12}, {5, 6}, {8, 14}, {11, 5}, {14, 15}, {17, 7}, {20, 13}, {22, 9}}));
         p.setPen(QPen(kAccent, 2.0));
         QPainterPath wave;
         wave.moveTo(2, 12);
         wave.cubicTo(8, 7, 14, 15, 22, 10);
         p.setBrush(Qt::NoBrush);
         p.drawPath(wave);
     }},
    {"actBrush2",  // flatten
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPolygon(QPolygonF({{2, 20}, {7, 12}, {17, 12}, {22, 20}}));
         p.setPen(QPen(kAccent, 2.0));
         p.drawLine(QPointF(4, 12), QPointF(20, 12));
     }},
    {"actBrush3",  // set height
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawRect(QRectF(4, 10, 16, 10));
         Arrow(p, {12, 2}, {12, 9}, kAccent);
     }},
    {"actBrush4",  // slope
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPolygon(QPolygonF({{2, 20}, {22, 6}, {22, 20}}));
     }},
    {"actBrush5",  // path
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPath(Hill(20, 6));
         p.setBrush(kPaper);
         p.drawRect(QRectF(2, 13, 20, 4));
     }},
    {"actBrush6",  // noise
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPolygon(QPolygonF({{2, 20}, {2, 14}, {5, 9}, {7, 13}, {10, 6}, {13, 12}, {16, 8}, {19, 13}, {22, 10}, {22, 20}}));
     }},
    {"actBrush7",  // terrace
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPolygon(QPolygonF({{2, 20}, {2, 16}, {8, 16}, {8, 11}, {14, 11}, {14, 6}, {22, 6}, {22, 20}}));
     }},
    {"actBrush8",  // stamp
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPolygon(QPolygonF({{3, 20}, {12, 4}, {21, 20}}));
         p.setBrush(kPaper);
         p.drawRect(QRectF(2, 20, 20, 2));
     }},
    {"actBrush9",  // clone
     [](QPainter& p) {
         p.setBrush(kGround);
         p.drawPolygon(QPolygonF({{1, 20}, {6, 10}, {11, 20}}));
         p.drawPolygon(QPolygonF({{13, 20}, {18, 10}, {23, 20}}));
         Arrow(p, {5, 5}, {18, 5}, kAccent);
     }},
};

}  // namespace

QIcon ToolbarIcon(const QString& action) {
    for (const auto& [name, draw] : kToolbarPictures)
        if (action == QLatin1String(name)) return Paint(draw);
    return {};
}

QIcon ModeIcon(int index) {
    switch (index) {
        case 0:  // camera
            return Paint([](QPainter& p) {
                p.setBrush(QColor(90, 90, 100));
                p.drawRoundedRect(QRectF(2, 7, 15, 11), 2, 2);
                p.drawPolygon(QPolygonF({{17, 10}, {22, 7}, {22, 18}, {17, 15}}));
                p.setBrush(kPaper);
                p.drawEllipse(QPointF(9.5, 12.5), 3, 3);
            });
        case 1:  // terrain edit
            return Paint([](QPainter& p) {
                p.setBrush(kGround);
                p.drawPath(Hill(18, 9));
                p.setBrush(kAccent);
                p.drawEllipse(QPointF(12, 6), 2.5, 2.5);
            });
        case 2:  // track move
            return Paint([](QPainter& p) {
                Coaster(p);
                Arrow(p, {6, 5}, {14, 5}, kWater);
            });
        default:
            break;
    }
    return {};
}

// Index 0 gives the relative picture and every other value the absolute one, so this never returns
// a null icon.
QIcon MoveIcon(int index) {
    if (index == 0) {  // relative: levels toward the top
        return Paint([](QPainter& p) {
            p.setBrush(kGround);
            p.drawPolygon(QPolygonF({{2, 22}, {2, 16}, {8, 12}, {14, 8}, {22, 8}, {22, 22}}));
            Arrow(p, {5, 14}, {5, 6}, kAccent);
        });
    }
    return Paint([](QPainter& p) {  // absolute: lifts everything alike
        p.setBrush(kGround);
        p.drawRect(QRectF(2, 12, 20, 10));
        Arrow(p, {7, 11}, {7, 3}, kAccent);
        Arrow(p, {17, 11}, {17, 3}, kAccent);
    });
}

QIcon ToolIcon(int index) {
    return Paint([index](QPainter& p) {  // the brush's profile over the ground
        p.setBrush(kGround);
        if (index == 0) {
            p.drawPolygon(QPolygonF({{2, 22}, {2, 20}, {6, 20}, {6, 8}, {18, 8}, {18, 20}, {22, 20}, {22, 22}}));
        } else if (index == 1) {
            p.drawPolygon(QPolygonF({{2, 22}, {2, 20}, {12, 5}, {22, 20}, {22, 22}}));
        } else {
            // Starts at the left foot. Control points level with the ends make the bell leave the
            // ground and reach its top at (12, 5) without a corner.
            QPainterPath bell({2, 20});
            bell.cubicTo({8, 20}, {8, 5}, {12, 5});
            bell.cubicTo({16, 5}, {16, 20}, {22, 20});
            bell.lineTo(22, 22);
            bell.lineTo(2, 22);
            bell.closeSubpath();
            p.drawPath(bell);
        }
    });
}

// Indexes 0 to 5 give growing squares; 6 and above give the dashed square with a question mark for
// a custom size.
QIcon SizeIcon(int index) {
    if (index >= 6) {
        return Paint([](QPainter& p) {
            Square(p, 8, true);
            QFont f = p.font();
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            // Text takes its colour from the pen, and Square has just left a dashed one; this puts
            // back a plain ink pen.
            p.setPen(kInk);
            p.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, "?");
        });
    }
    // Index 0 gives a square of 3 pixels and index 5 gives 1.5 + 9 = 10.5, a square of 21, which
    // still fits the canvas.
    const double half = 1.5 + 1.8 * index;
    return Paint([half](QPainter& p) { Square(p, half, false); });
}

// The gradient covers the whole pixmap, so no transparent fill is needed first. Land, rail and
// name are then painted in that order, each over the one before.
QPixmap ProductLogo() {
    QPixmap pm(400, 180);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(220, 235, 250));
    p.fillRect(pm.rect(), sky);
    QPainterPath land;
    land.moveTo(0, 150);
    land.cubicTo(80, 100, 140, 170, 220, 130);
    land.cubicTo(300, 90, 340, 150, 400, 120);
    land.lineTo(400, 180);
    land.lineTo(0, 180);
    land.closeSubpath();
    p.fillPath(land, kGround);
    QPainterPath rail;
    rail.moveTo(20, 120);
    rail.cubicTo(80, 10, 140, 10, 180, 90);
    rail.cubicTo(220, 160, 300, 140, 380, 60);
    p.setPen(QPen(kAccent, 4));
    p.drawPath(rail);
    QFont f("Arial");
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 40, 70));
    p.drawText(QRectF(0, 8, 400, 44), Qt::AlignCenter, "ZyntraQuarrex");
    p.end();
    return pm;
}

}  // namespace zq
