// The fixture command opens the fixture palette; ending it for another
// command unloads the palette and gives back its use of the shown fixture.
#include "canvas_input_fixture.h"

#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"

namespace {
// Each test gets a catalogue of one definition, code 230, held by one folder. SetUp clears the
// global tables before filling them, so the allocated index is 0, the one the test reads back as
// gBihinDef[0].
class BihinCommandTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        BihinSelectForm::ResetState();
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        const int16_t i = BihinModule::AllocBihinDef();
        BihinDef def(230, QStringLiteral("ソファ"), QString(), 0, 700, 0, 0);
        def.X2 = 1800;
        def.Y2 = 800;
        gBihinDef[i] = def;
        gBihinFolder.Count = 1;
        gBihinFolder.Rec.redim(1);
        gBihinFolder.Rec[0].IconKey = QStringLiteral("kReceptionSet");
        gBihinFolder.Rec[0].Name = QStringLiteral("応接セット");
        gBihinFolder.Rec[0].ItemCount = 1;
        // redim(0) still leaves slot 0 usable, and the folder's only item goes there.
        gBihinFolder.Rec[0].Items.redim(0);
        gBihinFolder.Rec[0].Items[0] = i;
    }
    void TearDown() override
    {
        BihinSelectForm::unload();
        // Outside an event loop a deferred delete has to be delivered by hand. It runs before the
        // tables are erased, so the palette is gone before its catalogue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BihinSelectForm::ResetState();
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        CanvasInputTest::TearDown();
    }
};
} // namespace

TEST_F(BihinCommandTest, FixtureCommandShowsThePaletteAndTheNextCommandUnloadsIt)
{
    form->cmdInputBihin(0);
    BihinSelectForm* palette = BihinSelectForm::existing();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(form->curCmd, 17);
    EXPECT_EQ(form->curBihin, 230);
    EXPECT_EQ(gBihinDef[0].UseCount, 1);
    // Starting the command again keeps the one palette and its one use.
    form->cmdInputBihin(0);
    EXPECT_EQ(BihinSelectForm::existing(), palette);
    EXPECT_EQ(gBihinDef[0].UseCount, 1);
    form->CancelCommand(0);
    // Without this flush, existing() could still return the palette, because cancelling may only
    // have queued its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(BihinSelectForm::existing(), nullptr);
    EXPECT_EQ(gBihinDef[0].UseCount, 0);
}
