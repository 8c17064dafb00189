// The perspective window's tool bars as the user sees them: the buttons that
// have a picture show it instead of their key, the others keep their text.
#include "pers_form_fixture.h"

#include <QToolButton>

#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"

namespace {

struct Shown {
    bool icon;
    QString text;
    Qt::ToolButtonStyle style;
};

Shown shown(platform::Toolbar* bar, const char* key)
{
    auto* b = qobject_cast<QToolButton*>(bar->Buttons(QString::fromLatin1(key)).widget());
    if (!b)
        return {false, QStringLiteral("<not a button>"), Qt::ToolButtonTextOnly};
    return {!b->icon().isNull(), b->text(), b->toolButtonStyle()};
}

} // namespace

TEST_F(PersFormTest, BarButtonsShowTheirPicturesInsteadOfKeysAndTheOthersKeepTheirText)
{
    buildModel();
    PersForm& f = open();

    const std::pair<platform::Toolbar*, std::vector<const char*>> pictured[] = {
        {f.Toolbar1, {"kYokoKaiten", "kTateKaiten", "kZoom", "kMapping", "kDEBUG", "kDepth", "kBMPWrite", "kVRML",
                      "kPrint", "kPovOut"}},
        {f.Toolbar9, {"heimen", "fit", "zoomin", "zoomout"}},
        {f.Toolbar7, {"mipmap", "aa", "nowire", "light", "night", "edge", "gaikan", "naikan", "choukan"}},
        {f.Toolbar8, {"kage", "chihyou", "mune"}},
        {f.Toolbar4, {"kDelete", "kUp", "kDown", "kCamera"}},
        {f.Toolbar3, {"Heimen", "FitDisp", "ZoomIn", "ZoomOut"}},
    };
    for (const auto& [bar, keys] : pictured)
        for (const char* k : keys) {
            SCOPED_TRACE(k);
            const Shown s = shown(bar, k);
            EXPECT_TRUE(s.icon);
            EXPECT_TRUE(s.text.isEmpty()) << s.text.toStdString();
            EXPECT_EQ(s.style, Qt::ToolButtonIconOnly);
        }
    // The ribbons that only hold state are hidden: none covers the bars.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(f.SSRibbon3[i]->isVisible()) << i;
    // Tooltips stay as the window sets them.
    EXPECT_EQ(f.Toolbar1->Buttons(QStringLiteral("kVRML")).ToolTipText(), QStringLiteral("3次元ファイルで保存"));
    EXPECT_EQ(f.Toolbar7->Buttons(QStringLiteral("choukan")).ToolTipText(), QStringLiteral("鳥瞰"));

    // No picture: the side panel toggle and the storey buttons.
    const std::pair<platform::Toolbar*, std::vector<const char*>> plain[] = {
        {f.Toolbar1, {"kNaikan"}},
        {f.Toolbar9, {"1F", "2F", "3F"}},
        {f.Toolbar10, {"1F", "2F", "3F"}},
    };
    for (const auto& [bar, keys] : plain)
        for (const char* k : keys) {
            SCOPED_TRACE(k);
            const Shown s = shown(bar, k);
            EXPECT_FALSE(s.icon);
            EXPECT_TRUE(bar->Buttons(QString::fromLatin1(k)).ImageKey().isEmpty());
            EXPECT_EQ(s.style, Qt::ToolButtonTextOnly);
        }
    EXPECT_EQ(shown(f.Toolbar9, "2F").text, QStringLiteral("2F"));

    // A picture button still works by its key.
    clickKey(f.Toolbar1, "kTateKaiten");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Toolbar1->Buttons(QStringLiteral("kTateKaiten")).Value(), platform::tbrPressed);
    EXPECT_EQ(f.Toolbar1->Buttons(QStringLiteral("kYokoKaiten")).Value(), platform::tbrUnpressed);

    // Opened a second time, the window shows the same pictures.
    PersForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PersForm& g = open();
    EXPECT_TRUE(shown(g.Toolbar1, "kYokoKaiten").text.isEmpty());
    EXPECT_TRUE(shown(g.Toolbar1, "kYokoKaiten").icon);
}
