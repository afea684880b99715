#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QKeyEvent>
#include <QObject>

#include <array>
#include <cstddef>

namespace platform {
namespace {

constexpr std::size_t kKeyCount = 5;

std::array<bool, kKeyCount> g_held{};

std::size_t Slot(HeldKey key) { return static_cast<std::size_t>(key); }

void SetModifiers(Qt::KeyboardModifiers modifiers) {
  g_held[Slot(HeldKey::kShift)] = modifiers.testFlag(Qt::ShiftModifier);
  g_held[Slot(HeldKey::kControl)] = modifiers.testFlag(Qt::ControlModifier);
  g_held[Slot(HeldKey::kAlt)] = modifiers.testFlag(Qt::AltModifier);
}

void SetKey(int qtKey, bool down) {
  switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Tab with Shift held
      g_held[Slot(HeldKey::kTab)] = down;
      break;
    case Qt::Key_Muhenkan:
      g_held[Slot(HeldKey::kNoConvert)] = down;
      break;
    case Qt::Key_Shift:
      g_held[Slot(HeldKey::kShift)] = down;
      break;
    case Qt::Key_Control:
      g_held[Slot(HeldKey::kControl)] = down;
      break;
    case Qt::Key_Alt:
      g_held[Slot(HeldKey::kAlt)] = down;
      break;
    default:
      break;
  }
}

class KeyStateFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        // An auto-repeated key sends release and press pairs while it stays down.
        if (!down && key->isAutoRepeat()) break;
        // The modifiers of a key event describe the state before the key itself changed
        // it, so they are taken first and the key's own transition after them.
        SetModifiers(key->modifiers());
        SetKey(key->key(), down);
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
        SetModifiers(static_cast<QInputEvent*>(event)->modifiers());
        break;
      case QEvent::ApplicationDeactivate:
        ResetKeyState();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

KeyStateFilter* g_filter = nullptr;

}  // namespace

bool IsKeyHeld(HeldKey key) { return g_held[Slot(key)]; }

bool InstallKeyStateFilter() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  if (g_filter == nullptr) {
    g_filter = new KeyStateFilter(app);  // owned by the application object
    app->installEventFilter(g_filter);
    QObject::connect(g_filter, &QObject::destroyed, [] { g_filter = nullptr; });
  }
  return true;
}

void ResetKeyState() { g_held.fill(false); }

}  // namespace platform
