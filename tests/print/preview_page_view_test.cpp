// The preview as the user sees and prints it: the storey title clear of the
// dimension chains, and the title fonts under a Japanese locale.
#include "preview_fixture.h"
#include "support/japanese_locale.h"
#include "support/outside_tool.h"

namespace {

// The page of the last print, as grey pixels at `dpi`.
QImage printedPage(const QString& pdf, const QString& png, int dpi)
{
    if (!outsidetool::runTool(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png}))
        return {};
    return QImage(png + QStringLiteral(".png"));
}

// The box of the pixels that differ between two pictures of one size.
QRect difference(const QImage& a, const QImage& b)
{
    QRect box;
    if (a.size() != b.size())
        return box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(PreviewTest, APrintedStoreyTitleStandsBelowTheDimensionChains)
{
    PreviewVozurForm& f = open();
    click(f, "k1F");
    ASSERT_TRUE(gDispSunpou && gDispKai) << "dimension chains and storey titles are shown by default";
    const QString pdf = data.filePath(QStringLiteral("out.pdf"));
    auto print = [&](const char* name) {
        click(f, "kInsatu");
        return printedPage(pdf, data.filePath(QString::fromLatin1(name)), 100);
    };
    const QImage both = print("both");
    // The same page without the title, and then without the chains too: what
    // changes is the title, and then the chains.
    gDispKai = 0;
    const QImage chains = print("chains");
    gDispSunpou = 0;
    const QImage plan = print("plan");
    ASSERT_FALSE(both.isNull() || chains.isNull() || plan.isNull());
    const QRect title = difference(both, chains);
    const QRect dims = difference(chains, plan);
    ASSERT_FALSE(title.isEmpty()) << "no title printed";
    ASSERT_FALSE(dims.isEmpty()) << "no dimension chains printed";
    EXPECT_GT(title.top(), dims.bottom()) << "title rows " << title.top() << "-" << title.bottom()
                                          << ", chains down to row " << dims.bottom();
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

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
