// Draws the two body pictures of the measurement frame: a woman and a man standing, front view,
// 161 x 267 pixels, 24-bit. The site marks of the frame are in this pixel space.
// Build by hand: g++ -std=c++17 -fPIC draw_bodies.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_bodies
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <vector>

namespace {

// Fill, outline and hair colours shared by both figures.
const QColor Skin(241, 204, 176);
const QColor Outline(128, 84, 60);
const QColor Hair(92, 60, 34);

// The left half (as seen) of a shape symmetric about x = 81, mirrored into a closed polygon.
QPolygonF mirrored(const std::vector<QPointF>& half) {
    QPolygonF p;
    for (const QPointF& pt : half)
        p << pt;
    // Reverse order makes the mirrored points carry on the outline from the center line back up
    // the other side. x maps to 162 - x, so (74, 50) pairs with (88, 50).
    for (auto it = half.rbegin(); it != half.rend(); ++it)
        p << QPointF(162 - it->x(), it->y());
    return p;
}

// The same reflection in the same point order, for a whole shape such as a leg drawn on one side.
QPolygonF mirror(const QPolygonF& p) {
    QPolygonF m;
    for (const QPointF& pt : p)
        m << QPointF(162 - pt.x(), pt.y());
    return m;
}

QPainterPath limb(const std::vector<QPointF>& points, double width) {
    // front() needs at least one point. The polyline is stroked into a filled outline with round
    // ends, so it can be united with other areas.
    QPainterPath line(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line);
}

QPainterPath polygonPath(const QPolygonF& p) {
    QPainterPath path;
    path.addPolygon(p);
    path.closeSubpath();
    return path;
}

// Measurements of the left half as seen; the other half of each part comes from mirroring about x
// = 81.
struct Figure {
    QRectF head;
    QRectF neck;
    std::vector<QPointF> torsoHalf;
    QPolygonF rightLeg; // as seen on the left
    std::vector<QPointF> upperArm, forearm;
    double upperArmWidth, forearmWidth;
    QRectF hand, foot;
    QPointF navel;
};

QPainterPath silhouette(const Figure& f) {
    QPainterPath body;
    // Winding fill makes the overlapping head and neck count as one filled area.
    body.setFillRule(Qt::WindingFill);
    body.addEllipse(f.head);
    body.addRect(f.neck);
    body = body.united(polygonPath(mirrored(f.torsoHalf)));
    body = body.united(polygonPath(f.rightLeg)).united(polygonPath(mirror(f.rightLeg)));
    QPainterPath arms = limb(f.upperArm, f.upperArmWidth).united(limb(f.forearm, f.forearmWidth));
    QPainterPath hands, feet;
    hands.addEllipse(f.hand);
    feet.addEllipse(f.foot);
    arms = arms.united(hands);
    // Maps x to 162 - x, the same reflection as mirror, applied to the arms and feet as paths.
    QTransform flip(-1, 0, 0, 1, 162, 0);
    body = body.united(arms).united(flip.map(arms));
    body = body.united(feet).united(flip.map(feet));
    // simplified merges the overlapping parts into one outline, so drawPath strokes only the outer
    // edge.
    return body.simplified();
}

void drawFace(QPainter& p, double cx, double eyeY, double mouthY) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(QPointF(cx - 4.5, eyeY), 1.4, 1.4);
    p.drawEllipse(QPointF(cx + 4.5, eyeY), 1.4, 1.4);
    p.setPen(QPen(QColor(170, 80, 70), 1.2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The arc from 200 to 340 degrees is the lower part of
    // the box, drawn as a smile.
    p.drawArc(QRectF(cx - 4, mouthY - 3, 8, 5), 200 * 16, 140 * 16);
    p.setPen(QPen(Outline, 0.8));
    p.drawLine(QPointF(cx, eyeY + 2), QPointF(cx - 1, eyeY + 6));
}

QImage draw(const Figure& f, bool woman) {
    QImage image(161, 267, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath body = silhouette(f);

    // Hair is filled before the skin, so the body covers it and only the part beyond the head and
    // shoulders stays visible.
    if (woman) { // long hair behind the shoulders
        QPainterPath hair;
        hair.addRoundedRect(QRectF(f.head.left() - 3, f.head.top() - 2, f.head.width() + 6, 44), 12, 12);
        p.fillPath(hair, Hair);
    }
    p.fillPath(body, Skin);
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    // Clothes, clipped to the body.
    p.save();
    p.setClipPath(body);
    p.setPen(QPen(Outline, 0.8));
    if (woman) {
        p.setBrush(QColor(64, 112, 190));
        QPainterPath suit;
        suit.moveTo(60, 72);
        suit.cubicTo(70, 70, 76, 90, 81, 90);
        suit.cubicTo(86, 90, 92, 70, 102, 72);
        suit.lineTo(110, 76);
        suit.lineTo(110, 136);
        suit.lineTo(96, 136);
        suit.lineTo(81, 146);
        suit.lineTo(66, 136);
        suit.lineTo(52, 136);
        suit.lineTo(52, 76);
        suit.closeSubpath();
        p.drawPath(suit);
    } else {
        p.setBrush(QColor(56, 92, 158));
        QPainterPath shorts;
        shorts.moveTo(50, 114);
        shorts.lineTo(112, 114);
        shorts.lineTo(112, 163);
        shorts.lineTo(84, 163);
        shorts.lineTo(81, 140);
        shorts.lineTo(78, 163);
        shorts.lineTo(50, 163);
        shorts.closeSubpath();
        p.drawPath(shorts);
    }
    p.restore();

    // Navel, and the hair on top of the head.
    p.setPen(QPen(Outline, 1));
    p.drawPoint(f.navel);
    p.setPen(Qt::NoPen);
    p.setBrush(Hair);
    if (woman)
        p.drawChord(f.head.adjusted(-2, -2, 2, 4), 10 * 16, 160 * 16);
    else
        p.drawChord(f.head.adjusted(-1, -1, 1, 8), 15 * 16, 150 * 16);
    const double cx = f.head.center().x();
    // Eyes sit at half the head height and the mouth at 78%. For the man, top 4 and height 34 give
    // eyes at y = 21 and the mouth at about y = 30.5.
    drawFace(p, cx, f.head.top() + f.head.height() * 0.5, f.head.top() + f.head.height() * 0.78);
    // The result is 24-bit, as the pictures are stated to be.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Figure man;
    man.head = QRectF(69, 4, 24, 34);
    man.neck = QRectF(73.5, 34, 15, 20);
    man.torsoHalf = {{74, 50},  {56, 55},  {52, 60},  {57, 70},  {58, 80}, {63, 97},
                     {60, 106}, {57, 113}, {56, 124}, {58, 132}, {81, 136}};
    // Outline from the hip outward and down the outside to the ankle, then back up the inside to
    // the center line.
    man.rightLeg = QPolygonF({{57, 124},
                              {53, 148},
                              {56, 176},
                              {53, 202},
                              {58, 236},
                              {67, 236},
                              {72, 202},
                              {76, 176},
                              {80, 148},
                              {81, 132}});
    man.upperArm = {{57, 60}, {43, 80}, {38, 88}};
    man.forearm = {{38, 88}, {30, 97}, {19, 114}};
    man.upperArmWidth = 12;
    man.forearmWidth = 9;
    man.hand = QRectF(10, 112, 10, 20);
    man.foot = QRectF(49, 234, 20, 16);
    man.navel = QPointF(81, 108);

    Figure woman;
    woman.head = QRectF(70, 15, 22, 32);
    woman.neck = QRectF(74.5, 44, 13, 22);
    woman.torsoHalf = {{75, 60},  {61, 64},  {57, 70},  {58, 80},  {60, 88}, {67, 103},
                       {63, 110}, {57, 118}, {56, 126}, {60, 138}, {81, 142}};
    woman.rightLeg = QPolygonF({{57, 126},
                                {53, 156},
                                {59, 178},
                                {60, 202},
                                {64, 240},
                                {73, 240},
                                {79, 202},
                                {80, 178},
                                {80, 156},
                                {81, 140}});
    woman.upperArm = {{60, 67}, {48, 86}, {41, 96}};
    woman.forearm = {{41, 96}, {30, 106}, {19, 116}};
    woman.upperArmWidth = 10;
    woman.forearmWidth = 8;
    woman.hand = QRectF(10, 114, 9, 18);
    woman.foot = QRectF(57, 239, 18, 16);
    woman.navel = QPointF(81, 110);

    // The first argument is the output folder, and the current folder is used without one.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The man is saved first, and if that fails the woman is not drawn. The exit code is 0 only
    // when both files were written.
    return draw(man, false).save(folder + "/man.bmp", "BMP") &&
                   draw(woman, true).save(folder + "/woman.bmp", "BMP")
               ? 0
               : 1;
}
