// The floor of the start-up benchmark: the smallest Qt program with a main window, a menu bar
// and a status bar, which stamps its first finished paint the way the program does (one line
// "vandrelok-stamp EVENT MICROS" on standard error per event), so that what the toolkit's
// platform and font set-up costs on this machine is measured in the same run as ours.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

void Stamp(const char* event) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::fprintf(stderr, "vandrelok-stamp %s %lld\n", event,
               static_cast<long long>(
                   std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  std::fflush(stderr);
}

class Client : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!painted_) {
      painted_ = true;
      Stamp("map-painted");
    }
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  Stamp("main");
  QApplication app(argc, argv);
  Stamp("toolkit");
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("File"));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  window.setCentralWidget(new Client);
  window.resize(600, 480);
  window.show();
  return QApplication::exec();
}
