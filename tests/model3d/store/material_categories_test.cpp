// Material categories: the 30 names of the exterior texture slots and the
// "@category:file" resolution.
#include "store_fixture.h"

// Checks how category names map to numbered texture slots and how a name is turned into a picture
// name. RegisterMaterialCategory fills two parallel arrays under one count, and
// ResolveCategoryTexture goes from the name to its slot and from there to gTextureTable, with a
// default to fall back on. All of this is global state, so the fixture saves the texture table and
// rebuilds the category list around each test.
class MaterialCategories : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        savedTable = gTextureTable;
        TDModule::InitMaterialCategories();
    }
    void TearDown() override
    {
        gTextureTable = savedTable;
        // Some tests append names beyond the thirty or empty the arrays, so the list is rebuilt
        // here too, before the base fixture ends.
        TDModule::InitMaterialCategories();
        StoreTest::TearDown();
    }
    vb::Array<QString> savedTable;
};

TEST_F(MaterialCategories, TheThirtySlotsAreRegisteredInOrderInTablesGrownByTen)
{
    EXPECT_EQ(gMaterialCategoryCount, 30);
    EXPECT_EQ(gMaterialCategory.ubound(), 30);
    EXPECT_EQ(gMaterialCategoryRec.ubound(), 30);
    const std::pair<int, const char*> some[] = {{0, "屋根"}, {3, "外壁１"}, {10, "外壁２"}, {19, "Ｓ雨戸"}, {29, "建具ガラス"}};
    for (const auto& [slot, name] : some) {
        EXPECT_EQ(gMaterialCategory[slot], QString::fromUtf8(name));
    }
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(gMaterialCategoryRec[i].Kind, 1) << i;
        EXPECT_EQ(gMaterialCategoryRec[i].Slot, i) << i;
    }

    // The growth as the reset goes through it: 10, 20 at the 11th name, 30
    // at the 21st.
    gMaterialCategory.redim(0);
    gMaterialCategoryRec.redim(0);
    // The count must drop together with both arrays, or the first name would be stored at index 30
    // instead of 0.
    gMaterialCategoryCount = 0;
    for (int16_t i = 0; i < 21; ++i) {
        int16_t kind = 1, slot = i;
        TDModule::RegisterMaterialCategory(QStringLiteral("c%1").arg(i), kind, slot);
        // Growth comes when the count reaches the bound: the 11th name goes to index 10, which a
        // bound of 10 still has, yet the bound is already 20 afterwards.
        if (i == 9 || i == 10 || i == 19 || i == 20)
            EXPECT_EQ(gMaterialCategoryRec.ubound(), i < 10 ? 10 : i < 20 ? 20 : 30) << "after " << i + 1;
    }
    EXPECT_EQ(gMaterialCategory.ubound(), 30);
}

TEST_F(MaterialCategories, RegisteringFindsOrAppendsAndReportsTheStoredValues)
{
    // Both arguments are in and out: for a known name the stored 1 and 0 replace the -1 values and
    // nothing is appended.
    int16_t kind = -1, slot = -1;
    TDModule::RegisterMaterialCategory(QStringLiteral("屋根"), kind, slot);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(gMaterialCategoryCount, 30);

    kind = 1;
    slot = 30;
    TDModule::RegisterMaterialCategory(QStringLiteral("ケーシング"), kind, slot);
    EXPECT_EQ(gMaterialCategoryCount, 31);
    EXPECT_EQ(gMaterialCategory[30], QStringLiteral("ケーシング"));
    EXPECT_EQ(gMaterialCategoryRec.ubound(), 40);

    // A new name keeps the values passed in, even -1, so a caller can tell it from a registered
    // one.
    kind = -1;
    slot = -1;
    TDModule::RegisterMaterialCategory(QStringLiteral("新しい"), kind, slot);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(gMaterialCategoryCount, 32);
}

TEST_F(MaterialCategories, CategoryTexturesFallBackToTheDefault)
{
    gTextureTable.redim(31);
    gTextureTable[3] = QStringLiteral("外壁\\tile.jpg");
    gTextureTable[30] = QStringLiteral("x.bmp");
    int16_t kind = 1, slot = 30;
    TDModule::RegisterMaterialCategory(QStringLiteral("三十"), kind, slot);
    kind = -1;
    slot = -1;
    TDModule::RegisterMaterialCategory(QStringLiteral("無番"), kind, slot);   // slot -1
    kind = 1;
    slot = 31;
    TDModule::RegisterMaterialCategory(QStringLiteral("範囲外"), kind, slot);
    const QString d = QStringLiteral("d.bmp");
    const std::pair<const char*, QString> cases[] = {
        {"外壁１", QStringLiteral("外壁\\tile.jpg")},
        {"外壁２", d},            // slot 10 empty
        {"未登録", d},
        {"三十", QStringLiteral("x.bmp")},
        {"無番", d},
        {"範囲外", d},
        {"外壁1", d},             // names compare exactly
    };
    for (const auto& [category, want] : cases)
        EXPECT_EQ(TDModule::ResolveCategoryTexture(QString::fromUtf8(category), d), want) << category;
    // Slot 10 now lies beyond the table's bound and must give the default instead of a subscript
    // error, while slot 3 still resolves.
    gTextureTable.redim(5);   // a short table
    gTextureTable[3] = QStringLiteral("a.jpg");
    EXPECT_EQ(TDModule::ResolveCategoryTexture(QStringLiteral("外壁２"), d), d);
    EXPECT_EQ(TDModule::ResolveCategoryTexture(QStringLiteral("外壁１"), d), QStringLiteral("a.jpg"));
}

TEST_F(MaterialCategories, ClearingTheMapsEmptiesTheTableForTheNextRegistration)
{
    TDModule::RegisterTextureMap(QStringLiteral("a.bmp"), QString(), 0);
    TDModule::RegisterTextureMap(QStringLiteral("b.bmp"), QString(), 0);
    ASSERT_GE(gTDTextureMapCount, 2);
    TDModule::ClearTextureMaps();
    EXPECT_EQ(gTDTextureMapCount, 0);
    EXPECT_EQ(gTDTextureMapMax, 0);
    EXPECT_TRUE(gTDTextureMap.empty());
    EXPECT_TRUE(gTDMapAttr.empty());
    EXPECT_EQ(gTDMapPath.ubound(), 0);
    EXPECT_EQ(gTDMipNext, 0);
    // The name was registered before the clear, so index 0 shows that no old entry is found.
    // Capacity goes from 0 to 5 in one step.
    EXPECT_EQ(TDModule::RegisterTextureMap(QStringLiteral("b.bmp"), QString(), 0), 0);
    EXPECT_EQ(gTDTextureMapMax, 5);
}
