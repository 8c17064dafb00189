/*
 * Turns camera, picture and lighting settings into the XML text a POV-Ray converter reads. The
 * geometry helpers work first: one places the chosen image inside a 4:3 picture, the other derives
 * a look-at point and an eye offset. Their results reach the text builder through the caller,
 * which fills a scene record with them. The functions keep no state between calls.
 */
#include "views/povray_scene.h"

#include <cmath>

#include "platform/vb/numeric.h"

namespace {

// Saturates at the int32 limits. The negated range test also catches NaN, which fails both
// comparisons and comes back as INT32_MAX.
int32_t roundL(double v)
{
    const double r = std::nearbyint(v);   // halves to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return r < 0 ? INT32_MIN : INT32_MAX;
    return int32_t(r);
}

// Gives 0.5 as " .5 ", -0.5 as "-.5 " and 12 as " 12 ". The minus is taken off first so that the
// test for "0." sees the digits alone; a plain "0" has no point and keeps its zero.
QString printForm(QString digits)
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

// Qt's HTML escaping leaves the apostrophe alone, yet many attributes here are quoted with it. It
// is replaced last, so the ampersand of "&apos;" is not escaped again.
QString escaped(const QString& value) { return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")); }

QString vector(const std::array<int32_t, 3>& v)
{
    return QStringLiteral("<VECTOR X='") + PovRayNumber(v[0]) + QStringLiteral("' Y='") + PovRayNumber(v[1])
           + QStringLiteral("' Z='") + PovRayNumber(v[2]) + QStringLiteral("'/>");
}

QString vector(const std::array<float, 3>& v)
{
    return QStringLiteral("<VECTOR X='") + PovRayNumber(v[0]) + QStringLiteral("' Y='") + PovRayNumber(v[1])
           + QStringLiteral("' Z='") + PovRayNumber(v[2]) + QStringLiteral("'/>");
}

QString colour(const std::array<float, 3>& c)
{
    return QStringLiteral("<COLOR R='") + PovRayNumber(c[0]) + QStringLiteral("' G='") + PovRayNumber(c[1])
           + QStringLiteral("' B='") + PovRayNumber(c[2]) + QStringLiteral("' A='1' />");
}

} // namespace

// Negative zero compares equal to 0 and is replaced by plain zero, so no "-0" reaches the file.
QString PovRayNumber(double v) { return printForm(vb::CStr(v == 0 ? 0.0 : v)); }
QString PovRayNumber(float v) { return printForm(vb::CStr(v == 0 ? 0.0f : v)); }
QString PovRayNumber(int32_t v) { return printForm(QString::number(v)); }

// Example: an 800 x 600 view centred at (300, 300) with a 400 x 300 image has scale 0.5, so x runs
// from -150 to 250 and y from -150 to 150.
PovRayFrame PovRayPictureFrame(int16_t vw, int16_t vh, int16_t cx, int16_t cy, float w, float h)
{
    PovRayFrame f;
    // A view without size places the image on the centre.
    const float sx = vw != 0 ? w / float(vw) : 0.0f;
    const float sy = vh != 0 ? h / float(vh) : 0.0f;
    f.x1 = roundL(double(sx * float(vw / 2 - cx)) - double(roundL(w) / 2));
    f.y1 = roundL(double(sy * float(vh / 2 - cy)) - double(roundL(h) / 2));
    f.x2 = roundL(double(w) + f.x1);
    f.y2 = roundL(double(h) + f.y1);
    // The centre of projection must stay in the middle of the rendered picture, so each side is
    // twice the farther edge: 500 x 300 in the example.
    f.W = float(2.0 * std::max(std::abs(double(f.x1)), std::abs(double(f.x2))));
    f.H = float(2.0 * std::max(std::abs(double(f.y1)), std::abs(double(f.y2))));
    // The shorter side grows to reach 4:3, so the image still fits: 500 x 300 becomes 500 x 375.
    if (f.W * 3 / 4 > f.H)
        f.H = f.W * 3 / 4;
    else
        f.W = f.H * 4 / 3;
    // Moves the origin from the centre to the picture's corner; the example gives columns 100 to
    // 500 and rows 37 to 337, since 375 / 2 drops the half.
    f.c1 = roundL(f.W) / 2 + f.x1;
    f.c2 = roundL(f.W) / 2 + f.x2;
    f.r1 = roundL(f.H) / 2 + f.y1;
    f.r2 = roundL(f.H) / 2 + f.y2;
    return f;
}

void PovRayCamera(double yaw, double pitch, const std::array<int32_t, 3>& cam, int32_t dist, bool interior,
                  int16_t scale, std::array<int32_t, 3>& eye, std::array<int32_t, 3>& lookAt)
{
    // Unit vector pointing backwards from the camera: positive distances lie behind it, negative
    // ones ahead. With yaw and pitch 0 it is (0, 0, 1).
    const double row2[3] = {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    auto along = [&](double z, std::array<int32_t, 3>& out) {
        for (int k = 0; k < 3; ++k)
            out[std::size_t(k)] = roundL(z * row2[k] + cam[std::size_t(k)]);
    };
    std::array<int32_t, 3> e{};
    along(double(dist), e);
    // An exterior view looks at cam itself. Inside, the target moves ahead, so that even with dist
    // 0 the eye and target differ when scale is not 0.
    along(interior ? -double(scale) : 0.0, lookAt);
    // The eye is returned relative to lookAt, as the scene's eyeOffset expects, so lookAt has to
    // be computed before this loop.
    for (int k = 0; k < 3; ++k)
        eye[std::size_t(k)] = int32_t(int64_t(e[std::size_t(k)]) - lookAt[std::size_t(k)]);
}

// Elements are opened and closed by hand across these appends, so their order is the nesting. The
// header declares Shift_JIS but the result is a Unicode QString; whoever writes it must encode it
// accordingly.
QString PovRaySceneText(const PovRayScene& s)
{
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>") + crlf;
    t += QStringLiteral("<MODULE TDD=\"") + escaped(s.tddPath) + QStringLiteral("\" SCENE=\"") + escaped(s.scnPath)
         + QStringLiteral("\">");
    t += QStringLiteral("<SAVE/><INIT><SCENE><EYE>") + vector(s.eyeOffset) + QStringLiteral("</EYE>");
    t += QStringLiteral("<LOOKAT>") + vector(s.lookAt) + QStringLiteral("</LOOKAT>");
    t += QStringLiteral("<ANGLE VALUE='") + PovRayNumber(s.angle) + QStringLiteral("' />") + crlf;

    t += QStringLiteral("<TEXTUREPATH VALUE='") + escaped(s.programFolder + QLatin1Char('/')) + QStringLiteral("' /> ");
    t += QStringLiteral("<POVRAYPATH VALUE='") + escaped(s.povrayPath) + QStringLiteral("' /> ");
    t += QStringLiteral("<IMAGESIZE WIDTH='") + PovRayNumber(s.width) + QStringLiteral("' HEIGHT='")
         + PovRayNumber(s.height) + QStringLiteral("' />");
    t += QStringLiteral("<RENDERMODE TYPE='") + PovRayNumber(int32_t(s.rendMode)) + QStringLiteral("' ANTIALIAS='")
         + PovRayNumber(0.1f) + QStringLiteral("' QUALITY='") + PovRayNumber(int32_t(s.quality))
         + QStringLiteral("' FORMAT='") + PovRayNumber(int32_t(s.fullPicture ? 1 : 0)) + QStringLiteral("' />");
    t += QStringLiteral("<BACKGROUND TYPE='") + PovRayNumber(int32_t(2)) + QStringLiteral("' >");
    t += QStringLiteral("<COLOR1>") + colour(s.back1) + QStringLiteral("</COLOR1>");
    t += QStringLiteral("<COLOR2>") + colour(s.back2) + QStringLiteral("</COLOR2></BACKGROUND>");
    t += QStringLiteral("<GROUND TYPE='") + PovRayNumber(int32_t(s.groundOn ? 1 : 0)) + QStringLiteral("' FILENAME='")
         + escaped(s.groundFile) + QStringLiteral("' USIZE='") + PovRayNumber(s.groundU) + QStringLiteral("' VSIZE='")
         + PovRayNumber(s.groundV) + QStringLiteral("' />") + crlf;

    t += QStringLiteral("<LIGHTINFO POWER='") + PovRayNumber(s.lampPower) + QStringLiteral("' AMBIENT='")
         + PovRayNumber(s.ambient) + QStringLiteral("'>");
    t += QStringLiteral("<SUN><LIGHT><POSITION>") + vector(s.sunPosition) + QStringLiteral("</POSITION>");
    t += QStringLiteral("<LOOKAT><VECTOR X='0' Y='0' Z='0'/></LOOKAT>");
    t += QStringLiteral("<MATERIAL><MATERIAL>");
    t += QStringLiteral("<FINISH USIZE='1' VSIZE='1' REFRECTION1='0' REFRECTION2='1' AMBIENT='0.1' DIFFUSE='0.3' "
                        "BRILLIANCE='1' CRAND='0' PHONG='0' PHONGSIZE='40' SPECULAR='0' ROUGHNESS='0.05' METALLIC='1' />");
    t += QStringLiteral("<NORMAL BUMPSIZE='0' /><INTERIOR IOR='1' />");
    t += QStringLiteral("<TRANS USECOLORKEY='0'><COLOR R='0' G='0' B='0' A='1' /></TRANS>");
    t += QStringLiteral("<TRANSPARENCY><COLOR R='0' G='0' B='0' A='1' /></TRANSPARENCY>");
    t += QStringLiteral("<COLOR>") + colour(s.sunColor) + QStringLiteral("</COLOR>");
    t += QStringLiteral("<LIGHT><MATERIALLIGHT><SPOTLIGHT RADIUS='3.1' FALLOFF='4.5' TIGHTNESS='1' />"
                        "<AREALIGHT SIZE1='5' SIZE2='5' ADAPTIVE='2' JITTER='-1' CIRCULAR='-1' ORIENT='-1' />");
    // Switches in this element use -1 for on, unlike the 1 written for GROUND and FORMAT.
    t += QStringLiteral("<GENERAL TYPE='3' PARALLEL='-1' LOOKSLIKE='0' SHADOWLESS='0' AREALIGHT='")
         + PovRayNumber(int32_t(s.softShadow ? -1 : 0)) + QStringLiteral("' FADEDISTANCE='0' FADEPOWER='0' INTENSITY='")
         + PovRayNumber(s.sunPower) + QStringLiteral("' />");
    t += QStringLiteral("</MATERIALLIGHT></LIGHT></MATERIAL></MATERIAL></LIGHT></SUN></LIGHTINFO>");
    t += QStringLiteral("</SCENE> </INIT> </MODULE> ");
    return t;
}
