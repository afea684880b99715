#include "tools/ToolModifierKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <map>
#include <utility>

namespace toolkeys {

namespace {

// Watches the key messages of the whole program and hands those of the routed windows on.
// One filter on the application sees the messages of controls added to a window later too.
class Router : public QObject {
 public:
  Handler handler;
  std::map<const QWidget*, Exemption> windows;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr) return false;
    const auto it = windows.find(widget->window());
    if (it == windows.end()) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!IsToolModifierKey(key)) return false;
    if (it->second && it->second(watched, key)) return false;
    return HandleToolModifierKey(key);
  }
};

// Lives for the whole run, whatever application object comes and goes; it filters the
// application that exists when a window asks for the routing.
Router& TheRouter() {
  static Router* router = new Router;
  return *router;
}

}  // namespace

void SetHandler(Handler handler) { TheRouter().handler = std::move(handler); }

bool IsToolModifierKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Shift || event.key() == Qt::Key_Space;
}

bool HandleToolModifierKey(const QKeyEvent& event) {
  const Router& router = TheRouter();
  return IsToolModifierKey(event) && router.handler && router.handler(event);
}

void RouteToolModifierKeys(QWidget* window, Exemption exempt) {
  if (window == nullptr) return;
  Router& router = TheRouter();
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->removeEventFilter(&router);  // installed once, whichever window asked first
    app->installEventFilter(&router);
  }
  router.windows[window] = std::move(exempt);
  QObject::connect(window, &QObject::destroyed, &router,
                   [&router, window] { router.windows.erase(window); });
}

}  // namespace toolkeys
