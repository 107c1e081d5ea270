// The baseline of the start-up benchmark: a bare Qt Widgets program that shows one empty window,
// prints the wall-clock time of its first painted frame (microseconds since the epoch) and quits.
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    if (reported_) return;
    reported_ = true;
    std::printf("first_frame_us=%lld\n", QDateTime::currentMSecsSinceEpoch() * 1000LL);
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.resize(1280, 720);
  window.show();
  return QApplication::exec();
}
