// The preview as the user sees it: the title fonts under a Japanese locale.
#include "preview_fixture.h"
#include "support/japanese_locale.h"

TEST_F(PreviewTest, UnderTheJapaneseLocaleTheTitleFontsStayTheWindowsFonts)
{
    if (japanese::ranInChild())
        return;
    PreviewVozurForm& f = open();
    QStringList shown;
    PreviewOptionForm& o = PreviewOptionForm::instance();
    QTimer::singleShot(0, &o, [&] {
        shown << o.Combo1->Text() << o.Combo3->Text() << o.Combo5->Text();
        EXPECT_USER_CLICK(&o.SSCommand1(0));
    });
    click(f, "kOption");
    const QString font = QStringLiteral("ＭＳ Ｐゴシック");
    EXPECT_EQ(shown, (QStringList{font, font, font}));
    EXPECT_EQ(f.Titles[0].FontName, font);
    EXPECT_EQ(f.Titles[3].FontName, font);
    EXPECT_EQ(f.Titles[7].FontName, font);
}
