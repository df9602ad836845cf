#include "shell/dialog_language.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "shell/qt/application.hpp"

namespace {

using halvicor::shell::DialogLanguage;
using halvicor::testing::application;

// The button of the open dialog, as the dialog itself asks for it.
QString open_button() { return QCoreApplication::translate("QFileDialog", "&Open"); }

struct Step {
  const char* language;
  bool translated;
  Qt::LayoutDirection direction;
};

// The page changes its language back and forth; the dialogs follow each time,
// and coming back to English leaves nothing of the Persian translation behind.
TEST(DialogLanguage, FollowsThePagesLanguageBackAndForth) {
  application();
  DialogLanguage dialogs;
  const std::vector<Step> steps = {
      {"fa", true, Qt::RightToLeft},  {"fa", true, Qt::RightToLeft}, {"en", false, Qt::LeftToRight},
      {"fa", true, Qt::RightToLeft},  {"", true, Qt::RightToLeft},  // no answer keeps the language
      {"en", false, Qt::LeftToRight},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("after \"") + step.language + "\"");
    dialogs.apply(QString::fromLatin1(step.language));
    EXPECT_EQ(open_button() != QStringLiteral("&Open"), step.translated) << open_button().toStdString();
    EXPECT_EQ(QGuiApplication::layoutDirection(), step.direction);
  }
}

TEST(DialogLanguage, ReadsQtsOwnPersianTranslation) {
  application();
  DialogLanguage dialogs;
  dialogs.apply(QStringLiteral("fa"));
  // Persian letters, from the translation Qt ships for its dialogs.
  const QString text = open_button();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
  })) << text.toStdString();
  dialogs.apply(QStringLiteral("en"));
}

// Where Qt has no translation, the dialogs stay in English, yet a
// right-to-left language still turns them around.
TEST(DialogLanguage, WithoutATranslationKeepsEnglishInTheLanguagesDirection) {
  application();
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  DialogLanguage dialogs(empty.path());
  dialogs.apply(QStringLiteral("fa"));
  EXPECT_EQ(open_button(), QStringLiteral("&Open"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  dialogs.apply(QStringLiteral("en"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// The translation belongs to the object that installed it: when it goes, so
// does the translation.
TEST(DialogLanguage, TakesItsTranslationAlongWhenItGoes) {
  application();
  {
    DialogLanguage dialogs;
    dialogs.apply(QStringLiteral("fa"));
    ASSERT_NE(open_button(), QStringLiteral("&Open"));
  }
  EXPECT_EQ(open_button(), QStringLiteral("&Open"));
}

}  // namespace
