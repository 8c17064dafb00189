#pragma once
// Set-up shared by the benchmarks that drive the plan window with the mouse:
// a private estimate database, a sample storey of about 1,000 elements on a
// 1920 x 1080 canvas, and canvas mouse events at plan points.
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "../tests/app/sample_house.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "plan/model/grid_table.h"
#include "plan/model/design_outline.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/database.h"
#include "master_db.h"

// The estimate database from the checked-in script, in a folder that lives
// as long as the program.
inline bool MakeBenchEstimateDb()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
    if (QFile::exists(path)) {
        gMasterDBPath = path;
        return true;
    }
    return CreateMasterDatabase(path);
}

// The plan window on storey 1 of a sample house of cols x rows rooms (about
// 1,000 elements at 20 x 16 on one storey), fitted to a 1920 x 1080 canvas.
inline VozurForm& OpenBenchStorey(int& elements, int cols = 20, int rows = 16, int32_t module = 1820,
                                  int storeys = 1)
{
    gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
    MakeBenchEstimateDb();
    elements = SampleHouse::Build(cols, rows, storeys, module);
    VozurForm& f = VozurForm::instance();
    f.show();
    f.mainCanvas->resize(1920, 1080);
    f.gDrawLevel = 0;
    f.curKai = 1;
    f.CmdDispFit();
    return f;
}

inline void SendCanvasMouse(VozurForm& f, QEvent::Type type, double x, double y,
                            Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons held = Qt::NoButton)
{
    const QPointF p = f.mainCanvas->toPixel(x, y);
    QMouseEvent e(type, p, f.mainCanvas->mapToGlobal(p), button, held, Qt::NoModifier);
    QApplication::sendEvent(f.mainCanvas, &e);
}

inline void MoveTo(VozurForm& f, double x, double y) { SendCanvasMouse(f, QEvent::MouseMove, x, y); }

// A move and the repaint it asks for, as the user sees it.
inline void MoveAndPaint(VozurForm& f, double x, double y, Qt::MouseButtons held = Qt::NoButton)
{
    SendCanvasMouse(f, QEvent::MouseMove, x, y, Qt::NoButton, held);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

inline void ClickAt(VozurForm& f, double x, double y, Qt::MouseButton b = Qt::LeftButton)
{
    SendCanvasMouse(f, QEvent::MouseButtonPress, x, y, b, b);
    SendCanvasMouse(f, QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
}

inline void CloseBenchWindow()
{
    UndoModule::CommitUndo();
    CommonModule::MarkSaved();
    VozurForm::unload();
    QCoreApplication::processEvents();
}
