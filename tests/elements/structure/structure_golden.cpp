/*
 * Compares a drawn image with a stored PNG pixel by pixel and reports how many pixels differ in a
 * colour channel by more than the tolerance, and where the first one lies. With
 * VOZUR_UPDATE_GOLDEN set to 1 it writes the PNG instead and succeeds without comparing, so such a
 * run checks nothing.
 */
#include <QDir>

#include "structure_golden.h"

#include <cstdlib>

::testing::AssertionResult MatchesStructureGolden(const QImage& image, const char* name, int tolerance)
{
    const QString path = QStringLiteral(VOZUR_TEST_DATA "/structure/golden/") + QString::fromLatin1(name) + ".png";
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QStringLiteral(VOZUR_TEST_DATA "/structure/golden"));
        img.save(path);
        return ::testing::AssertionSuccess() << "written";
    }
    QImage want(path);
    if (want.isNull())
        return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
    want = want.convertToFormat(QImage::Format_RGB32);
    // The sizes must agree before the scan, because the loop reads both images at the coordinates
    // of the drawn one.
    if (want.size() != img.size())
        return ::testing::AssertionFailure() << "size differs";
    int bad = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                std::abs(qBlue(a) - qBlue(b)) > tolerance) {
                if (bad++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    if (bad)
        return ::testing::AssertionFailure() << bad << " pixels differ, first at " << firstX << "," << firstY;
    return ::testing::AssertionSuccess();
}
