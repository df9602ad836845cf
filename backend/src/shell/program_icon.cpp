#include "shell/program_icon.hpp"

#include <QImageReader>
#include <QPixmap>

namespace halvicor::shell {

QIcon program_icon() {
  // Read as the PNG it is, by the reader Qt itself has for PNG: left to find
  // out the format, Qt loads every image plugin it has to ask each one, and
  // they then stay in memory for the program's life.
  QImageReader reader(QStringLiteral(":/icons/32x32.png"), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

}  // namespace halvicor::shell
