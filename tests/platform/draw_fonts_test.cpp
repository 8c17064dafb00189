#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>

#include "platform/draw/fonts.h"
#include "platform/ui/form.h"
#include "support/face_names.h"
#include "support/japanese_locale.h"

using namespace platform;

TEST(DrawFonts, WindowsFacesMapToTheIpaFaces)
{
    struct Case {
        const char16_t* face;
        const char* family;
        bool vertical;
    } cases[] = {
        {u"ＭＳ ゴシック", "IPAGothic", false},
        {u"ＭＳ Ｐゴシック", "IPAPGothic", false},
        {u"ＭＳ 明朝", "IPAMincho", false},
        {u"ＭＳ Ｐ明朝", "IPAPMincho", false},
        {u"MS Gothic", "IPAGothic", false},
        {u"ms pgothic", "IPAPGothic", false},
        {u"MS Mincho", "IPAMincho", false},
        {u"MS PMincho", "IPAPMincho", false},
        {u"ＭＳ　ゴシック", "IPAGothic", false}, // ideographic space
        {u"@ＭＳ 明朝", "IPAMincho", true},
        {u"@MS PGothic", "IPAPGothic", true},
    };
    for (const Case& c : cases) {
        const QString face = QString::fromUtf16(c.face);
        const FaceInfo info = ResolveFace(face);
        EXPECT_EQ(info.family, QString::fromLatin1(c.family)) << face.toStdString();
        EXPECT_EQ(info.vertical, c.vertical) << face.toStdString();
        EXPECT_TRUE(info.installed) << face.toStdString();
        EXPECT_TRUE(IsFontInstalled(face));
    }
}

TEST(DrawFonts, UnknownFacesPassThroughAndAreNotInstalled)
{
    EXPECT_EQ(SubstituteFaceName(QStringLiteral("Nonexistent Face 123")), QStringLiteral("Nonexistent Face 123"));
    EXPECT_FALSE(IsFontInstalled(QStringLiteral("Nonexistent Face 123")));
    EXPECT_FALSE(IsFontInstalled(QString()));
    EXPECT_TRUE(IsFontInstalled(QStringLiteral("IPAGothic")));
}

TEST(DrawFonts, InstalledListOffersTheWindowsNames)
{
    QStringList faces = InstalledFontFaces();
    EXPECT_TRUE(faces.contains(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_TRUE(faces.contains(QStringLiteral("ＭＳ 明朝")));
    // The face itself, under the name this locale gives it.
    EXPECT_TRUE(facenames::listsFace(faces, QStringLiteral("IPAMincho")));
    EXPECT_EQ(faces.removeDuplicates(), 0);
}

// Under the Japanese locale fontconfig names the IPA faces "IPAゴシック",
// "IPA Pゴシック" and so on first; the Windows names still stand for them.
TEST(DrawFonts, UnderTheJapaneseLocaleTheWindowsNamesAreOfferedAndInstalled)
{
    if (japanese::ranInChild())
        return;
    const QStringList faces = InstalledFontFaces();
    for (const char16_t* windows : {u"ＭＳ ゴシック", u"ＭＳ Ｐゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐ明朝"}) {
        const QString face = QString::fromUtf16(windows);
        EXPECT_TRUE(faces.contains(face)) << face.toStdString();
        EXPECT_TRUE(IsFontInstalled(face)) << face.toStdString();
    }
    EXPECT_EQ(QFontInfo(FontFromPoints(QStringLiteral("ＭＳ 明朝"), 12, false, false, false, false)).family(),
              QStringLiteral("IPA明朝"));
    // The windows take the Japanese UI face as their font.
    platform::Form window;
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("IPA Pゴシック"));
}

TEST(DrawFonts, LogFontBecomesAPixelSizedQtFont)
{
    LogFont lf;
    lf.faceName = QStringLiteral("ＭＳ 明朝");
    lf.height = -30;
    lf.weight = FW_BOLD;
    lf.italic = true;
    QFont f = FontFromLogFont(lf);
    EXPECT_TRUE(facenames::isFace(QFontInfo(f).family(), QStringLiteral("IPAMincho")));
    EXPECT_EQ(f.pixelSize(), 30);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());

    // A positive height is the cell height, so the em is a little smaller.
    lf.height = 30;
    EXPECT_LE(FontFromLogFont(lf).pixelSize(), 30);
    EXPECT_GE(FontFromLogFont(lf).pixelSize(), 20);

    // Absurd sizes are clamped, not trusted.
    lf.height = INT32_MIN;
    EXPECT_LE(FontFromLogFont(lf).pixelSize(), 10000);
    lf.height = 0;
    EXPECT_GT(FontFromLogFont(lf).pixelSize(), 0);

    // Points at 96 dots per inch: 9 points are 12 pixels.
    EXPECT_EQ(FontFromPoints(QStringLiteral("ＭＳ Ｐゴシック"), 9, false, false, false, false).pixelSize(), 12);
}
