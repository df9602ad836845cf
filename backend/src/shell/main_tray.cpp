#include "shell/main_tray.hpp"

#include <QAction>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace halvicor::shell {
namespace {

std::optional<TrayIconEvent> icon_event(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return TrayIconEvent::left_click;
    case QSystemTrayIcon::Context:
      return TrayIconEvent::right_click;
    case QSystemTrayIcon::MiddleClick:
      return TrayIconEvent::middle_click;
    case QSystemTrayIcon::DoubleClick:
      return TrayIconEvent::double_click;
    default:
      return std::nullopt;
  }
}

// The page's texts are shown as they are: an "&" would otherwise become a
// keyboard accelerator and vanish from the text.
QString literal_menu_text(const std::string& text) { return QString::fromStdString(text).replace("&", "&&"); }

// As for a paragraph, the first letter with a direction of its own decides:
// Persian labels lay the menu out from the right, digits and marks do not count.
Qt::LayoutDirection text_direction(const std::vector<TrayMenuItem>& items) {
  for (const auto& item : items) {
    for (const char32_t c : QString::fromStdString(item.text).toUcs4()) {
      switch (QChar::direction(c)) {
        case QChar::DirL:
          return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
          return Qt::RightToLeft;
        default:
          break;
      }
    }
  }
  return Qt::LeftToRight;
}

// Qt's styles lay out a right-to-left menu mirrored but draw each item's text
// in the painter's direction, which follows the application, not the menu: in
// this left-to-right program Persian items would cling to the wrong edge.
class MenuTextDirectionStyle final : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const Qt::LayoutDirection before = painter->layoutDirection();
    painter->setLayoutDirection(option->direction);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->setLayoutDirection(before);
  }
};

}  // namespace

MainTray::MainTray(TrayIconSpec spec) : spec_(std::move(spec)) {}

MainTray::~MainTray() {
  icon_.hide();
  icon_.setContextMenu(nullptr);
}

Result<std::unique_ptr<MainTray>> MainTray::create(TrayIconSpec spec, const QIcon& image) {
  if (image.isNull()) return Result<std::unique_ptr<MainTray>>::failure("the tray icon has no image");
  std::unique_ptr<MainTray> tray(new MainTray(std::move(spec)));
  tray->icon_.setIcon(image);
  tray->icon_.setToolTip(QString::fromStdString(tray->spec_.tooltip));
  if (auto menu = tray->set_menu(tray->spec_.menu); !menu.ok()) {
    return Result<std::unique_ptr<MainTray>>::failure(menu.error());
  }
  QObject::connect(&tray->icon_, &QSystemTrayIcon::activated, tray.get(),
                   [self = tray.get()](QSystemTrayIcon::ActivationReason reason) {
                     if (auto event = icon_event(reason); event && self->spec_.on_icon_event) {
                       self->spec_.on_icon_event(*event);
                     }
                   });
  tray->icon_.show();
  return tray;
}

std::unique_ptr<QMenu> MainTray::build_menu(const std::vector<TrayMenuItem>& items) {
  auto menu = std::make_unique<QMenu>();
  menu->setLayoutDirection(text_direction(items));
  auto* style = new MenuTextDirectionStyle();
  style->setParent(menu.get());  // the menu keeps its style
  menu->setStyle(style);
  for (const auto& item : items) {
    QAction* action = menu->addAction(literal_menu_text(item.text));
    action->setObjectName(QString::fromStdString(item.id));
    QObject::connect(action, &QAction::triggered, this, [this, id = item.id] {
      if (spec_.on_menu_item) spec_.on_menu_item(id);
    });
  }
  return menu;
}

bool MainTray::shown() const { return icon_.isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

Result<Unit> MainTray::set_menu(const std::vector<TrayMenuItem>& items) {
  auto menu = build_menu(items);
  icon_.setContextMenu(menu.get());
  // The old menu may be the one the user has open: let it finish first.
  if (menu_) menu_.release()->deleteLater();
  menu_ = std::move(menu);
  return Unit{};
}

}  // namespace halvicor::shell
