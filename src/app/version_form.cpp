/*
 * Shows a version window whose visible content is one painted image. The constructor sets up the
 * window and its controls, then OnFormLoad fills the text controls, reads them back and has
 * MakePicture render them into picture_. From then on paintEvent copies that image to the window.
 * A click on the covering label, Escape or Enter hides the form without destroying it.
 */
#include "app/version_form.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include "app/app_globals.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {
// Window and picture both take their size from these two values, so the image fills the form
// exactly. A twip is 1/1440 inch; at 96 dpi this makes 448 by 335 pixels.
constexpr int kWidthTwips = 6720;
constexpr int kHeightTwips = 5025;

QFont uiFont(double points, bool bold = false)
{
    // Works on a copy, so the application font itself keeps its size and weight.
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A small gabled house in elevation standing on a plan grid.
void drawHouse(QPainter& p, const QRectF& panel)
{
    // The rounded clip keeps the grid lines inside the panel's corners. save and restore confine
    // it to the grid, so the house below is drawn unclipped.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(panel, 8, 8);
    p.setClipPath(clip);
    p.setPen(QPen(QColor(0xD3, 0xDF, 0xEB), 1));
    for (double x = panel.left() + 13; x < panel.right(); x += 13)
        p.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    for (double y = panel.top() + 13; y < panel.bottom(); y += 13)
        p.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
    p.restore();

    const double ground = panel.bottom() - 14;
    const QColor line(0x33, 0x42, 0x52);
    p.setPen(QPen(line, 2));
    p.drawLine(QPointF(panel.left() + 10, ground), QPointF(panel.left() + 170, ground));
    // Chimney behind the roof.
    p.setBrush(QColor(0x8C, 0x3B, 0x30));
    // Must be drawn before the roof, which hides its lower end. With the panel at (16, 16) the
    // chimney spans y 38 to 68, while the roof edge crosses it between about y 53 and 63.
    p.drawRect(QRectF(panel.left() + 118, panel.top() + 22, 14, 30));
    // Walls.
    p.setBrush(QColor(0xFB, 0xF7, 0xEF));
    p.drawRect(QRectF(panel.left() + 30, ground - 58, 120, 58));
    // Roof.
    QPainterPath roof;
    // The eaves lie 2 pixels below the top of the walls and 12 pixels outside them on both sides,
    // so no gap shows between wall and roof.
    roof.moveTo(panel.left() + 18, ground - 56);
    roof.lineTo(panel.left() + 90, panel.top() + 16);
    roof.lineTo(panel.left() + 162, ground - 56);
    roof.closeSubpath();
    p.setBrush(QColor(0xB5, 0x48, 0x3A));
    p.drawPath(roof);
    // Door and two windows with their bars.
    p.setBrush(QColor(0x8A, 0x6A, 0x4A));
    p.drawRect(QRectF(panel.left() + 80, ground - 36, 20, 36));
    p.setBrush(QColor(0xBF, 0xD9, 0xEE));
    // Each window keeps 12 pixels to its outer wall edge, which places the pair evenly around the
    // door.
    for (double x : {panel.left() + 42, panel.left() + 114}) {
        const QRectF w(x, ground - 46, 24, 20);
        p.drawRect(w);
        p.drawLine(QPointF(w.center().x(), w.top()), QPointF(w.center().x(), w.bottom()));
        p.drawLine(QPointF(w.left(), w.center().y()), QPointF(w.right(), w.center().y()));
    }
}
} // namespace

VersionForm::VersionForm()
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    resize(platform::twipsToPixels(kWidthTwips), platform::twipsToPixels(kHeightTwips));
    setBorderStyle(platform::vbFixedDialog);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setKeyPreview(true);
    // The text controls lie below the window's visible height; the picture
    // shows what they hold.
    Text1 = new platform::TextBox(this, true);
    Text1->setGeometry(30, platform::twipsToPixels(5790), 388, 72);
    Text1->setLocked(true);
    Label1 = new platform::Label(this);
    Label1->setGeometry(150, platform::twipsToPixels(6990), 200, 16);
    Label3 = new platform::Label(this, QStringLiteral("平面図ﾊﾞｰｼﾞｮﾝ："));
    Label3->setGeometry(30, platform::twipsToPixels(7260), 120, 16);
    // A transparent label over the whole window: any click closes it.
    Label4 = new platform::Label(this);
    Label4->setBorderStyle(1);
    // Reaches down to 5715 twips (-45 + 5760): past the window height of 5025, yet short of Text1
    // at 5790. The negative origin puts the label's border outside the visible area.
    Label4->setGeometry(platform::twipsToPixels(-15), platform::twipsToPixels(-45), platform::twipsToPixels(7140),
                        platform::twipsToPixels(5760));
    // Has to be on top of its siblings, or a control above it would take the click.
    Label4->raise();
    Label4->Click = [this] { hide(); };
}

QString VersionForm::VersionText(int major, int minor, int revision)
{
    // Plain numbers without padding: 1, 2 and 3 give "1.2.3".
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.')
           + QString::number(revision);
}

// Uses only its arguments and constants, not the form's state. Positions are pixels measured from
// the image edges, so a changed window size moves the right and bottom limits along.
QImage VersionForm::MakePicture(const QString& version, const QString& notice)
{
    const int w = platform::twipsToPixels(kWidthTwips);
    const int h = platform::twipsToPixels(kHeightTwips);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Header panel: the house on its grid, the program's name beside it.
    const QRectF panel(16, 16, w - 32, 140);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xF3, 0xF8));
    p.drawRoundedRect(panel, 8, 8);
    drawHouse(p, panel);
    const QColor ink(0x23, 0x31, 0x42);
    const QColor soft(0x4A, 0x5A, 0x6A);
    p.setPen(ink);
    p.setFont(uiFont(24, true));
    p.drawText(QRectF(200, 36, w - 216, 52), Qt::AlignLeft | Qt::AlignVCenter, kProgramTitle);
    p.setPen(soft);
    p.setFont(uiFont(14));
    p.drawText(QRectF(202, 92, w - 218, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("平面図"));

    // Version, a rule, the notice.
    p.setPen(ink);
    p.setFont(uiFont(11));
    p.drawText(QRectF(24, 166, w - 48, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("平面図ﾊﾞｰｼﾞｮﾝ：") + version);
    p.setPen(QPen(QColor(0xB5, 0x48, 0x3A), 2));
    p.drawLine(QPointF(24, 198), QPointF(w - 24, 198));
    p.setPen(soft);
    p.setFont(uiFont(10));
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    // Japanese text has few or no blanks to break at, so a line may also be broken inside a run of
    // characters.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The box ends at h - 26, which leaves room above the closing line at h - 12.
    p.drawText(QRectF(24, 214, w - 48, h - 240), notice, wrap);
    // A ground line closing the picture.
    p.setPen(QPen(QColor(0xD3, 0xDF, 0xEB), 6));
    p.drawLine(QPointF(16, h - 12), QPointF(w - 16, h - 12));
    return img;
}

void VersionForm::OnFormLoad()
{
    Label1->setCaption(VersionText(kVersionMajor, kVersionMinor, kVersionRevision));
    Text1->setText(QStringLiteral(
        "このソフトウェアは著作権法および国際条約により保護されています。"
        "このソフトウェアの全部または一部を無断で複製したり、第三者に譲渡・貸与することは禁じられています。"));
    // Must follow the two assignments above, since the picture takes its words from the controls.
    // A later change of either text does not show until the picture is made again.
    picture_ = MakePicture(Label1->Caption(), Text1->Text());
    centerOnScreen();
}

// Escape and Enter close the window like a click, wherever the focus is.
void VersionForm::OnFormKeyDown(int& keyCode, int shift)
{
    // Only the bare keys count; with a modifier held the key passes on unchanged. Setting keyCode
    // to 0 marks it as used up.
    if (shift == 0 && (keyCode == platform::vbKeyEscape || keyCode == platform::vbKeyReturn)) {
        keyCode = 0;
        hide();
    }
}

void VersionForm::OnFormKeyPress(int& keyAscii)
{
    // The character that follows the key press handled above: 13 is Enter, 27 is Escape. It is
    // dropped so that no control receives it.
    if (keyAscii == 13 || keyAscii == 27)
        keyAscii = 0;
}

void VersionForm::paintEvent(QPaintEvent* e)
{
    Form::paintEvent(e);
    // Before OnFormLoad has run there is no picture, and only the white background appears.
    if (!picture_.isNull()) {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
    }
}
