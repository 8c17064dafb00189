// Build-time tool: writes the installed catalogue block "BihinBlock.bin"
// from the catalogue files of a data folder (bihin.txt, bihin.ini and the
// part INI files): the folders and definitions, their heights and flags.
//   make_bihin_block <data folder> <output file>
#include <cstdio>
#include <memory>

#include <QCoreApplication>

#include "exchange/shape_files.h"
#include "app/app_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bihin_block <data folder> <output file>\n");
        return 2;
    }
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    gDataFolder = QString::fromLocal8Bit(argv[1]);
    // The catalogue reads its models' heights through the shape readers.
    TDXModule::InstallShapeReaders();
    BihinModule::LoadBihinTxt();
    if (!ui->msgBoxPrompts().isEmpty()) {
        for (const QString& m : ui->msgBoxPrompts())
            std::fprintf(stderr, "make_bihin_block: %s\n", m.toLocal8Bit().constData());
        return 1;
    }
    try {
        platform::BinaryWriter out = platform::BinaryWriter::createFile(QString::fromLocal8Bit(argv[2]));
        BihinModule::WriteBihinCatalog(out);
        for (int32_t i = 0; i <= gBihinDef.Capacity; ++i)
            out.writeLong(gBihinDefHeight.inRange(i) ? gBihinDefHeight[i] : 0);
        for (int32_t i = 0; i <= gBihinDef.Capacity; ++i)
            out.writeLong(gBihinDefFlags.inRange(i) ? gBihinDefFlags[i] : 0);
        out.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bihin_block: %s\n", e.what());
        return 1;
    }
    return 0;
}
