// Lines and fields of the comma-delimited initial-settings text.
#include <gtest/gtest.h>

#include "estimate/sheets/bsd_file.h"

using BsdFile::ReadCsvLines;

TEST(BsdCsvLines, OneFieldListPerLine)
{
    const QString text = QStringLiteral("\"Ver.3.00\",\"1\",\"\",\"\",\"\"\r\n"
                                        "\"種別ID\",\"リストID\",\"シートID\",\"リスト名\",\"シート名\"\r\n"
                                        "\r\n"
                                        "  1 , 3,\"12\",\"屋根\",\"瓦 \"\"A\"\", 葺\"\r\n"
                                        "2,5,7,,\n"
                                        "9");
    const QList<QStringList> lines = ReadCsvLines(text);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringList({"Ver.3.00", "1", "", "", ""}));
    EXPECT_EQ(lines[1].size(), 5);
    // Quotes doubled inside a quoted field, a comma inside one, trimmed bare values.
    EXPECT_EQ(lines[2], QStringList({"1", "3", "12", QStringLiteral("屋根"), QStringLiteral("瓦 \"A\", 葺")}));
    EXPECT_EQ(lines[3], QStringList({"2", "5", "7", "", ""}));
    EXPECT_EQ(lines[4], QStringList({"9"}));
    EXPECT_TRUE(ReadCsvLines(QString()).isEmpty());
}
