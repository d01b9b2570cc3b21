/*
 * Keeps the notification-area icons keyed by owner window and id, and one stored menu per owner,
 * which is rebuilt into a fresh pop-up each time it is shown. Clicks and menu picks never call the
 * owner directly. Each becomes work posted on the owner's loop, so the callback runs after the
 * toolkit's signal or menu has returned. The icon image is drawn in code at several sizes, with
 * its colour chosen by the icon number.
 */
#include "platform/qt/QtTray.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vornex::qt {
namespace {

void fill(QMenu& menu, const platform::MenuItem& parent, platform::IMessageLoop& loop,
          const std::shared_ptr<platform::ITray::PickCallback>& onPick) {
  // Hidden items are skipped, and a caption that is a single dash becomes a separator. An item
  // with children becomes a submenu filled recursively; any other item becomes an action whose
  // pick reports the item's name. All actions share one pick callback.
  for (const platform::MenuItem& item : parent.items) {
    if (!item.visible) continue;
    if (item.caption == "-") {
      menu.addSeparator();
      continue;
    }
    QString caption = QString::fromStdString(item.caption);
    if (!item.items.empty()) {
      QMenu* sub = menu.addMenu(caption);
      sub->setEnabled(item.enabled);
      fill(*sub, item, loop, onPick);
      continue;
    }
    QAction* action = menu.addAction(caption);
    action->setEnabled(item.enabled);
    // Only checked items are made checkable; unchecked items stay plain actions.
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    std::string name = item.name;
    QObject::connect(action, &QAction::triggered, [&loop, onPick, name] {
      // The pick is the owner's business; it runs from the owner's loop, after the menu closed.
      loop.post([onPick, name] {
        // An empty callback is skipped.
        if (*onPick) (*onPick)(name);
      });
    });
  }
}

}  // namespace

QtTray::QtTray(platform::IMessageLoop& loop) : loop_(loop) {}
QtTray::~QtTray() = default;

QIcon QtTray::iconFor(int icon) {
  QColor colour(0x2e, 0x8b, 0x57);  // enabled
  // Any number other than 102, 103 and 104 keeps the first colour.
  if (icon == 102) colour = QColor(0x80, 0x80, 0x80);
  if (icon == 103) colour = QColor(0x1e, 0x6f, 0xd9);
  if (icon == 104) colour = QColor(0xc0, 0x39, 0x2b);
  QIcon out;
  // Each size is drawn on its own, in proportions of its side, so the icon offers a sharp image at
  // every listed size.
  for (int size : {16, 22, 24, 32, 48, 64}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    double s = size;
    // A shield.
    QPainterPath shield;
    shield.moveTo(s * 0.5, s * 0.06);
    shield.lineTo(s * 0.9, s * 0.2);
    shield.cubicTo(s * 0.9, s * 0.6, s * 0.75, s * 0.82, s * 0.5, s * 0.96);
    shield.cubicTo(s * 0.25, s * 0.82, s * 0.1, s * 0.6, s * 0.1, s * 0.2);
    shield.closeSubpath();
    p.fillPath(shield, colour);
    // The outline is the fill colour darkened, with a width that grows with the size but is never
    // under one pixel.
    p.setPen(QPen(colour.darker(160), std::max(1.0, s / 24)));
    p.drawPath(shield);
    // A "V".
    p.setPen(QPen(Qt::white, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath v;
    v.moveTo(s * 0.32, s * 0.32);
    v.lineTo(s * 0.5, s * 0.72);
    v.lineTo(s * 0.68, s * 0.32);
    p.drawPath(v);
    p.end();
    out.addPixmap(pm);
  }
  return out;
}

bool QtTray::addIcon(platform::WindowHandle owner, int id, int icon, const std::string& tip, MouseCallback onMouse) {
  auto key = std::make_pair(owner, id);
  // A second add with the same owner and id is refused and keeps the first icon.
  if (icons_.count(key)) return false;
  auto tray = std::make_unique<QSystemTrayIcon>(iconFor(icon));
  tray->setToolTip(QString::fromStdString(tip));
  // The callback is shared so that the click handler and every posted task keep it alive.
  auto callback = std::make_shared<MouseCallback>(std::move(onMouse));
  QObject::connect(tray.get(), &QSystemTrayIcon::activated, [this, callback](QSystemTrayIcon::ActivationReason r) {
    // Each activation becomes the mouse messages the program expects, delivered together in one
    // posted task. Other activation reasons send nothing.
    std::vector<int> messages;
    switch (r) {
      case QSystemTrayIcon::Trigger: messages = {platform::kLeftButtonDown, platform::kLeftButtonUp}; break;
      case QSystemTrayIcon::Context: messages = {platform::kRightButtonDown, platform::kRightButtonUp}; break;
      case QSystemTrayIcon::DoubleClick: messages = {platform::kLeftButtonDoubleClick}; break;
      default: return;
    }
    loop_.post([callback, messages] {
      for (int m : messages)
        if (*callback) (*callback)(m);
    });
  });
  tray->show();
  icons_[key] = std::move(tray);
  // Exchanging clears the hook before calling it, so each hook that is set fires for one added
  // icon only.
  if (onIconAdded) std::exchange(onIconAdded, nullptr)();
  // Without a notification area the icon waits and appears when one starts (the toolkit watches
  // for it); the caller still learns that nobody shows it now.
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::modifyIcon(platform::WindowHandle owner, int id, int icon, const std::string& tip) {
  auto it = icons_.find({owner, id});
  if (it == icons_.end()) return false;
  it->second->setIcon(iconFor(icon));
  it->second->setToolTip(QString::fromStdString(tip));
  return true;
}

bool QtTray::removeIcon(platform::WindowHandle owner, int id) {
  auto it = icons_.find({owner, id});
  if (it == icons_.end()) return false;
  // Hidden first; erasing the entry then destroys the icon.
  it->second->hide();
  icons_.erase(it);
  return true;
}

bool QtTray::iconVisible(platform::WindowHandle owner, int id) const {
  auto it = icons_.find({owner, id});
  return it != icons_.end() && it->second->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTray::setMenu(platform::WindowHandle owner, const platform::MenuItem& menu) { menus_[owner] = menu; }

void QtTray::showMenu(platform::WindowHandle owner, PickCallback onPick) {
  auto it = menus_.find(owner);
  // Nothing opens for an owner without a stored menu.
  if (it == menus_.end()) return;
  if (open_) {
    open_->close();
    // A menu still open is closed and released to the toolkit for deferred deletion, rather than
    // deleted at once.
    open_.release()->deleteLater();
  }
  open_ = std::make_unique<QMenu>();
  // The pick callback is made shared here, so every action of the new menu posts to the same one.
  fill(*open_, it->second, loop_, std::make_shared<PickCallback>(std::move(onPick)));
  open_->popup(QCursor::pos());
  open_->activateWindow();
}

}  // namespace vornex::qt
