#include "shell/program_icon.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "shell/qt/application.hpp"

namespace {

// The icon is read the narrow way, as a PNG only: it must still be the
// picture Qt makes of the file when left to find its format.
TEST(ProgramIcon, IsThePictureOfTheIconFile) {
  halvicor::testing::application();
  const QIcon icon = halvicor::shell::program_icon();
  ASSERT_FALSE(icon.isNull());
  ASSERT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
  const QImage expected = QPixmap(QStringLiteral(":/icons/32x32.png")).toImage();
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(icon.pixmap(32, 32).toImage(), expected);
}

}  // namespace
