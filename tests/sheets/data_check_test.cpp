// The data check of a part's entry list: the first anomaly in a message,
// beeps for in-group entries outside any group, silence on a sound list.
#include <gtest/gtest.h>

#include "platform/sys/uihooks.h"
#include "sheet_fixture.h"

using namespace CADModule;
using Kind = platform::RecordingUiHandler::Kind;

namespace {

// Builds entry lists, sound or deliberately damaged, runs CheckPartData over them and reads the
// outcome from a recording UI handler instead of real message boxes and beeps. ref() appends
// entries with chosen records and flags to part p, so a test that switches parts must also set p.
// The recorder adds up calls until a test clears it, so expected counts can span several checks.
// The page renderer services are saved in SetUp and put back in TearDown, which lets a test
// replace them.
class DataCheck : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        installed = GetPageRendererServices();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
    }
    void TearDown() override
    {
        SetPageRendererServices(installed);
        SheetTest::TearDown();
    }
    int16_t ref(int16_t type, int32_t record, int16_t flags = 0)
    {
        // A copy goes into the call, so p stays the same even if the argument is changed there.
        int16_t part = p;
        const int16_t e = AddElementRef(type, record, part);
        entry(p, e).Flags = flags;
        return e;
    }
    int messages() const { return ui->count(Kind::MsgBox); }
    int beeps() const { return ui->count(Kind::Beep); }
    QStringList lines() const
    {
        const QStringList prompts = ui->msgBoxPrompts();
        // Splits the latest message: the anomaly, a fixed sentence, the part name, then the
        // definition text if there is one. Without a message the list is empty, so the count is
        // asserted before front() or at() is used.
        return prompts.isEmpty() ? QStringList{} : prompts.back().split(QStringLiteral("\r\n"));
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    PageRendererServices installed;
    int16_t p = 0;
};

TEST_F(DataCheck, ARecordOutsideItsTableIsReportedWithThePartName)
{
    // With one line in the table only record 0 is valid, so 1 is just past the end and -1 just
    // before the start.
    for (int32_t bad : {1, -1}) {
        ResetSheetDocumentGlobals();
        ui->calls.clear();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
        AddLineElement({0, 0}, {10, 0}, 1, 0, 0);
        ASSERT_EQ(gCadLineHead.Count, 1);
        ref(kCadEntryLine, bad);
        CheckPartData(p);
        ASSERT_EQ(messages(), 1) << bad;
        EXPECT_EQ(lines().mid(0, 4),
                  (QStringList{QStringLiteral("レコード番号が範囲外です"), QStringLiteral("データの異常を検出しました"),
                               QStringLiteral("page"), QString()}));
        EXPECT_EQ(ui->calls.back().msgBox.buttons, vb::vbCritical | vb::vbOKOnly);
    }
}

TEST_F(DataCheck, GroupMembersPassInsideTheirGroupAndBeepOutsideIt)
{
    AddLineElement({0, 0}, {10, 0}, 1, 0, 0);
    // A group entry's record is the number of entries it spans, here the three flagged lines that
    // follow.
    ref(kCadEntryGroup, 3);
    for (int i = 0; i < 3; ++i)
        ref(kCadEntryLine, 0, kCadInGroup);
    CheckPartData(p);
    EXPECT_EQ(messages(), 0);
    EXPECT_EQ(beeps(), 0);

    const int16_t bare = FindOrAddPart(QStringLiteral("bare"), 1.0f);
    SelectPart(bare);
    p = bare;
    // The same three entries without a group entry in front: one beep each, and no message.
    for (int i = 0; i < 3; ++i)
        ref(kCadEntryLine, 0, kCadInGroup);
    CheckPartData(bare);
    EXPECT_EQ(messages(), 0);
    EXPECT_EQ(beeps(), 3);
}

TEST_F(DataCheck, ElevenNestedGroupsPassTwelveAreReported)
{
    AddLineElement({0, 0}, {10, 0}, 1, 0, 0);
    for (int depth : {11, 12}) {
        const int16_t q = FindOrAddPart(QStringLiteral("nest%1").arg(depth), 1.0f);
        SelectPart(q);
        p = q;
        // Each group spans everything after it. For depth 11 the records run 11, 10, down to 1,
        // and the last group holds just the line. Every entry but the outermost group is flagged
        // as a member, so nothing beeps and only the depth differs.
        for (int k = 0; k < depth; ++k)
            ref(kCadEntryGroup, depth - k, k ? kCadInGroup : 0);
        ref(kCadEntryLine, 0, kCadInGroup);
        ui->calls.clear();
        CheckPartData(q);
        if (depth == 11) {
            EXPECT_EQ(messages(), 0);
        } else {
            ASSERT_EQ(messages(), 1);
            EXPECT_EQ(lines().front(), QStringLiteral("グループの入れ子が深すぎます"));
        }
        EXPECT_EQ(beeps(), 0) << depth;
    }
}

TEST_F(DataCheck, ADeletedEntryIsAnUnknownType)
{
    const int16_t e = AddLineElement({0, 0}, {10, 0}, 1, 0, 0);
    int16_t part = p;
    // The entry stays in the list after being marked, so the check still reaches it.
    MarkElementDeleted(e, part);
    CheckPartData(p);
    ASSERT_EQ(messages(), 1);
    EXPECT_EQ(lines().front(), QStringLiteral("要素の種類が不正です"));
}

TEST_F(DataCheck, AFixtureSymbolPartEndsWithItsDefinitionText)
{
    PageRendererServices s = installed;
    // Only code 12 has a text here, so ":b12" gets a fifth message line and the other two names
    // stay at four.
    s.fixtureDefinitionText = [](int16_t code) { return code == 12 ? QStringLiteral("sym12.qsp") : QString(); };
    SetPageRendererServices(s);
    for (const char* name : {":b12", ":b9999", ":bx"}) {
        const int16_t q = FindOrAddPart(QString::fromLatin1(name), 1.0f);
        p = q;
        ref(kCadEntryLine, 5);
        ui->calls.clear();
        CheckPartData(q);
        ASSERT_EQ(messages(), 1) << name;
        const QStringList l = lines();
        EXPECT_EQ(l.at(2), QString::fromLatin1(name));
        if (QByteArray(name) == ":b12") {
            ASSERT_EQ(l.size(), 5);
            EXPECT_EQ(l.at(3), QStringLiteral("sym12.qsp"));
        } else {
            EXPECT_EQ(l.size(), 4) << name;
        }
    }
}

TEST_F(DataCheck, AReleasedPartOrACountPastTheListShowsNoMoreThanItHas)
{
    const int16_t t = CreateTempPart();
    p = t;
    ref(kCadEntryLine, 99);
    // The bad record 99 would be reported if the released part were still walked.
    ReleasePart(t);
    CheckPartData(t);
    EXPECT_EQ(messages(), 0);

    // A count beyond the entry list: the walk stops at the list's end, with
    // the first anomaly (the empty slots after the entry) reported once.
    const int16_t q = FindOrAddPart(QStringLiteral("short"), 1.0f);
    p = q;
    // Puts record 0 in the line table, so the entry added below is sound and the first anomaly
    // comes from the slots behind it.
    AddLineElement({0, 0}, {10, 0}, 1, 0, 0);
    SelectPart(q);
    ref(kCadEntryLine, 0);
    gCadPart[q].Count = int16_t(gCadPart[q].Elems.ubound() + 40);
    CheckPartData(q);
    ASSERT_EQ(messages(), 1);
    EXPECT_EQ(lines().front(), QStringLiteral("要素の種類が不正です"));

    // A part number outside the table reports the run-time error.
    CheckPartData(int16_t(gCadPart.ubound() + 1));
    // The total is 2 because the recorder was not cleared. The error text takes the place of the
    // anomaly, and only its presence is checked.
    ASSERT_EQ(messages(), 2);
    EXPECT_FALSE(lines().front().isEmpty());
    EXPECT_EQ(lines().at(1), QStringLiteral("データの異常を検出しました"));
}

} // namespace
