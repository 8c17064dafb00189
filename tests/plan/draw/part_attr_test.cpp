// The exterior and print attributes in the attribute file beside a
// catalogue fixture's model file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/model_fixture.h"
#include "plan/draw/plan_draw_part_attr.h"

using PartAttrTest = ModelTest;

TEST_F(PartAttrTest, GaikouAndPrintKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    gDataFolder = dir.path();
    QDir(dir.path()).mkpath(QStringLiteral("bihin"));
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.path() + "/bihin/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("never.ini", "[Attribute]\r\nGAIKOU=0\r\nPRINT=0\r\n");
    write("always.ini", "[Attribute]\r\nPRINT=2\r\n");
    write("odd.ini", "[Attribute]\r\nPRINT=x\r\n");
    gBihinDef.redim(4);
    gBihinDef[0] = {300, "never", "bihin\\never.tdd", 0, 0, 1001, 1};
    gBihinDef[1] = {301, "always", "bihin\\always.tdd", 0, 0, 1001, 1};
    gBihinDef[2] = {302, "none", "bihin\\missing.tdd", 0, 0, 1001, 1};
    gBihinDef[3] = {303, "nofile", "", 0, 0, 1001, 1};
    gBihinDef[4] = {304, "odd", "bihin\\odd.tdd", 0, 0, 1001, 1};
    using CommonVozurModule::GetPartGaikouAttr;
    using CommonVozurModule::GetPartPrintAttr;
    EXPECT_EQ(GetPartPrintAttr(300, -1), 0);
    EXPECT_EQ(GetPartPrintAttr(301, 0), -1);
    EXPECT_EQ(GetPartPrintAttr(302, 0), 0);   // no file: PRINT 1, the default
    EXPECT_EQ(GetPartPrintAttr(303, -1), -1); // no model file: the default
    EXPECT_EQ(GetPartPrintAttr(999, -1), -1); // no definition
    EXPECT_EQ(GetPartPrintAttr(304, -1), -1); // not a number: the default
    EXPECT_EQ(GetPartGaikouAttr(300), 0);
    EXPECT_EQ(GetPartGaikouAttr(301), -1); // key missing: "1"
    EXPECT_EQ(GetPartGaikouAttr(303), 0);
    EXPECT_EQ(GetPartGaikouAttr(999), 0);
}
