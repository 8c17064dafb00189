// Starting the plan program as a user does: a program folder whose
// "heimen.ini" points at a copy of the build's data, recorded message boxes,
// and the window unloaded after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "support/data_copy.h"
#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"

// A program folder whose "heimen.ini" points at the build's data folder.
inline QString makeProgramFolder(const QTemporaryDir& dir)
{
    const QString prog = dir.path() + QStringLiteral("/prog");
    QDir().mkpath(prog);
    // A copy of the build's data folder: the start writes into it.
    const QString data = copyBuildDataFolder(dir.path() + QStringLiteral("/data"));
    platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), data,
                                        prog + QStringLiteral("/heimen.ini"));
    return prog;
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        setPlanServices(nullptr);
        saved = QDir::currentPath();
    }
    void TearDown() override
    {
        VozurForm::unload();
        QCoreApplication::processEvents();
        QDir::setCurrent(saved);
        gCmdFile.clear();
    }
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QTemporaryDir dir;
    QString saved;
};
