#pragma once
// An empty drawing, the made estimate database with a few master sheets,
// and a data folder of its own (heimen.ini, Preference.ini, the method
// folders) per test.
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/master_db_fixture.h"
#include "estimate/sheets/sheet_preferences.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/cp932.h"
#include "program/program_globals.h"

class OutlineTest : public MasterDbTest {
protected:
    void SetUp() override
    {
        MasterDbTest::SetUp();
        UseBareMaster();
        ASSERT_TRUE(data.isValid());
        gDataFolder = data.path();
        gRemodelMode = 0;
        platform::clearProfileCache();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        scoped.reset();
        platform::clearProfileCache();
        MasterDbTest::TearDown();
    }

    // Writes a CP932 file under the data folder (folders made as needed).
    void writeFile(const QString& relative, const QString& text)
    {
        const QString path = data.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(vb::toCp932(text));
        f.close();
        platform::clearProfileCache();
    }
    QString preference(const QString& key)
    {
        platform::clearProfileCache();
        // What the user changes lands in the user's copy, read first.
        return platform::GetPrivateProfileString(QStringLiteral("Gaiyou"), key, QStringLiteral("<none>"),
                                                 PreferenceIniPath());
    }
    void sql(const QString& statement)
    {
        ASSERT_TRUE(gSheetDB.execute(statement)) << gSheetDB.lastError().toStdString();
    }
    // Four fitting keys (Key 0, 2, 5, 9) in display order.
    void addFittingKeys()
    {
        sql(QStringLiteral("INSERT INTO \"キーリスト建具\" VALUES ('標準', 0, 1), ('アルミ', 2, 2), "
                           "('木製', 5, 3), ('樹脂', 9, 4)"));
    }

    QTemporaryDir data;
    std::shared_ptr<platform::RecordingUiHandler> ui = std::make_shared<platform::RecordingUiHandler>();
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};
