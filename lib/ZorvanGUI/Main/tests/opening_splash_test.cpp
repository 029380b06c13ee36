// The opening splash of the console screen: which slide pictures it shows
// for each console model.

#include "Main/View_OpeningSplash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OpeningSplash, SlideListFollowsTheModelSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"01.png", "02_QZ6.png", "03_QZ4.png", "04_QZRACK.png", "x5.png", "05_QZ6.jpg"}) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto names = [&](std::uint32_t model) {
        QStringList out;
        for (const QString& p : ZORVAN::View_OpeningSplash::openingImages(dir.path(), model)) {
            out << QFileInfo(p).fileName();
        }
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(1).toStdString(), "01.png 02_QZ6.png");
    EXPECT_EQ(names(2).toStdString(), "01.png 03_QZ4.png");
    EXPECT_EQ(names(4).toStdString(), "04_QZRACK.png");
    // No model: only the plain two-digit names.
    EXPECT_EQ(names(0).toStdString(), "01.png");
}

}  // namespace
